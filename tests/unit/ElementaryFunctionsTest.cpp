// The functions of math/ against an 80-bit long double reference over the ranges the plug-in
// uses them in (and around them), in units in the last place (ulp) of the result type, and the
// values that must be exact on every target. The largest errors found on x86-64 (0.5 is correct
// rounding):
//   float   sin   [-4 pi, 4 pi] (the oscillators' phases) and [-1024, 1024]     0.5001 ulp
//   float   exp2  [-40, 40]                                                    0.5006 ulp
//   float   exp   [-30, 30]                                                    0.5007 ulp
//   float   log, log2, log10  [1e-30, 1e30]                                    0.5 ulp
//   float   pow   bases [1e-4, 1e6], exponents [-8, 64]                        0.5 ulp
//   double  exp2  [-64, 64]                                                    0.574 ulp
//   double  exp2  [-1080, -1020] (subnormal results, rounded twice)            0.760 ulp
//   double  pow   bases [1e-4, 1e6], exponents [-2, 2]                         1.88 ulp
//   double  log   [1e-300, 1e300]                                              2.48 ulp
//   double  log   [1/2, 2] (the whole part 0, the fraction's error alone)      3.48 ulp
//   double  log2  [1e-300, 1e300]                                              1.64 ulp
//   double  log10 [1e-300, 1e300]                                              2.12 ulp
//   double  exp   [-700, 700]                                                  0.818 ulp
//   double  tan   [-1.5, 1.5] (the filters' angles are below 0.45 pi)          3.02 ulp
//   double  tan   [-100, 100]                                                  3.15 ulp
//   double  pow   bases [1e-4, 1e6], exponents [-8, 64]                        52.7 ulp
//   floor, ceil   exact
// The bounds asserted below leave a little room above these.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "math/Exp2.h"
#include "math/Floor.h"
#include "math/Log.h"
#include "math/Pow.h"
#include "math/Sine.h"
#include "math/Tangent.h"

