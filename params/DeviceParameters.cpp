#include "params/DeviceParameters.h"

#include <string>

#include "params/ParameterLayout.h"

namespace {

constexpr const char* kSlotNames[kDeviceTypeCount][kDeviceSlotCount] = {
    {"", "", "", "", "", "", ""},
    {"Freq", "Depth", "Osc Vol", "FM Depth", "FM Attack", "FM Release", "Spread"},
    {"Slow Down", "Speed Up", "Timing", "Play Mode", "", "", ""},
    {"Timing", "Start Speed", "End Speed", "Transition", "Decay", "", ""},
    {"Time", "Timing", "Point A", "Point B", "", "", ""},
    {"Speed", "Grain", "Smoothing", "GM Depth", "GM Attack", "GM Release", "Jitter"},
    {"Rate", "Bits", "Lofi Mode", "FM Depth", "FM Attack", "FM Release", ""},
    {"Dist Mode", "Drive", "Tone", "Wet", "Dry", "", ""},
    {"Smoothing", "Step Time", "Timing", "Steps", "", "", ""},
    {"Time", "Timing", "Slew", "Spread", "Send", "Feedback", "Return"},
    {"Timing", "Min Time", "Max Time", "Range", "Shuffle", "Repeat", "Reverse"},
};

constexpr float kSlotDefaults[kDeviceTypeCount][kDeviceSlotCount] = {
    {0, 0, 0, 0, 0, 0, 0},
    {0.088f, 1.0f, 0.0f, 0.5f, 0.008f, 0.098f, 0.5f},
    {0.5f, 0.0f, 0.333f, 0.0f, 0.0f, 0.0f, 0.0f},
    {0.333f, 0.667f, 0.333f, 0.5f, 0.0f, 0.0f, 0.0f},
    {0.5f, 0.333f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f},
    {0.25f, 0.242f, 0.5f, 0.5f, 0.008f, 0.098f, 0.0f},
    {0.852f, 0.583f, 0.0f, 0.5f, 0.008f, 0.098f, 0.0f},
    {0.0f, 0.2f, 0.5f, 0.75f, 0.0f, 0.0f, 0.0f},
    {0.05f, 0.5f, 0.333f, 0.429f, 0.0f, 0.0f, 0.0f},
    {0.333f, 0.333f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f},
    {0.333f, 0.333f, 0.0f, 1.0f, 0.143f, 0.0f, 0.0f},
};

const std::vector<std::string> kTimingChoices = {"Free", "Even", "Triplet", "Dotted"};
const std::vector<std::string> kPlayModeChoices = {"Stop/Start", "Stop", "Start/Stop", "Start"};
const std::vector<std::string> kLofiModeChoices = {"Signed", "Unsigned"};
const std::vector<std::string> kDistModeChoices = {"Razor", "Shape", "Fold", "Shift"};
const std::vector<std::string> kNoChoices;

bool validSlot(int32_t d, int32_t k) { return d >= 0 && d < kDeviceTypeCount && k >= 0 && k < kDeviceSlotCount; }

}  // namespace

const char* deviceParameterName(int32_t d, int32_t k) { return validSlot(d, k) ? kSlotNames[d][k] : ""; }

const std::vector<std::string>& deviceChoices(int32_t d, int32_t k) {
  if (!validSlot(d, k)) return kNoChoices;
  if (std::string(kSlotNames[d][k]) == "Timing") return kTimingChoices;
  if (d == TapeStop && k == 3) return kPlayModeChoices;
  if (d == Lofi && k == 2) return kLofiModeChoices;
  if (d == Distortion && k == 0) return kDistModeChoices;
  return kNoChoices;
}

int32_t deviceChoiceCount(int32_t d, int32_t k) { return static_cast<int32_t>(deviceChoices(d, k).size()); }

float deviceDefault(int32_t d, int32_t k) { return validSlot(d, k) ? kSlotDefaults[d][k] : 0.0f; }
