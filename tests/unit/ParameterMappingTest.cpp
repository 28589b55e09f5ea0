// The two value mappings and the generic value text of a parameter descriptor, and the value
// cells of the table.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "params/Parameter.h"
#include "params/ParameterBuilders.h"
#include "params/ParameterTable.h"

using namespace fz;

namespace {

Parameter continuous(float min, float max) {
  Parameter p;
  p.min = min;
  p.max = max;
  return p;
}

Parameter integer(float min, float max) {
  Parameter p = continuous(min, max);
  p.kind = ParameterKind::Integer;
  p.decimals = 0;
  return p;
}

Parameter toggle() {
  Parameter p;
  p.kind = ParameterKind::Toggle;
  return p;
}

Parameter choice(std::vector<std::string> names) { return makeChoiceParameter("c", "C", names, 0); }

struct MappingCase {
  const char* what;
  Parameter parameter;
  float plain;       // into toNormalized
  float normalized;  // expected
};

TEST(ParameterMapping, ToNormalized) {
  Parameter skewed = continuous(0.0f, 1.0f);
  skewed.skew = 2.0f;
  Parameter logarithmic = continuous(20.0f, 20000.0f);
  logarithmic.logarithmic = true;
  Parameter logarithmicFromZero = continuous(0.0f, 10.0f);
  logarithmicFromZero.logarithmic = true;
  Parameter skewedInteger = integer(0.0f, 10.0f);
  skewedInteger.skew = 3.0f;

  const MappingCase cases[] = {
      {"linear 0..1 keeps 0", continuous(0, 1), 0.0f, 0.0f},
      {"linear 0..1 keeps 0.3", continuous(0, 1), 0.3f, 0.3f},
      {"linear 0..1 keeps 1", continuous(0, 1), 1.0f, 1.0f},
      {"linear clamps below", continuous(0, 1), -0.5f, 0.0f},
      {"linear clamps above", continuous(0, 1), 7.0f, 1.0f},
      {"range 2..6", continuous(2, 6), 3.0f, 0.25f},
      {"downward range 1..0", continuous(1, 0), 0.25f, 0.75f},
      {"downward range clamps", continuous(1, 0), 2.0f, 0.0f},
      {"min equal to max", continuous(3, 3), 3.0f, 0.0f},
      {"skew 2 squares", skewed, 0.5f, 0.25f},
      {"logarithmic midpoint is the geometric mean", logarithmic, 632.455532f, 0.5f},
      {"logarithmic clamps below min", logarithmic, 1.0f, 0.0f},
      {"logarithmic with a bound at 0 is linear", logarithmicFromZero, 2.5f, 0.25f},
      {"choice of four: 3 is 1", choice({"a", "b", "c", "d"}), 3.0f, 1.0f},
      {"choice of four: 1 is 1/3", choice({"a", "b", "c", "d"}), 1.0f, 1.0f / 3.0f},
      {"choice of four clamps", choice({"a", "b", "c", "d"}), 9.0f, 1.0f},
      {"choice of one name", choice({"a"}), 1.0f, 0.0f},
      {"choice without names", choice({}), 1.0f, 0.0f},
      {"toggle 0.5 is on", toggle(), 0.5f, 1.0f},
      {"toggle 0.4999 is off", toggle(), 0.4999f, 0.0f},
      {"integer 1..16: 16", integer(1, 16), 16.0f, 1.0f},
      {"integer 1..16: 20 clamps", integer(1, 16), 20.0f, 1.0f},
      {"integer 1..8: 4 is 3/7", integer(1, 8), 4.0f, 3.0f / 7.0f},
      {"integer ignores skew", skewedInteger, 5.0f, 0.5f},
      {"integer min equal to max", integer(4, 4), 4.0f, 0.0f},
  };
  for (const MappingCase& c : cases) {
    EXPECT_NEAR(c.parameter.toNormalized(c.plain), c.normalized, 1e-6f) << c.what;
  }
}

TEST(ParameterMapping, FromNormalized) {
  Parameter skewed = continuous(0.0f, 1.0f);
  skewed.skew = 2.0f;
  Parameter logarithmic = continuous(20.0f, 20000.0f);
  logarithmic.logarithmic = true;
  Parameter skewedInteger = integer(0.0f, 10.0f);
  skewedInteger.skew = 3.0f;

  // Here plain is the expected result and normalized the input.
  const MappingCase cases[] = {
      {"linear 0..1 keeps 0.3", continuous(0, 1), 0.3f, 0.3f},
      {"linear clamps the input below", continuous(0, 1), 0.0f, -1.0f},
      {"linear clamps the input above", continuous(0, 1), 1.0f, 2.0f},
      {"range 2..6", continuous(2, 6), 3.0f, 0.25f},
      {"downward range 1..0", continuous(1, 0), 0.25f, 0.75f},
      {"min equal to max gives min", continuous(3, 3), 3.0f, 0.7f},
      {"skew 2 takes the square root", skewed, 0.5f, 0.25f},
      {"logarithmic midpoint", logarithmic, 632.455532f, 0.5f},
      {"choice of four: 0.5 goes up to 2", choice({"a", "b", "c", "d"}), 2.0f, 0.5f},
      {"choice of four: 0.49 gives 1", choice({"a", "b", "c", "d"}), 1.0f, 0.49f},
      {"choice of four: 1 gives 3", choice({"a", "b", "c", "d"}), 3.0f, 1.0f},
      {"choice of one name", choice({"a"}), 0.0f, 1.0f},
      {"choice without names", choice({}), 0.0f, 1.0f},
      {"toggle 0.5 is on", toggle(), 1.0f, 0.5f},
      {"toggle 0.4999 is off", toggle(), 0.0f, 0.4999f},
      {"integer 0..999999: 0.5 goes away from zero", integer(0, 999999), 500000.0f, 0.5f},
      {"integer 1..16: -3 clamps to 1", integer(1, 16), 1.0f, -3.0f},
      {"integer 1..8: 3/7 gives 4", integer(1, 8), 4.0f, 3.0f / 7.0f},
      {"integer ignores skew", skewedInteger, 5.0f, 0.5f},
      {"integer 0..2: 0.25 rounds up to 1", integer(0, 2), 1.0f, 0.25f},
      {"integer 0..2: 0.2499 rounds down to 0", integer(0, 2), 0.0f, 0.2499f},
  };
  for (const MappingCase& c : cases) {
    EXPECT_NEAR(c.parameter.fromNormalized(c.normalized), c.plain, 1e-4f) << c.what;
  }
}

TEST(ParameterMapping, ContinuousDirectionsAreInverse) {
  Parameter skewed = continuous(-2.0f, 5.0f);
  skewed.skew = 0.3f;
  Parameter logarithmic = continuous(0.1f, 10000.0f);
  logarithmic.logarithmic = true;
  for (const Parameter& p : {continuous(0, 1), skewed, logarithmic}) {
    for (float normalized = 0.0f; normalized <= 1.0f; normalized += 0.125f) {
      EXPECT_NEAR(p.toNormalized(p.fromNormalized(normalized)), normalized, 1e-5f)
          << "range " << p.min << ".." << p.max << " at " << normalized;
    }
  }
}

TEST(ParameterMapping, GenericText) {
  Parameter twoDecimals = continuous(-1, 1);
  Parameter oneDecimal = continuous(-1, 1);
  oneDecimal.decimals = 1;
  struct TextCase {
    const char* what;
    Parameter parameter;
    float plain;
    const char* text;
  };
  const TextCase cases[] = {
      {"continuous with two decimals", twoDecimals, 0.126f, "0.13"},
      {"a value rounding to zero drops its minus", twoDecimals, -0.001f, "0.00"},
      {"a negative value keeps its minus", twoDecimals, -0.01f, "-0.01"},
      {"one decimal", oneDecimal, -0.04f, "0.0"},
      {"integer is rounded half away from zero", integer(0, 10), 2.5f, "3"},
      {"integer below zero", integer(-10, 10), -2.5f, "-3"},
      {"choice name", choice({"Host", "Gate", "Latch", "Free"}), 2.0f, "Latch"},
      {"choice index rounds", choice({"Host", "Gate", "Latch", "Free"}), 0.6f, "Gate"},
      {"choice index is limited above", choice({"Host", "Gate", "Latch", "Free"}), 7.0f, "Free"},
      {"choice index is limited below", choice({"Host", "Gate", "Latch", "Free"}), -2.0f, "Host"},
      {"choice of one name", choice({"Only"}), 0.0f, "Only"},
      {"choice without names", choice({}), 0.0f, ""},
      {"toggle on", toggle(), 0.5f, "On"},
      {"toggle off", toggle(), 0.4999f, "Off"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(c.parameter.formatValue(c.plain), c.text) << c.what;
  }
}

TEST(ParameterMapping, GenericTextStaysWithin63Characters) {
  Parameter wide = continuous(0, 1e30f);
  wide.decimals = 60;
  EXPECT_LE(wide.formatValue(1e30f).size(), 63u);
  const Parameter longName = choice({std::string(100, 'x')});
  EXPECT_EQ(longName.formatValue(0.0f), std::string(63, 'x'));
}

TEST(ParameterTableCells, AddReturnsIndicesInOrderAndStoresTheNormalizedDefault) {
  ParameterTable table;
  const std::vector<std::string> tenNames = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  EXPECT_EQ(table.add(makeChoiceParameter("ten", "Ten", tenNames, 3)), 0);
  Parameter seed = integer(0, 999999);
  seed.defaultValue = 1234.0f;
  EXPECT_EQ(table.add(seed), 1);
  EXPECT_EQ(table.count(), 2);
  EXPECT_FLOAT_EQ(table.normalized(0), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(table.normalized(1), 1234.0f / 999999.0f);
  EXPECT_FLOAT_EQ(table.plain(0), 3.0f);
  EXPECT_FLOAT_EQ(table.plain(1), 1234.0f);
}

TEST(ParameterTableCells, WritesAreClampedAndBadIndicesOrValuesIgnored) {
  ParameterTable table;
  Parameter p = continuous(0, 1);
  p.defaultValue = 0.5f;
  table.add(p);
  table.add(choice({"a", "b", "c", "d"}));

  table.setNormalized(0, 1.5f);
  EXPECT_EQ(table.normalized(0), 1.0f);
  table.setNormalized(0, -0.5f);
  EXPECT_EQ(table.normalized(0), 0.0f);

  // Stored as given: quantization belongs to fromNormalized.
  table.setNormalized(1, 0.4f);
  EXPECT_EQ(table.normalized(1), 0.4f);
  EXPECT_EQ(table.plain(1), 1.0f);

  table.setNormalized(0, 0.25f);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    table.setNormalized(0, bad);
    table.setPlain(0, bad);
    EXPECT_EQ(table.normalized(0), 0.25f);
  }

  table.setNormalized(-1, 0.7f);
  table.setNormalized(2, 0.7f);
  table.setPlain(2, 0.7f);
  EXPECT_EQ(table.normalized(-1), 0.0f);
  EXPECT_EQ(table.normalized(2), 0.0f);
  EXPECT_EQ(table.plain(2), 0.0f);
  EXPECT_EQ(table.normalized(0), 0.25f);

  table.setPlain(1, 2.0f);
  EXPECT_FLOAT_EQ(table.normalized(1), 2.0f / 3.0f);
}

TEST(ParameterBuilders, ChoiceStatusAndDeviceParameters) {
  const Parameter empty = makeChoiceParameter("e", "E", {}, 0);
  EXPECT_EQ(empty.max, 0.0f);
  const Parameter four = makeChoiceParameter("trigger", "Trigger", {"Host", "Gate", "Latch", "Free"}, 3);
  EXPECT_EQ(four.kind, ParameterKind::Choice);
  EXPECT_EQ(four.min, 0.0f);
  EXPECT_EQ(four.max, 3.0f);
  EXPECT_EQ(four.defaultValue, 3.0f);
  EXPECT_EQ(four.label, "");

  ParameterTable table;
  const int32_t status = addStatusParameter(table, "loaded", "Loaded");
  const Parameter& statusDescriptor = table.descriptor(status);
  EXPECT_EQ(statusDescriptor.kind, ParameterKind::Continuous);
  EXPECT_FALSE(statusDescriptor.automatable);
  EXPECT_EQ(statusDescriptor.defaultValue, 0.0f);
  EXPECT_EQ(statusDescriptor.decimals, 2);

  DeviceParameterContext context{"MOD", "Modulator", table};
  const int32_t weight = addDeviceParameter(context, continuous(0, 1), "w", "Weight");
  EXPECT_EQ(weight, 1);
  EXPECT_EQ(table.descriptor(weight).id, "MODw");
  EXPECT_EQ(table.descriptor(weight).name, "Modulator Weight");
}

}  // namespace
