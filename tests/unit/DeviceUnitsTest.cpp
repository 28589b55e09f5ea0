// The unit of every slot formula at the ends of its range, its inverse giving back the value, and
// the texts and devices that read the same formula.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "params/DeviceParameters.h"
#include "params/DeviceUnits.h"
#include "params/ParameterLayout.h"
#include "params/ParameterTable.h"
#include "params/TempoSync.h"
#include "params/ValueDisplay.h"

using namespace fz;

namespace {

struct UnitCase {
  const char* unit;
  std::function<double(double)> forward;
  std::function<double(double)> inverse;
  double atZero;
  double atOne;
  double tolerance;  // of the inverse, in value
};

const UnitCase kUnits[] = {
    {"cutoff Hz", [](double v) { return cutoffHertz(v); }, [](double x) { return cutoffValue(x); }, 20.0, 20000.0,
     1e-12},
    {"cutoff Hz in float", [](double v) { return cutoffHertz(float(v)); },
     [](double x) { return cutoffValue(float(x)); }, 20.0, 20000.0, 1e-5},
    {"filter Q", [](double v) { return filterQ(v); }, [](double x) { return filterQValue(x); }, 0.5, 20.0, 1e-12},
    {"envelope s", [](double v) { return envelopeSeconds(float(v)); }, [](double x) { return envelopeValue(float(x)); },
     0.0001, 1.0, 1e-5},
    {"envelope samples at 48 kHz", [](double v) { return envelopeSamples(float(v), 48000.0f); },
     [](double x) { return envelopeValue(float(x / 48000.0)); }, 4.8, 48000.0, 1e-5},
    {"grain s", [](double v) { return grainSeconds(v); }, [](double x) { return grainValue(x); }, 0.004, 0.512, 1e-12},
    {"Lofi rate Hz at 48 kHz", [](double v) { return lofiRateHertz(float(v), 48000.0f); },
     [](double x) { return lofiRateValue(float(x), 48000.0f); }, 100.0, 24000.0, 1e-5},
    {"Modulator Hz", [](double v) { return modulatorFrequency(v); },
     [](double x) { return modulatorFrequencyValue(x); }, 0.1, 10000.0, 1e-12},
    {"Stretcher speed", [](double v) { return stretcherSpeed(v); }, [](double x) { return stretcherSpeedValue(x); },
     0.05, 1.0, 1e-12},
    {"drive dB", [](double v) { return distortionDriveDecibels(float(v)); },
     [](double x) { return distortionDriveValue(float(x)); }, 0.0, 48.0, 1e-6},
    {"Delay Time exponent", [](double v) { return tempoExponent(DeviceType::Delay, 0, v); },
     [](double x) { return tempoValue(DeviceType::Delay, 0, x); }, -1.0, -7.0, 1e-12},
    {"Gater Step Time exponent", [](double v) { return tempoExponent(DeviceType::Gater, 1, v); },
     [](double x) { return tempoValue(DeviceType::Gater, 1, x); }, 0.0, -10.0, 1e-12},
    {"Retrigger Transition exponent", [](double v) { return tempoExponent(DeviceType::Retrigger, 3, v); },
     [](double x) { return tempoValue(DeviceType::Retrigger, 3, x); }, 0.0, -6.0, 1e-12},
};

TEST(DeviceUnits, EachUnitSpansItsRangeAndItsInverseGivesTheValueBack) {
  for (const UnitCase& c : kUnits) {
    SCOPED_TRACE(c.unit);
    EXPECT_NEAR(c.forward(0.0), c.atZero, std::fabs(c.atZero) * 1e-6);
    EXPECT_NEAR(c.forward(1.0), c.atOne, std::fabs(c.atOne) * 1e-6);
    for (double v = 0.0; v <= 1.0; v += 0.0625) EXPECT_NEAR(c.inverse(c.forward(v)), v, c.tolerance) << "v " << v;
  }
}

// Counts: the inverse gives a value that selects the same count.
TEST(DeviceUnits, CountsComeBackFromTheirInverse) {
  for (float bits = 1.0f; bits <= 13.0f; bits += 1.0f) EXPECT_EQ(lofiBitDepth(lofiBitDepthValue(bits)), bits);
  for (int32_t steps = 2; steps <= 16; steps += 2) EXPECT_EQ(gateStepCount(gateStepCountValue(steps)), steps);
}

// The Grain's text rounds the length the Stretcher plays: at this value that length lies a hair
// above 4.5 ms (a float power of two lands just below it).
TEST(DeviceUnits, GrainTextShowsTheLengthTheStretcherPlays) {
  const float v = 0x1.8db8cp-6f;
  ASSERT_GT(grainSeconds(double(v)) * 1000.0, 4.5);
  ParameterTable table;
  buildParameterTable(table);
  const int32_t grain = deviceParameterIndex(DeviceType::Stretcher, slotNumber(StretcherSlot::Grain));
  EXPECT_EQ(parameterDisplayText(grain, v, DisplaySources{table, nullptr, ""}), "5 ms");
}

}  // namespace
