#include "tools/frizzet-host/FrizzetPattern.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"
#include "tools/frizzet-host/HostedPlugin.h"

namespace fz::tool {

namespace {

constexpr int32_t kBeatsPerBar = 4;
constexpr const char* kTriggerNames[] = {"Host", "Gate", "Latch", "Free"};

char stepCharacter(int32_t value) {
  switch (value) {
    case StepStart: return 'X';
    case StepHold: return '=';
    default: return '.';
  }
}

// The mark before step s: a bar line at every fourth beat (and at both ends), a beat mark
// between the other beats.
char markBefore(const FrizzetPattern& pattern, int32_t s) {
  if (s % pattern.divisions != 0) return '\0';
  const int32_t beat = s / pattern.divisions;
  return (beat % kBeatsPerBar == 0 || s == pattern.stepCount()) ? '|' : ':';
}

}  // namespace

FrizzetPattern readPattern(HostedPlugin& plugin) {
  ParameterTable table;
  buildParameterTable(table);
  const auto plain = [&](int32_t index) { return table.descriptor(index).fromNormalized(plugin.getParameter(index)); };
  const auto whole = [&](int32_t index) { return static_cast<int32_t>(std::lround(plain(index))); };

  FrizzetPattern pattern;
  pattern.trigger = std::clamp(whole(param::trigger), 0, 3);
  pattern.beats = std::clamp(whole(param::beats), 1, 8);
  pattern.divisions = std::clamp(whole(param::divisions), 2, 8);
  pattern.loop = plain(param::loop) >= 0.5f;
  pattern.swing = plain(param::swing);
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    pattern.muted[static_cast<size_t>(t)] = plain(muteIndex(t)) >= 0.5f;
    for (int32_t s = 0; s < kPatternLength; ++s)
      pattern.steps[static_cast<size_t>(t)][static_cast<size_t>(s)] = whole(stepIndex(t, s));
  }
  return pattern;
}

std::string patternGrid(const FrizzetPattern& pattern, const std::string& programName) {
  char line[160];
  std::string text = "Program: " + programName + "\n";
  std::snprintf(line, sizeof line, "%d beats of %d steps (%d steps), loop %s, swing %.2f, trigger %s\n", pattern.beats,
                pattern.divisions, pattern.stepCount(), pattern.loop ? "on" : "off", static_cast<double>(pattern.swing),
                kTriggerNames[pattern.trigger]);
  text += line;
  text += "Steps: X Start, = Hold, . Off; beats marked \":\", bars of four beats \"|\"\n\n";

  std::string header(12, ' ');
  for (int32_t s = 0; s < pattern.stepCount(); ++s) {
    if (markBefore(pattern, s)) header += ' ';
    // At most eight beats: one digit each.
    header += s % pattern.divisions == 0 ? static_cast<char>('1' + s / pattern.divisions) : ' ';
  }
  text += header + "\n";

  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    std::snprintf(line, sizeof line, "%-12s", kDeviceNames[t]);
    std::string row = line;
    for (int32_t s = 0; s < pattern.stepCount(); ++s) {
      if (const char mark = markBefore(pattern, s)) row += mark;
      row += stepCharacter(pattern.steps[static_cast<size_t>(t)][static_cast<size_t>(s)]);
    }
    row += '|';
    if (pattern.muted[static_cast<size_t>(t)]) row += "  muted";
    text += row + "\n";
  }
  return text;
}

}  // namespace fz::tool
