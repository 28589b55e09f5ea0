#include "tools/frizzet-host/HostEvents.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

constexpr uint8_t kDefaultKey = 60;
constexpr uint8_t kDefaultVelocity = 100;
constexpr int32_t kLargestSignature = 64;

// A whole number within [low, high], the whole text; false otherwise.
bool readWhole(const std::string& text, long low, long high, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return *end == '\0' && value >= low && value <= high && !std::isspace(static_cast<unsigned char>(text[0]));
}

// A finite beat position, not negative, the whole text.
bool readBeat(const std::string& text, double& beat) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  beat = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(beat) && beat >= 0.0;
}

}  // namespace

TimeSignature parseTimeSignature(const std::string& text) {
  const size_t slash = text.find('/');
  long numerator = 0, denominator = 0;
  if (slash == std::string::npos || !readWhole(text.substr(0, slash), 1, kLargestSignature, numerator) ||
      !readWhole(text.substr(slash + 1), 1, kLargestSignature, denominator) || (denominator & (denominator - 1)) != 0)
    throw BadInput("malformed time signature \"" + text + "\": expected N/D such as 4/4 or 7/8 (D a power of two)");
  return {static_cast<int32_t>(numerator), static_cast<int32_t>(denominator)};
}

TimedMidi parseNote(const std::string& text) {
  const std::string usage = "malformed --note \"" + text + "\": expected BEAT:on|off[:KEY], such as 2.5:on:60";
  const size_t first = text.find(':');
  if (first == std::string::npos) throw BadInput(usage);
  const size_t second = text.find(':', first + 1);
  const std::string state =
      text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  TimedMidi note;
  long key = kDefaultKey;
  if (!readBeat(text.substr(0, first), note.beat) || (state != "on" && state != "off") ||
      (second != std::string::npos && !readWhole(text.substr(second + 1), 0, 127, key)))
    throw BadInput(usage);
  note.message.status = state == "on" ? kNoteOn : kNoteOff;
  note.message.data1 = static_cast<uint8_t>(key);
  note.message.data2 = state == "on" ? kDefaultVelocity : 0;
  return note;
}

Assignment parseAssignment(const std::string& text, const char* option) {
  const size_t equals = text.find('=');
  if (equals == std::string::npos || equals == 0)
    throw BadInput(std::string("malformed ") + option + " \"" + text + "\": expected ID=VALUE");
  return {text.substr(0, equals), text.substr(equals + 1)};
}

TimedAssignment parseTimedAssignment(const std::string& text) {
  const auto malformed = [&text] {
    return BadInput("malformed --automate \"" + text +
                    "\": expected ID=VALUE@BEAT or ID=VALUE@BEAT..VALUE@BEAT, such as mix=0.5@4 or mix=0@4..1@8");
  };
  const size_t firstAt = text.find('@');
  const size_t dots = firstAt == std::string::npos ? std::string::npos : text.find("..", firstAt);
  const std::string step = dots == std::string::npos ? text : text.substr(0, dots);
  const size_t at = step.rfind('@');
  TimedAssignment timed;
  if (at == std::string::npos || !readBeat(step.substr(at + 1), timed.beat)) throw malformed();
  timed.assignment = parseAssignment(step.substr(0, at), "--automate");
  if (dots == std::string::npos) return timed;
  const std::string end = text.substr(dots + 2);
  const size_t endAt = end.rfind('@');
  if (endAt == std::string::npos || endAt == 0 || !readBeat(end.substr(endAt + 1), timed.endBeat)) throw malformed();
  timed.ramp = true;
  timed.endValue = end.substr(0, endAt);
  if (timed.endBeat <= timed.beat)
    throw BadInput("the ramp --automate \"" + text + "\" must end at a later beat than it starts");
  return timed;
}

}  // namespace fz::tool
