#include "params/DeviceParameters.h"

#include "params/ParameterLayout.h"

namespace {

const std::vector<std::string> kTimingChoices = {"Free", "Even", "Triplet", "Dotted"};
const std::vector<std::string> kPlayModeChoices = {"Stop/Start", "Stop", "Start/Stop", "Start"};
const std::vector<std::string> kLofiModeChoices = {"Signed", "Unsigned"};
const std::vector<std::string> kDistModeChoices = {"Razor", "Shape", "Fold", "Shift"};
const std::vector<std::string> kNoChoices;

struct SlotDefinition {
  const char* name = "";
  float defaultValue = 0.0f;  // normalized
  const std::vector<std::string>* choices = &kNoChoices;
};

using DeviceSlots = SlotDefinition[kDeviceSlotCount];

// Each row in the order of the device's slot enum.
const DeviceSlots kSlots[kDeviceTypeCount] = {
    {},  // the Randomizer has no slots
    {{"Freq", 0.088f},
     {"Depth", 1.0f},
     {"Osc Vol", 0.0f},
     {"FM Depth", 0.5f},
     {"FM Attack", 0.008f},
     {"FM Release", 0.098f},
     {"Spread", 0.5f}},
    {{"Slow Down", 0.5f},
     {"Speed Up", 0.0f},
     {"Timing", 0.333f, &kTimingChoices},
     {"Play Mode", 0.0f, &kPlayModeChoices}},
    {{"Timing", 0.333f, &kTimingChoices},
     {"Start Speed", 0.667f},
     {"End Speed", 0.333f},
     {"Transition", 0.5f},
     {"Decay", 0.0f}},
    {{"Time", 0.5f}, {"Timing", 0.333f, &kTimingChoices}, {"Point A", 0.0f}, {"Point B", 1.0f}},
    {{"Speed", 0.25f},
     {"Grain", 0.242f},
     {"Smoothing", 0.5f},
     {"GM Depth", 0.5f},
     {"GM Attack", 0.008f},
     {"GM Release", 0.098f},
     {"Jitter", 0.0f}},
    {{"Rate", 0.852f},
     {"Bits", 0.583f},
     {"Lofi Mode", 0.0f, &kLofiModeChoices},
     {"FM Depth", 0.5f},
     {"FM Attack", 0.008f},
     {"FM Release", 0.098f}},
    {{"Dist Mode", 0.0f, &kDistModeChoices}, {"Drive", 0.2f}, {"Tone", 0.5f}, {"Wet", 0.75f}, {"Dry", 0.0f}},
    {{"Smoothing", 0.05f}, {"Step Time", 0.5f}, {"Timing", 0.333f, &kTimingChoices}, {"Steps", 0.429f}},
    {{"Time", 0.333f},
     {"Timing", 0.333f, &kTimingChoices},
     {"Slew", 0.5f},
     {"Spread", 0.5f},
     {"Send", 0.5f},
     {"Feedback", 0.5f},
     {"Return", 1.0f}},
    {{"Timing", 0.333f, &kTimingChoices},
     {"Min Time", 0.333f},
     {"Max Time", 0.0f},
     {"Range", 1.0f},
     {"Shuffle", 0.143f},
     {"Repeat", 0.0f},
     {"Reverse", 0.0f}},
};

const SlotDefinition kUnused;

const SlotDefinition& slotDefinition(int32_t d, int32_t k) {
  const bool valid = d >= 0 && d < kDeviceTypeCount && k >= 0 && k < kDeviceSlotCount;
  return valid ? kSlots[d][k] : kUnused;
}

}  // namespace

const char* deviceParameterName(int32_t d, int32_t k) { return slotDefinition(d, k).name; }

const std::vector<std::string>& deviceChoices(int32_t d, int32_t k) { return *slotDefinition(d, k).choices; }

int32_t deviceChoiceCount(int32_t d, int32_t k) { return static_cast<int32_t>(deviceChoices(d, k).size()); }

float deviceDefault(int32_t d, int32_t k) { return slotDefinition(d, k).defaultValue; }
