// Writes a Shell Link binary file: ShellLinkHeader, LinkInfo (VolumeID, local base path in the
// local code page, which is UTF-8 here, and in UTF-16), StringData and the terminal block.
// No item ID list: a reader finds the target through the link info.
#include "shell/lnk_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace shell {
namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasName = 0x04;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kIsUnicode = 0x80;

constexpr std::uint32_t kAttributeDirectory = 0x10;
constexpr std::uint32_t kAttributeNormal = 0x80;

// The header form that carries the UTF-16 offsets as well.
constexpr std::uint32_t kLinkInfoHeaderSize = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr std::uint32_t kDriveFixed = 3;
constexpr std::uint32_t kVolumeIdSize = 0x11;  // four fields and an empty label

// 100 ns ticks between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000;

// Strict UTF-8: overlong forms, surrogates and values past U+10FFFF are refused.
bool toUtf16(const std::string& in, std::u16string& out) {
  // Each UTF-8 sequence is decoded into a code point and emitted as one or two UTF-16 units; any
  // malformed byte stops with false and leaves `out` partly filled. For example C3 A9 takes the
  // two-byte branch (cp 0x03, min 0x80) and becomes (0x03 << 6) | 0x29 = 0xE9.
  out.clear();
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    char32_t cp;
    std::size_t more;
    char32_t min;
    if (lead < 0x80) {
      cp = lead;
      more = 0;
      min = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F;
      more = 1;
      min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F;
      more = 2;
      min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07;
      more = 3;
      min = 0x10000;
    } else {
      return false;
    }
    // Written as a remaining count rather than i + more so that the comparison cannot overflow; a
    // sequence cut off by the end of the text is refused.
    if (in.size() - i - 1 < more) return false;
    for (std::size_t k = 1; k <= more; ++k) {
      const auto c = static_cast<unsigned char>(in[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms are caught by the minimum for their length: C0 80 decodes to 0, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // Above the BMP a surrogate pair is emitted: U+1F600 less 0x10000 is 0xF600, giving 0xD800 +
    // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += more + 1;
  }
  return true;
}

// An append-only byte buffer that writes every integer little-endian, low byte first.
class Bytes {
 public:
  void u8(std::uint8_t v) { data_.push_back(static_cast<char>(v)); }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  void u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
  }
  void text(const std::string& s) { data_ += s; }
  void text(const std::u16string& s) {
    for (char16_t c : s)
      u16(static_cast<std::uint16_t>(c));
  }
  // Patches a u32 written earlier as a placeholder; `at` + 3 must already lie inside the buffer.
  void setU32(std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k)
      data_[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
  }
  std::size_t size() const { return data_.size(); }
  const std::string& data() const { return data_; }

 private:
  std::string data_;
};

struct TargetFacts {
  std::uint32_t attributes = 0;
  std::uint32_t size = 0;
  std::uint64_t writeTime = 0;
};

// What the header says of the target; a target that is not there leaves it all zero.
TargetFacts factsOf(const std::string& target) {
  namespace fs = std::filesystem;
  TargetFacts facts;
  std::error_code ec;
  // `status` follows symbolic links, so a link to a file reports that file's facts.
  const fs::file_status st = fs::status(target, ec);
  if (ec) return facts;
  if (fs::is_directory(st)) {
    facts.attributes = kAttributeDirectory;
  } else if (fs::is_regular_file(st)) {
    facts.attributes = kAttributeNormal;
    const auto size = fs::file_size(target, ec);
    if (!ec) facts.size = static_cast<std::uint32_t>(size);
  } else {
    // Neither a directory nor a regular file: attributes, size and time all stay zero.
    return facts;
  }
  const auto written = fs::last_write_time(target, ec);
  if (!ec) {
    using namespace std::chrono;
    const auto ticks = duration_cast<duration<std::int64_t, std::ratio<1, 10000000>>>(
                           file_clock::to_sys(written).time_since_epoch())
                           .count() +
                       kFileTimeUnixEpoch;
    // A time before 1601 gives a negative tick count, which leaves the write time at zero.
    if (ticks > 0) facts.writeTime = static_cast<std::uint64_t>(ticks);
  }
  return facts;
}

// The count is in UTF-16 units, and no terminator follows the string.
bool putCountedString(Bytes& out, const std::u16string& s) {
  if (s.size() > 0xFFFF) return false;
  out.u16(static_cast<std::uint16_t>(s.size()));
  out.text(s);
  return true;
}

bool buildLink(const ShellLinkFields& fields, Bytes& out) {
  std::u16string target, description, arguments, workingDirectory;
  // A NUL inside the target would end the NUL-terminated local base path early, so such a target
  // is refused.
  if (fields.target.empty() || fields.target.find('\0') != std::string::npos ||
      !toUtf16(fields.target, target) || !toUtf16(fields.description, description) ||
      !toUtf16(fields.arguments, arguments) ||
      !toUtf16(fields.workingDirectory, workingDirectory)) {
    return false;
  }

  std::uint32_t flags = kHasLinkInfo | kIsUnicode;
  if (!description.empty()) flags |= kHasName;
  if (!workingDirectory.empty()) flags |= kHasWorkingDir;
  if (!arguments.empty()) flags |= kHasArguments;

  const TargetFacts facts = factsOf(fields.target);
  // The header fields below add up to 4 + 16 + 4 + 4 + 3 × 8 + 3 × 4 + 2 + 2 + 4 + 4 = 76 bytes,
  // which matches kHeaderSize.
  out.u32(kHeaderSize);
  for (unsigned char b : kLinkClsid)
    out.u8(b);
  out.u32(flags);
  out.u32(facts.attributes);
  out.u64(0);  // creation time
  out.u64(0);  // access time
  out.u64(facts.writeTime);
  out.u32(facts.size);
  out.u32(0);  // icon index
  out.u32(kShortcutShowCommand);
  out.u16(0);  // hot key
  out.u16(0);
  out.u32(0);
  out.u32(0);

  // From here on, every offset that `here()` returns counts from the start of the LinkInfo
  // structure, not from the start of the file.
  const std::size_t info = out.size();
  const auto here = [&] { return static_cast<std::uint32_t>(out.size() - info); };
  out.u32(0);  // LinkInfoSize, set below
  // Size, header size, flags and the six offsets make nine u32 fields, 36 = 0x24 bytes; the
  // offsets are zero until each part is written.
  out.u32(kLinkInfoHeaderSize);
  out.u32(kVolumeIdAndLocalBasePath);
  const std::size_t offsets = out.size();
  for (int k = 0; k < 6; ++k)
    out.u32(0);

  out.setU32(offsets, here());  // VolumeID
  // Four u32 fields (16 bytes) and the label's single NUL make 0x11 bytes, and the label offset
  // 0x10 points at that NUL.
  out.u32(kVolumeIdSize);
  out.u32(kDriveFixed);
  out.u32(0);     // serial number
  out.u32(0x10);  // label offset
  out.u8(0);

  out.setU32(offsets + 4, here());  // LocalBasePath
  out.text(fields.target);
  out.u8(0);
  // offsets + 8: no CommonNetworkRelativeLink
  out.setU32(offsets + 12, here());  // CommonPathSuffix, empty
  out.u8(0);
  // The header is 76 bytes, an even count, so padding the file position also pads the position
  // within LinkInfo; the UTF-16 path then starts on a two-byte boundary.
  if (out.size() % 2 != 0) out.u8(0);
  out.setU32(offsets + 16, here());  // LocalBasePathUnicode
  out.text(target);
  out.u16(0);
  out.setU32(offsets + 20, here());  // CommonPathSuffixUnicode, empty
  out.u16(0);
  // The size is patched last, once every part of LinkInfo has been appended.
  out.setU32(info, here());

  // Strings go in ascending order of their flag bits (0x04, 0x10, 0x20), and each is present
  // exactly when its flag was set above.
  if (!description.empty() && !putCountedString(out, description)) return false;
  if (!workingDirectory.empty() && !putCountedString(out, workingDirectory)) return false;
  if (!arguments.empty() && !putCountedString(out, arguments)) return false;

  out.u32(0);  // terminal block
  return true;
}

}  // namespace

bool writeShellLink(const std::string& file, const ShellLinkFields& fields) noexcept {
  try {
    Bytes link;
    if (file.empty() || !buildLink(fields, link)) return false;
    // A new file only: whatever stands under that name already, a dangling link included,
    // is neither followed nor replaced.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string& data = link.data();
    bool ok = true;
    // EINTR retries the same write. A return of 0 counts as a failure, so the loop cannot spin
    // without making progress.
    for (std::size_t done = 0; ok && done < data.size();) {
      const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    // A failed close also fails the whole write, because data may not have reached the file.
    ok = ::close(fd) == 0 && ok;
    // Only a file that this call created can be here, because of O_EXCL, so the unlink removes no
    // file that stood there before.
    if (!ok) ::unlink(file.c_str());
    return ok;
  } catch (...) {
    // Exceptions from building the bytes, such as a failed allocation, become false, which keeps
    // the noexcept promise.
    return false;
  }
}

}  // namespace shell
