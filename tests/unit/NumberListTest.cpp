// Number lists of bank files: the one-pass reader gives, for every text, the list that trying a
// number at every byte gives (the reading kept here as the reference), in time linear in the
// text's length.

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "library/ContentConversion.h"
#include "params/DecimalNumber.h"

using namespace fz;

namespace {

// Try a number at the current byte; if none can be read there, move one byte on.
std::vector<float> referenceNumberList(const std::string& text) {
  std::vector<float> numbers;
  const std::string_view all(text);
  size_t at = 0;
  while (at < all.size()) {
    double value = 0.0;
    const size_t length = readDecimal(all.substr(at), value);
    if (length == 0) {
      ++at;
      continue;
    }
    numbers.push_back(static_cast<float>(std::max(-double(FLT_MAX), std::min(double(FLT_MAX), value))));
    at += length;
  }
  return numbers;
}

// Lists compared bit for bit, so that -0 and 0 differ.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

std::string describe(const std::vector<float>& list) {
  std::string out = "{";
  char number[48];
  for (float x : list) {
    std::snprintf(number, sizeof number, " %.9g", double(x));
    out += number;
  }
  return out + " }";
}

std::string digits(size_t count, char digit) { return std::string(count, digit); }

struct Case {
  std::string text;
  std::vector<float> expected;
};

// The notations the file format leaves open, as they read today and must keep reading.
TEST(NumberList, EveryNotationReadsAsBefore) {
  const float big = FLT_MAX;
  const Case cases[] = {
      {"1,2;3", {1, 2, 3}},
      {"  \t\n1\r\v\f2", {1, 2}},
      {"- 5", {5}},
      {"+-3", {-3}},
      {"-.5 +.25 5.", {-0.5f, 0.25f, 5}},
      {".e5", {5}},
      {"1e", {1}},
      {"1e+", {1}},
      {"2E-1x", {0.2f}},
      {"1.5.3", {1.5f, 0.3f}},
      {"0x1p3", {0, 1, 3}},
      {"nan inf infinity NaN", {}},
      {"1e39", {big}},
      {"-1e39", {-big}},
      {"1e-400", {0}},
      {"-0", {-0.0f}},
      // Too large to be finite: the reading goes on one byte later inside the number.
      {"1e999", {999}},
      {"-1e999", {999}},
      {"1e+999", {999}},
      {"1.5e400", {400}},
      {"1000e400", {0}},
      {"0001e400", {400}},
      {"1e400.5", {400.5f}},
      {"1e400e5", {400e5f}},
      {"0.5e999", {999}},
      {"5.e999", {999}},
      {digits(400, '9'), {big}},
      {digits(400, '1') + "." + digits(10, '2'), {big}},
      {digits(309, '9') + "e-1", {big}},
      {"1" + digits(308, '0') + "e1 7", {0, 7}},
      {"0." + digits(400, '0') + "1e400", {0.1f}},
      {"1.7976931348623157e308", {big}},
      {"1.7976931348623159e308", {big}},  // rounds to infinity; .79...e308 is read instead
      {digits(2000, ' ') + "x" + digits(2000, ' ') + "4", {4}},
  };
  for (const Case& c : cases) {
    const std::vector<float> read = readNumberList(c.text);
    EXPECT_TRUE(sameBits(read, referenceNumberList(c.text))) << c.text.substr(0, 60);
    EXPECT_TRUE(sameBits(read, c.expected))
        << c.text.substr(0, 60) << ": " << describe(read) << ", expected " << describe(c.expected);
  }
}

// Texts put together from the pieces numbers are made of, the long runs included, read both ways.
TEST(NumberList, RandomTextsReadLikeTheReference) {
  const std::vector<std::string> pieces = {"0",
                                           "1",
                                           "9",
                                           "5",
                                           "00",
                                           ".",
                                           "e",
                                           "E",
                                           "+",
                                           "-",
                                           " ",
                                           "\t",
                                           "x",
                                           ",",
                                           "e308",
                                           "e309",
                                           "e-400",
                                           "e+30",
                                           "e999",
                                           "1.",
                                           "1e",
                                           ".5",
                                           "-.",
                                           "nan",
                                           digits(300, '9'),
                                           digits(308, '0'),
                                           digits(310, '1'),
                                           digits(40, '0'),
                                           "17976931348623157",
                                           "17976931348623159",
                                           digits(330, '7')};
  const uint32_t seed = std::random_device{}();
  std::printf("random number lists, seed %u\n", seed);
  std::mt19937 random(seed);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 16);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    ASSERT_TRUE(sameBits(readNumberList(text), referenceNumberList(text)))
        << "seed " << seed << ", round " << round << ": " << text.substr(0, 200) << "\nread "
        << describe(readNumberList(text)) << "\nreference " << describe(referenceNumberList(text));
  }
}

// Long runs that took time growing with the square of their length: a MiB of them reads here at
// once, where the byte-by-byte reading takes hours.
TEST(NumberList, LongRunsReadInOnePass) {
  const size_t size = 1u << 20;
  const Case cases[] = {
      {digits(size, '7'), {FLT_MAX}},
      {digits(size, ' ') + "-", {}},
      {"1e" + digits(size, '9'), {FLT_MAX}},
      {digits(size, '0') + "1e400", {400}},
      {"9." + digits(size, '9') + "e400", {400}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(sameBits(readNumberList(c.text), c.expected)) << c.text.substr(0, 20) << "...";
  }
}

}  // namespace
