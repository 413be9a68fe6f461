// Fuzzes rt::split. The first byte gives the separator's length (0 to 3), the next bytes are
// the separator and the rest is the text. Checked against a naive splitter of its own: the
// pieces joined with the separator give back the text without a final separator, and no
// piece holds the separator.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "runtime/texts.h"

namespace {

// Left to right, byte by byte: each place where the separator starts closes a piece.
std::vector<std::string> expectedPieces(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) return {std::string(text)};
  std::string piece;
  bool open = false;  // a piece has begun since the last separator
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.size() - i >= separator.size() && text.compare(i, separator.size(), separator) == 0) {
      pieces.push_back(piece);
      piece.clear();
      open = false;
      i += separator.size();
    } else {
      piece += text[i++];
      open = true;
    }
  }
  if (open) pieces.push_back(piece);
  return pieces;
}

std::string show(const std::vector<std::string>& pieces) {
  std::string out = "{";
  for (std::size_t k = 0; k < pieces.size(); ++k)
    out += (k ? ", " : "") + fuzz::escaped(pieces[k]);
  return out + "}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t length = std::min<std::size_t>(data[0] % 4, size - 1);
  const std::string_view separator = input.substr(1, length);
  const std::string_view text = input.substr(1 + length);

  const std::vector<std::string> got = rt::split(text, separator);
  const std::vector<std::string> want = expectedPieces(text, separator);
  FUZZ_CHECK(got == want, input, show(want), show(got));

  std::string joined;
  for (std::size_t k = 0; k < got.size(); ++k) {
    if (k) joined += separator;
    joined += got[k];
    FUZZ_CHECK(separator.empty() || got[k].find(separator) == std::string::npos, input);
  }
  // A final separator leaves no piece behind it; every other one sits between two pieces.
  const bool endsWithSeparator = !got.empty() && joined.size() < text.size();
  FUZZ_CHECK(joined == text || (endsWithSeparator && joined + std::string(separator) == text),
             input, fuzz::escaped(text), fuzz::escaped(joined));
  return 0;
}
