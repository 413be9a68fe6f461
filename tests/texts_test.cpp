// Texts and numbers: the leading-number rule of toNumber, saturating toInteger, toText, split
// with its empty pieces, and remainder with the fatal error for a divisor 0.
#include "runtime/texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// kInf is the value expected when a decimal exponent runs past the double range: "1e400" gives
// infinity and "-1e400" minus infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();
// kBig and kSmall are where toInteger saturates, and the two extremes toText must print in full.
constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSmall = std::numeric_limits<std::int64_t>::min();

// Only a leading sign, digits, one point and a complete exponent are read: "1e+" stops before the
// e and gives 1, and "1.2.3" stops at the second point and gives 1.2. Spaces and tabs before the
// number are skipped, but a newline or full-width digits give 0.
TEST(TextsTest, ToNumberReadsTheLeadingNumber) {
  const struct {
    const char* text;
    double want;
  } cases[] = {
      {"1.5", 1.5},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {" 7", 7},
      {"\t  7 ", 7},
      {"007", 7},
      {"2017年", 2017},
      {"-3.25", -3.25},
      {"+4", 4},
      {"-0", 0},
      {".5", 0.5},
      {"5.", 5},
      {"0.1", 0.1},
      {"1,5", 1},
      {"1.2.3", 1.2},
      {".", 0},
      {"-", 0},
      {"- 5", 0},
      {"-.", 0},
      {"1e3", 1000},
      {"2E-2", 0.02},
      {"1.5e+2x", 150},
      {"1e", 1},
      {"1e+", 1},
      {"1ex", 1},
      {"0x1A", 0},
      {"inf", 0},
      {"nan", 0},
      {"\n5", 0},
      {"１２", 0},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0},
      {"0.0000e99999", 0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
  };
  // The text is printed in quotes so that a failing empty or blank case can be told apart.
  for (const auto& c : cases) {
    EXPECT_EQ(rt::toNumber(c.text), c.want) << '"' << c.text << '"';
  }
}

// Values are cut toward zero, so -0.5 gives 0. Values of 2^63 or more give kBig, values of -2^63
// or less give kSmall, and NaN gives 0.
TEST(TextsTest, ToIntegerTowardZeroAndSaturating) {
  const struct {
    double value;
    std::int64_t want;
  } cases[] = {
      {1.9, 1},
      {-1.9, -1},
      {-0.5, 0},
      {0, 0},
      {2147483648.5, 2147483648},
      {9223372036854774784.0, 9223372036854774784},  // largest double below 2^63
      {9223372036854775808.0, kBig},
      {1e19, kBig},
      {kInf, kBig},
      {-9223372036854775808.0, kSmall},
      {-1e19, kSmall},
      {-kInf, kSmall},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::toInteger(c.value), c.want) << c.value;
  }
}

// The cases include kSmall, whose magnitude no positive int64 can hold.
TEST(TextsTest, ToTextIsPlainDecimal) {
  EXPECT_EQ(rt::toText(0), "0");
  EXPECT_EQ(rt::toText(2017), "2017");
  EXPECT_EQ(rt::toText(-9), "-9");
  EXPECT_EQ(rt::toText(kBig), "9223372036854775807");
  EXPECT_EQ(rt::toText(kSmall), "-9223372036854775808");
}

// A trailing separator adds no piece, but an empty piece before it stays: "2||" gives "2" and "".
// An empty text gives no pieces, and an empty separator keeps the text whole.
TEST(TextsTest, SplitKeepsInnerEmptyPiecesOnly) {
  using Pieces = std::vector<std::string>;
  const struct {
    const char* text;
    const char* separator;
    Pieces want;
  } cases[] = {
      {"2|4|1", "|", {"2", "4", "1"}},
      {"|2||7", "|", {"", "2", "", "7"}},
      {"2|", "|", {"2"}},
      {"2||", "|", {"2", ""}},
      {"|", "|", {""}},
      {"", "|", {}},
      {"a", "|", {"a"}},
      {"6|7", "|", {"6", "7"}},
      {"a<>b<>", "<>", {"a", "b"}},
      {"a<b", "<>", {"a<b"}},
      {"ab", "abc", {"ab"}},
      {"1年2年", "年", {"1", "2"}},
      {"abc", "", {"abc"}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt::split(c.text, c.separator), c.want)
        << '"' << c.text << "\" at \"" << c.separator << '"';
  }
}

// The result takes the dividend's sign: -7 by 3 is -1, and 7 by -3 is 1. Divisors apply in turn,
// so 100 mod 30 is 10, then mod 7 is 3, while 100 mod 7 is 2 and stays 2 mod 30. With no divisor
// the dividend comes back unchanged.
TEST(TextsTest, RemainderAppliesEachDivisorInTurn) {
  EXPECT_EQ(rt::remainder(7, {3}), 1);
  EXPECT_EQ(rt::remainder(-7, {3}), -1);
  EXPECT_EQ(rt::remainder(7, {-3}), 1);
  EXPECT_EQ(rt::remainder(7.5, {2}), 1.5);
  EXPECT_EQ(rt::remainder(100, {30, 7}), 3);
  EXPECT_EQ(rt::remainder(100, {7, 30}), 2);
  EXPECT_EQ(rt::remainder(5, {}), 5);
}

// A zero divisor ends the process with code 255 and the message, also when it comes later in the
// list or is -0.0.
TEST(TextsDeathTest, RemainderByZeroIsFatal) {
  EXPECT_EXIT(rt::remainder(5, {0}), ::testing::ExitedWithCode(255), "不能求余数于零");
  EXPECT_EXIT(rt::remainder(5, {3, -0.0}), ::testing::ExitedWithCode(255), "不能求余数于零");
}

}  // namespace