namespace {

constexpr bool kHasExtendedReference = LDBL_MANT_DIG == 64;

// |got - reference| in units of the last place of T at the reference (subnormals at the
// subnormal spacing).
template <typename T>
long double ulpError(T got, long double reference) {
  if (std::isnan(reference)) return std::isnan(got) ? 0.0L : INFINITY;
  const T rounded = static_cast<T>(reference);  // beyond the type's range: infinity
  if (std::isinf(rounded) || std::isinf(got)) return got == rounded ? 0.0L : INFINITY;
  int exponent = 0;
  std::frexp(reference, &exponent);
  exponent = std::max(exponent, std::numeric_limits<T>::min_exponent);
  const long double ulp = std::ldexp(1.0L, exponent - std::numeric_limits<T>::digits);
  return std::fabs(static_cast<long double>(got) - reference) / ulp;
}

// Values over [lo, hi]: evenly spaced, and every stride-th representable value, so both the
// large magnitudes and the small ones near 0 get their share.
template <typename T>
std::vector<T> samples(T lo, T hi, int count) {
  std::vector<T> values;
  for (int i = 0; i <= count; ++i) values.push_back(lo + (hi - lo) * static_cast<T>(i) / static_cast<T>(count));
  using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
  auto walk = [&](T from, T to) {  // 0 <= from < to
    const Bits first = std::bit_cast<Bits>(from), last = std::bit_cast<Bits>(to);
    const Bits stride = std::max<Bits>(1, (last - first) / static_cast<Bits>(count));
    for (Bits b = first; b <= last && b >= first; b += stride) values.push_back(std::bit_cast<T>(b));
  };
  if (hi > 0) walk(std::max<T>(lo, 0), hi);
  if (lo < 0) {
    const size_t start = values.size();
    walk(std::max<T>(-hi, 0), -lo);
    for (size_t i = start; i < values.size(); ++i) values[i] = -values[i];
  }
  return values;
}

struct UnaryCase {
  std::string name;
  std::function<long double(long double)> reference;
  std::function<long double(long double)> function;  // the function under test, its argument rounded to its type
  bool isFloat;
  long double lo, hi;
  long double maxUlp;
};

void PrintTo(const UnaryCase& c, std::ostream* out) { *out << c.name; }

class UnaryAccuracy : public testing::TestWithParam<UnaryCase> {};

TEST_P(UnaryAccuracy, StaysWithinItsBoundOverItsRange) {
  if (!kHasExtendedReference) GTEST_SKIP() << "needs the 80-bit long double of x86-64";
  const UnaryCase& c = GetParam();
  long double worst = 0.0L, worstAt = 0.0L;
  auto check = [&](long double x) {
    const long double got = c.function(x);
    const long double error = c.isFloat ? ulpError(static_cast<float>(got), c.reference(x))
                                        : ulpError(static_cast<double>(got), c.reference(x));
    if (error > worst) worst = error, worstAt = x;
  };
  if (c.isFloat) {
    for (float x : samples(static_cast<float>(c.lo), static_cast<float>(c.hi), 200000)) check(x);
  } else {
    for (double x : samples(static_cast<double>(c.lo), static_cast<double>(c.hi), 200000)) check(x);
  }
  RecordProperty("max_ulp", std::to_string(static_cast<double>(worst)));
  EXPECT_LE(worst, c.maxUlp) << c.name << " at " << static_cast<double>(worstAt);
}

constexpr long double kPi = 3.141592653589793238462643383279502884L;

INSTANTIATE_TEST_SUITE_P(
    Math, UnaryAccuracy,
    testing::Values(
        UnaryCase{"sin_phase", [](long double x) { return sinl(x); },
                  [](long double x) { return fz::math::sin(static_cast<float>(x)); }, true, -4 * kPi, 4 * kPi, 0.505L},
        UnaryCase{"sin_wide", [](long double x) { return sinl(x); },
                  [](long double x) { return fz::math::sin(static_cast<float>(x)); }, true, -1024.0L, 1024.0L, 0.505L},
        UnaryCase{"exp2_float", [](long double x) { return exp2l(x); },
                  [](long double x) { return fz::math::exp2(static_cast<float>(x)); }, true, -40.0L, 40.0L, 0.505L},
        UnaryCase{"exp_float", [](long double x) { return expl(x); },
                  [](long double x) { return fz::math::exp(static_cast<float>(x)); }, true, -30.0L, 30.0L, 0.505L},
        UnaryCase{"log_float", [](long double x) { return logl(x); },
                  [](long double x) { return fz::math::log(static_cast<float>(x)); }, true, 1e-30L, 1e30L, 0.505L},
        UnaryCase{"log2_float", [](long double x) { return log2l(x); },
                  [](long double x) { return fz::math::log2(static_cast<float>(x)); }, true, 1e-30L, 1e30L, 0.505L},
        UnaryCase{"log10_float", [](long double x) { return log10l(x); },
                  [](long double x) { return fz::math::log10(static_cast<float>(x)); }, true, 1e-30L, 1e30L, 0.505L},
        UnaryCase{"log_double", [](long double x) { return logl(x); },
                  [](long double x) { return fz::math::log(static_cast<double>(x)); }, false, 1e-300L, 1e300L, 4.0L},
        UnaryCase{"log_double_near_1", [](long double x) { return logl(x); },
                  [](long double x) { return fz::math::log(static_cast<double>(x)); }, false, 0.5L, 2.0L, 4.0L},
        UnaryCase{"log2_double", [](long double x) { return log2l(x); },
                  [](long double x) { return fz::math::log2(static_cast<double>(x)); }, false, 1e-300L, 1e300L, 2.0L},
        UnaryCase{"log10_double", [](long double x) { return log10l(x); },
                  [](long double x) { return fz::math::log10(static_cast<double>(x)); }, false, 1e-300L, 1e300L, 4.0L},
        UnaryCase{"exp_double", [](long double x) { return expl(x); },
                  [](long double x) { return fz::math::exp(static_cast<double>(x)); }, false, -700.0L, 700.0L, 2.0L},
        UnaryCase{"tan_filter_angles", [](long double x) { return tanl(x); },
                  [](long double x) { return fz::math::tan(static_cast<double>(x)); }, false, -1.5L, 1.5L, 4.0L},
        UnaryCase{"tan_wide", [](long double x) { return tanl(x); },
                  [](long double x) { return fz::math::tan(static_cast<double>(x)); }, false, -100.0L, 100.0L, 4.0L},
        UnaryCase{"exp2_double", [](long double x) { return exp2l(x); },
                  [](long double x) { return fz::math::exp2(static_cast<double>(x)); }, false, -64.0L, 64.0L, 0.6L},
        UnaryCase{"exp2_double_subnormal", [](long double x) { return exp2l(x); },
                  [](long double x) { return fz::math::exp2(static_cast<double>(x)); }, false, -1080.0L, -1020.0L,
                  1.0L}),
    [](const testing::TestParamInfo<UnaryCase>& c) { return c.param.name; });

// pow over a grid of bases and exponents: those of the parameter mappings and value texts
// (10, 40, 220.5, 1000, 10000, 100000 and the like to exponents in [0, 1]; decays to whole
// repeat counts) and a wider spread around them.
template <typename T>
long double worstPowError(T lowestExponent, T highestExponent) {
  long double worst = 0.0L;
  std::vector<T> bases = samples<T>(T(1e-4), T(1e6), 600);
  for (T b : {T(2), T(10), T(40), T(220.5), T(240), T(1000), T(10000), T(100000), T(0.3), T(0.65)}) bases.push_back(b);
  const std::vector<T> exponents = samples<T>(lowestExponent, highestExponent, 250);
  for (T b : bases)
    for (T e : exponents) worst = std::max(worst, ulpError(fz::math::pow(b, e), powl(b, e)));
  return worst;
}

TEST(MathPow, StaysWithinItsBoundsOverTheGrid) {
  if (!kHasExtendedReference) GTEST_SKIP() << "needs the 80-bit long double of x86-64";
  struct Case {
    const char* name;
    long double worst, bound;
  };
  // In double the error grows with y times the fractional part of log2 x: the mappings raise to
  // exponents in [0, 1].
  const Case cases[] = {{"float, exponents [-8, 64]", worstPowError<float>(-8.0f, 64.0f), 0.505L},
                        {"double, exponents [-2, 2]", worstPowError<double>(-2.0, 2.0), 2.5L},
                        {"double, exponents [-8, 64]", worstPowError<double>(-8.0, 64.0), 64.0L}};
  for (const Case& c : cases) {
    RecordProperty(c.name, std::to_string(static_cast<double>(c.worst)));
    EXPECT_LE(c.worst, c.bound) << c.name;
  }
}

// Exact on every target: whole powers of two (tempo-synced lengths, bit depths), the identities
// the mappings' end points rely on, and the documented answers outside the domain.
TEST(MathExact, WholePowersOfTwoAreExact) {
  for (int k = -1074; k <= 1023; ++k) ASSERT_EQ(fz::math::exp2(static_cast<double>(k)), std::ldexp(1.0, k)) << k;
  for (int k = -149; k <= 127; ++k) ASSERT_EQ(fz::math::exp2(static_cast<float>(k)), std::ldexp(1.0f, k)) << k;
  for (int k = -20; k <= 20; ++k) {
    ASSERT_EQ(fz::math::pow(2.0, static_cast<double>(k)), std::ldexp(1.0, k)) << k;
    ASSERT_EQ(fz::math::pow(2.0f, static_cast<float>(k)), std::ldexp(1.0f, k)) << k;
  }
}

TEST(MathExact, SpecialValues) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr float finf = std::numeric_limits<float>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double got, expected;
  };
  const Case cases[] = {
      {"exp2(1024)", fz::math::exp2(1024.0), inf},
      {"exp2(-1080)", fz::math::exp2(-1080.0), 0.0},
      {"exp2(-inf)", fz::math::exp2(-inf), 0.0},
      {"exp2(inf)", fz::math::exp2(inf), inf},
      {"exp2f(128)", fz::math::exp2(128.0f), finf},
      {"exp2f(-200)", fz::math::exp2(-200.0f), 0.0},
      {"exp(0)", fz::math::exp(0.0f), 1.0},
      {"exp(100)", fz::math::exp(100.0f), finf},
      {"exp(-200)", fz::math::exp(-200.0f), 0.0},
      {"log(1)", fz::math::log(1.0f), 0.0},
      {"log(0)", fz::math::log(0.0f), -finf},
      {"log(inf)", fz::math::log(finf), finf},
      {"log(smallest subnormal)", fz::math::log(std::numeric_limits<float>::denorm_min()),
       static_cast<float>(logl(std::numeric_limits<float>::denorm_min()))},
      {"pow(x, 0)", fz::math::pow(123.0, 0.0), 1.0},
      {"pow(0, 0)", fz::math::pow(0.0, 0.0), 1.0},
      {"pow(1, y)", fz::math::pow(1.0, 1e300), 1.0},
      {"pow(0, 2)", fz::math::pow(0.0, 2.0), 0.0},
      {"pow(0, -1)", fz::math::pow(0.0, -1.0), inf},
      {"pow(inf, 2)", fz::math::pow(inf, 2.0), inf},
      {"pow(inf, -2)", fz::math::pow(inf, -2.0), 0.0},
      {"pow(10, 400)", fz::math::pow(10.0, 400.0), inf},
      {"pow(10, -400)", fz::math::pow(10.0, -400.0), 0.0},
      {"pow(0.5, inf)", fz::math::pow(0.5, inf), 0.0},
      {"pow(2, inf)", fz::math::pow(2.0, inf), inf},
      {"pow(1000, 1)", fz::math::pow(1000.0, 1.0), 1000.0},
      {"powf(10, 1)", fz::math::pow(10.0f, 1.0f), 10.0},
      {"log2(1024)", fz::math::log2(1024.0), 10.0},
      {"log2f(2^-149)", fz::math::log2(std::numeric_limits<float>::denorm_min()), -149.0},
      {"log10(1000)", fz::math::log10(1000.0), 3.0},
      {"log10f(0.001)", fz::math::log10(0.001f), -3.0},
      {"log(0)", fz::math::log(0.0), -inf},
      {"log10(inf)", fz::math::log10(inf), inf},
      {"exp(0)", fz::math::exp(0.0), 1.0},
      {"exp(710)", fz::math::exp(710.0), inf},
      {"exp(-750)", fz::math::exp(-750.0), 0.0},
      {"tan(0)", fz::math::tan(0.0), 0.0},
      {"sin(0)", fz::math::sin(0.0f), 0.0},
      {"sin(2^21)", fz::math::sin(2097152.0f), 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  const double nans[] = {fz::math::exp2(nan),
                         fz::math::exp2(std::nanf("")),
                         fz::math::log(-1.0f),
                         fz::math::log(std::nanf("")),
                         fz::math::pow(-2.0, 0.5),
                         fz::math::pow(nan, 2.0),
                         fz::math::pow(2.0, nan),
                         fz::math::sin(finf),
                         fz::math::sin(std::nanf("")),
                         fz::math::log(-1.0),
                         fz::math::log2(-1.0f),
                         fz::math::log10(nan),
                         fz::math::exp(nan),
                         fz::math::tan(inf),
                         fz::math::tan(nan)};
  for (double v : nans) EXPECT_TRUE(std::isnan(v));
}

// floor and ceil must be exact everywhere, so they are checked against std::floor and std::ceil
// value by value.
TEST(MathExact, FloorAndCeilAreExact) {
  const double edges[] = {0.0,
                          -0.0,
                          0.5,
                          -0.5,
                          1.0,
                          -1.0,
                          1.5,
                          -1.5,
                          2.5,
                          -2.5,
                          0.49999999999999994,
                          -0.49999999999999994,
                          4503599627370495.5,
                          -4503599627370495.5,
                          4503599627370496.0,
                          9007199254740993.0,
                          1e300,
                          -1e300,
                          8388607.5,
                          -8388607.5,
                          8388608.0,
                          1e-310,
                          -1e-310,
                          INFINITY,
                          -INFINITY};
  for (double x : edges) {
    EXPECT_EQ(std::bit_cast<uint64_t>(fz::math::floor(x)), std::bit_cast<uint64_t>(std::floor(x))) << x;
    EXPECT_EQ(std::bit_cast<uint64_t>(fz::math::ceil(x)), std::bit_cast<uint64_t>(std::ceil(x))) << x;
    const float f = static_cast<float>(x);
    EXPECT_EQ(std::bit_cast<uint32_t>(fz::math::floor(f)), std::bit_cast<uint32_t>(std::floor(f))) << f;
  }
  for (float x : samples(-1e7f, 1e7f, 200000))
    ASSERT_EQ(std::bit_cast<uint32_t>(fz::math::floor(x)), std::bit_cast<uint32_t>(std::floor(x))) << x;
  for (double x : samples(-1e16, 1e16, 200000)) {
    ASSERT_EQ(std::bit_cast<uint64_t>(fz::math::floor(x)), std::bit_cast<uint64_t>(std::floor(x))) << x;
    ASSERT_EQ(std::bit_cast<uint64_t>(fz::math::ceil(x)), std::bit_cast<uint64_t>(std::ceil(x))) << x;
  }
  EXPECT_TRUE(std::isnan(fz::math::floor(std::nan(""))));
  EXPECT_TRUE(std::isnan(fz::math::ceil(std::nan(""))));
  EXPECT_TRUE(std::isnan(fz::math::floor(std::nanf(""))));
}

}  // namespace
