#include "params/ValueDisplay.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "params/DecimalNumber.h"
#include "params/DeviceParameters.h"
#include "params/DeviceUnits.h"
#include "params/ParameterLayout.h"
#include "params/TempoSync.h"
#include "params/TextCut.h"

namespace fz {

namespace {

constexpr size_t kDisplayBufferSize = 64;
constexpr size_t kSyncedBufferSize = 32;
constexpr size_t kShortenFrom = 37;
constexpr size_t kShortenedLength = 35;

// printf into the 64-byte display buffer.
__attribute__((format(printf, 1, 2))) std::string formatText(const char* format, ...) {
  char buffer[kDisplayBufferSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

// Nearest integer, halves away from zero.
int nearest(double x) { return static_cast<int>(std::lround(x)); }

// Divided in 32-bit float: 22050 Hz becomes just below 22.05 and reads 22.0 kHz.
std::string kilohertzText(float hertz) { return formatText("%.1f kHz", static_cast<double>(hertz / 1000.0f)); }

std::string cutoffText(float v) {
  const float hertz = cutoffHertz(v);
  if (hertz >= 1000.0f) {
    return kilohertzText(hertz);
  }
  return formatText("%d Hz", static_cast<int>(hertz));  // cut, not rounded
}

std::string qText(float v) { return formatText("%.2f", static_cast<double>(filterQ(v))); }

std::string stepText(float v) {
  switch (nearest(v)) {
    case StepStart: return "Start";
    case StepHold: return "Hold";
    default: return "Off";
  }
}

// A tempo-synced slot's length, in the timing its device's Timing slot picks.
std::string tempoSlotText(int32_t device, int32_t slot, float v, const ParameterTable& table) {
  const int32_t timing = deviceTiming(device, [&](int32_t k) { return table.plain(deviceParameterIndex(device, k)); });
  return syncedTimeText(timing, syncedBars(tempoExponent(device, slot, static_cast<double>(v)), timing));
}

std::optional<std::string> deviceSlotText(int32_t device, int32_t slot, float v, const ParameterTable& table) {
  switch (deviceSlot(device, slot).text) {
    case SlotText::ChoiceName: return std::nullopt;
    case SlotText::Percent: return percentText(v);
    case SlotText::SignedPercent: return signedPercentText(v);
    case SlotText::ShortTime: return shortTimeText(v);
    case SlotText::TempoTime: return tempoSlotText(device, slot, v, table);
    case SlotText::ModulatorFrequency: {
      const float hertz = modulatorFrequency(v);
      return formatText(hertz < 10.0f ? "%.2f Hz" : "%.0f Hz", static_cast<double>(hertz));
    }
    case SlotText::SpreadDegrees: return formatText("%+d deg", nearest((v - 0.5f) * 360.0f));
    case SlotText::StretcherSpeed: return formatText("%d%%", nearest(stretcherSpeed(v) * 100.0f));
    // The length the Stretcher plays, worked out as it does.
    case SlotText::GrainLength: return formatText("%.0f ms", grainSeconds(static_cast<double>(v)) * 1000.0);
    case SlotText::LofiRate: {
      const float hertz = lofiRateHertz(v, kLofiTextSampleRate);
      return hertz >= 1000.0f ? kilohertzText(hertz) : formatText("%.0f Hz", static_cast<double>(hertz));
    }
    case SlotText::LofiBits: return formatText("%d bit", static_cast<int>(lofiBitDepth(v)));
    case SlotText::DriveDecibels: return formatText("%.1f dB", static_cast<double>(distortionDriveDecibels(v)));
    case SlotText::GateSteps: return formatText("%d steps", gateStepCount(v));
  }
  return percentText(v);
}

std::optional<std::string> deviceBlockText(int32_t index, float v, const ParameterTable& table) {
  const int32_t offset = index - deviceBlockIndex(DeviceType::Modulator, 0);
  const int32_t device = offset / kDeviceBlockSize + 1;
  const int32_t c = offset % kDeviceBlockSize;
  switch (c) {
    case block::weight:
    case block::mix: return percentText(v);
    case block::pan: return panText(v);
    case block::volume: return doublePercentText(v);
    case block::filter: return std::nullopt;
    case block::cutoff: return cutoffText(v);
    case block::q: return qText(v);
    default: return deviceSlotText(device, c - block::firstSlot, v, table);
  }
}

std::string bankText(float v, const LibraryNames* library) {
  if (library == nullptr) {
    return "scanning...";
  }
  const int32_t position = bankPosition(library->bankCount(), v);
  return shortenDisplayText(position >= 0 ? library->bankName(position) : "(no Skitter_Presets found)");
}

std::string programText(float v, const DisplaySources& sources) {
  if (sources.library == nullptr) {
    return "-";
  }
  const int32_t position = bankPosition(sources.library->bankCount(), sources.table.plain(param::bank));
  const int number = nearest(v);
  if (position >= 0) {
    const std::vector<std::string>& names = sources.library->programNames(position);
    if (number >= 1 && static_cast<size_t>(number) <= names.size()) {
      return shortenDisplayText(formatText("%d  %s", number, names[static_cast<size_t>(number) - 1].c_str()));
    }
  }
  return shortenDisplayText(formatText("%d", number));
}

bool inRange(int32_t index, int32_t first, int32_t count) { return index >= first && index < first + count; }

}  // namespace

std::string percentText(float v) { return formatText("%d%%", nearest(percentOf(v))); }

std::string doublePercentText(float v) { return formatText("%d%%", nearest(doublePercentOf(v))); }

std::string signedPercentText(float v) { return formatText("%+d%%", nearest(signedPercentOf(v))); }

std::string panText(float v) {
  const int position = nearest(signedPercentOf(v));
  if (position == 0) {
    return "C";
  }
  return position < 0 ? formatText("%s%d", "L", -position) : formatText("%s%d", "R", position);
}

std::string shortTimeText(float v) {
  const float seconds = envelopeSeconds(v);
  if (seconds < 1.0f) {
    return formatText("%.1f ms", static_cast<double>(seconds * 1000.0f));
  }
  return formatText("%.2f s", static_cast<double>(seconds));
}

std::string syncedTimeText(int32_t timing, double bars) {
  char buffer[kSyncedBufferSize];
  if (timing == TimingFree) {
    if (bars >= 1.0) {
      std::snprintf(buffer, sizeof buffer, "%.2f bar", bars);
    } else {
      std::snprintf(buffer, sizeof buffer, "1/%.1f", 1.0 / bars);
    }
    return buffer;
  }
  const char* suffix = "";
  if (timing == TimingTriplet) {
    bars *= 1.5;
    suffix = "T";
  } else if (timing == TimingDotted) {
    bars /= 1.5;
    suffix = ".";
  }
  if (bars >= 1.0) {
    std::snprintf(buffer, sizeof buffer, "%d bar%s%s", nearest(bars), bars > 1.5 ? "s" : "", suffix);
  } else {
    std::snprintf(buffer, sizeof buffer, "1/%d%s", nearest(1.0 / bars), suffix);
  }
  return buffer;
}

std::string shortenDisplayText(const std::string& text) {
  if (text.size() < kShortenFrom) {
    return text;
  }
  return text.substr(0, characterCut(text, kShortenedLength)) + "~";
}

std::optional<std::string> parameterDisplayText(int32_t index, float plain, const DisplaySources& sources) {
  const ScopedCLocale decimalPoint;
  switch (index) {
    case param::volume: return doublePercentText(plain);
    case param::mix: return percentText(plain);
    case param::pan: return panText(plain);
    case param::bank: return bankText(plain, sources.library);
    case param::program: return programText(plain, sources);
    case param::swing: return percentText(plain);
    case param::loaded: return shortenDisplayText(std::string(sources.currentName));
    case param::step: return formatText("%d", nearest(plain * 63.0f) + 1);
    default: break;
  }
  if (inRange(index, deviceBlockIndex(DeviceType::Modulator, 0), kEffectDeviceCount * kDeviceBlockSize)) {
    return deviceBlockText(index, plain, sources.table);
  }
  if (inRange(index, gateStepIndex(0), kGateStepCount)) {
    return percentText(plain);
  }
  if (inRange(index, stepIndex(0, 0), kDeviceTypeCount * kPatternLength)) {
    return stepText(plain);
  }
  return std::nullopt;
}

}  // namespace fz
