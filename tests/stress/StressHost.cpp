#include "tests/stress/StressHost.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "params/ParameterLayout.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ChunkBytes.h"
#include "tests/support/OutputChecks.h"
#include "tests/support/VstEventList.h"
#include "tools/vsthost/FrizzetWorker.h"
#include "vst2/Vst2.h"

namespace vst = drel::vst2;

namespace fz::stress {
namespace {

using fz::testing::Layout;

constexpr double kUsualRates[] = {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
// The highest rate every buffer is sized for, odd rates validators send, and one far above.
constexpr double kRareRates[] = {384000.0, 1234.5678, 1234567.8, 1e7};
constexpr double kIgnoredRates[] = {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
constexpr int32_t kAnnouncedBlockSizes[] = {0, -1, 1, 32, 64, 512, 4096, 10000, 1 << 20};
constexpr size_t kTextLimit = 31;
constexpr size_t kProgramNameLimit = 24;
constexpr float kTextTolerance = 1e-6f;

const std::array<const char*, 17> kRefusedTexts = {"",
                                                   " ",
                                                   "abc",
                                                   "nan",
                                                   "inf",
                                                   "-inf",
                                                   "1e999",
                                                   "-1e999",
                                                   ".",
                                                   "--1",
                                                   "\xc3",
                                                   "\xff\xfe\x01",
                                                   "1,5",
                                                   "Off?",
                                                   "\xef\xbc\x91",  // a full-width digit one
                                                   "e5",
                                                   "+-3"};

// Names a restored chunk may carry: many two-byte characters, control characters, a character
// cut short, bytes that are no UTF-8, an overlong name.
const std::array<std::string, 7> kChunkNames = {
    [] {
      std::string name;
      for (int i = 0; i < 16; ++i) name += "\xc3\xa4";
      return name;
    }(),
    "\x01\x02name\n\t\x1b[31m",
    "ab\xc3",
    "\xff\xfe\xfd",
    std::string(200, 'n'),
    "",
    "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
    "\xe2\x82\xac\xe2\x82\xac",  // eleven euro signs: 33 bytes
};

// Parameters the library worker writes on its own: the triggers and Dice (back to 0), the
// status values, and Bank and Program (a factory program selection).
bool workerWrites(int32_t index) {
  return (index >= param::bank && index <= param::clear) || (index >= param::loaded && index <= param::active) ||
         (index >= diceIndex(0) && index < diceIndex(kDeviceTypeCount));
}

bool isTrigger(int32_t index) {
  return (index >= param::randScene && index <= param::clear) ||
         (index >= diceIndex(0) && index < diceIndex(kDeviceTypeCount));
}

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    }
  }
  return out.size() > 80 ? out.substr(0, 80) + "..." : out;
}

// A number as a host writes it, in "C" notation whatever the process's locale, at times followed by
// text that is no unit (a unit would be read in that unit).
std::string numberText(Dice& dice, double x) {
  char buffer[128];
  const auto format =
      dice.pick(std::array{std::chars_format::general, std::chars_format::fixed, std::chars_format::scientific});
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, format);
  std::string text(buffer, result.ptr);
  if (dice.chance(0.3)) text = " " + text;
  if (dice.chance(0.3)) text += dice.pick(std::array{" units", "x", " #", " apples"});
  return text;
}

std::vector<uint8_t> renamedChunk(const std::vector<uint8_t>& chunk, const std::string& name) {
  const fz::testing::ParsedChunk parsed = fz::testing::parse(chunk);
  fz::testing::Bytes out = fz::testing::header(2, static_cast<uint32_t>(parsed.entries.size()));
  for (const fz::testing::Entry& entry : parsed.entries)
    fz::testing::appendEntry(out, entry.id, entry.plain, entry.normalized);
  fz::testing::appendOwnBlock(out, fz::testing::frizzetBlock(name));
  return out;
}

}  // namespace

std::string Counts::text() const {
  std::ostringstream out;
  out << rounds << " rounds, " << blocks << " blocks (" << frames << " frames), " << parameterSets
      << " parameter sets, " << events << " events, " << chunks << " chunk restores, " << programs
      << " program switches, " << triggers << " triggers, " << rates << " rate changes";
  return out.str();
}

void makeSignal(Dice& dice, int32_t frames, bool mono, std::vector<float>& left, std::vector<float>& right) {
  const size_t count = static_cast<size_t>(std::max(frames, 0));
  left.assign(count, 0.0f);
  right.assign(count, 0.0f);
  const double kind = dice.unit();
  if (kind < 0.1) return;  // silence
  const float level = kind < 0.2 ? 4.0f : kind < 0.25 ? 1e-39f : float(dice.between(0.05, 1.0));
  const double step[2] = {dice.between(0.001, 0.3), dice.between(0.001, 0.3)};
  const double phase = dice.between(0.0, 6.28);
  uint32_t noise = dice.range(1, 1 << 30);
  for (size_t i = 0; i < count; ++i) {
    noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
    const float grain = 0.1f * (float(noise >> 8) / 8388608.0f - 1.0f);
    left[i] = level * (float(std::sin(phase + step[0] * double(i))) + grain);
    right[i] = mono ? left[i] : level * (float(std::sin(phase + step[1] * double(i))) - grain);
  }
}

StressHost::StressHost(uint32_t roundSeed, const ParameterTable& parameterTable, Counts& runCounts,
                       Findings& runFindings)
    : dice(roundSeed),
      seed(roundSeed),
      tracing(setting("FZ_STRESS_TRACE") != nullptr),
      table(parameterTable),
      counts(runCounts),
      findings(runFindings) {}

bool StressHost::addInstance() {
  auto instance = std::make_unique<Instance>();
  std::string error;
  instance->plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  if (!instance->plugin) {
    note("the plug-in does not load", error);
    return false;
  }
  // Every instance of a round starts alike: the round's first rate and factory program.
  Dice start(seed);
  const double rate = start.pick(kUsualRates);
  vsthost::LoadedPlugin& plugin = *instance->plugin;
  plugin.dispatch(vst::effOpen);
  setSampleRate(*instance, rate);
  plugin.setBlockSize(512);
  plugin.resume();
  plugin.setProgram(start.range(0, 11));
  plugin.transport.playing = true;
  instance->mayAllocate = true;
  instances.push_back(std::move(instance));
  return true;
}

// A rate that is not finite or not above 0 is no rate: the plug-in ignores it, and it is no
// reason to allocate.
void StressHost::setSampleRate(Instance& instance, double rate) {
  const auto sent = static_cast<float>(rate);
  instance.plugin->dispatch(vst::effSetSampleRate, 0, 0, nullptr, sent);
  if (!(std::isfinite(sent) && sent > 0.0f)) return;
  if (sent != instance.rateSent) instance.mayAllocate = true;
  instance.rateSent = sent;
  instance.plugin->transport.sampleRate = rate;
}

void StressHost::betweenBlocks(const RoundOptions& options) {
  roundOptions = options;
  lastActions.clear();
  const auto maybe = [&](double p, const char* what, auto action) {
    if (!dice.chance(p)) return;
    lastActions += lastActions.empty() ? what : std::string(", ") + what;
    action();
  };
  maybe(0.5, "parameters", [&] { setParameters(); });
  maybe(0.2, "parameter texts", [&] { setParametersFromText(); });
  maybe(0.3, "events", [&] { sendEvents(); });
  maybe(0.05, "trigger mode", [&] { setTriggerMode(); });
  maybe(0.2, "transport", [&] { moveTransport(); });
  maybe(0.03, "program", [&] { switchProgram(); });
  maybe(0.03, "chunk", [&] { restoreChunk(); });
  if (options.triggers) maybe(0.03, "trigger", [&] { fireTrigger(); });
  if (options.repeatedAnnouncements) {
    for (size_t k = 0; k < instances.size(); ++k) {
      const std::string done = repeatAnnouncements(k);
      if (!done.empty()) lastActions += lastActions.empty() ? done : ", " + done;
    }
  }
  maybe(0.02, "sample rate", [&] { changeRate(options); });
  maybe(0.02, "suspend and resume", [&] { suspendAndResume(); });
  maybe(0.1, "texts", [&] { readTexts(); });
}

std::string StressHost::repeatAnnouncements(size_t k) {
  Instance& instance = *instances[k];
  std::string done;
  const auto add = [&done](const std::string& what) { done += done.empty() ? what : ", " + what; };
  if (dice.chance(0.1)) {
    const int32_t size = dice.pick(kAnnouncedBlockSizes);
    instance.plugin->setBlockSize(size);
    add("effSetBlockSize " + std::to_string(size) + " while resumed");
  }
  if (dice.chance(0.05)) {
    setSampleRate(instance, instance.plugin->transport.sampleRate);
    add("effSetSampleRate with the rate already set, while resumed");
  }
  if (dice.chance(0.03)) {
    const double rate = dice.pick(kIgnoredRates);
    setSampleRate(instance, rate);
    add("effSetSampleRate " + std::to_string(rate));
  }
  return done;
}

void StressHost::processBlock(size_t k, Layout layout, int32_t frames, const float* left, const float* right) {
  Instance& instance = *instances[k];
  instance.buffers.arrange(layout, frames, left, right);
  fz::testing::clear();
  {
    fz::testing::Watching watching;
    instance.plugin->process(instance.buffers.inputs(), instance.buffers.outputs(), frames);
  }
  if (frames < 1) return;
  ++counts.blocks;
  counts.frames += frames;
  ++blockNumber;

  const std::string where = std::string(fz::testing::layoutName(layout)) + ", " + std::to_string(frames) +
                            " frames, after: " + (lastActions.empty() ? "nothing" : lastActions);
  if (tracing) std::printf("block %lld of instance %zu: %s\n", static_cast<long long>(blockNumber), k, where.c_str());
  for (const float* channel : {instance.buffers.leftResult(), instance.buffers.rightResult()}) {
    const int64_t bad = fz::testing::firstBadSample(channel, instance.buffers.frames());
    if (bad >= 0) {
      note("output not finite or not below 50",
           where + "; frame " + std::to_string(bad) + " holds " + std::to_string(channel[bad]));
      break;
    }
  }
  if (!instance.buffers.guardsIntact()) note("a write outside the block's buffers", where);
  if (!instance.buffers.inputsUnchanged()) note("an input buffer that is no output was changed", where);
  const int64_t allocations = fz::testing::allocations() + fz::testing::releases();
  if (allocations != 0 && !instance.mayAllocate && instance.processedOnce) {
    note("allocation on the audio thread", where + "; " + std::to_string(allocations) + " calls");
  }
  instance.mayAllocate = false;
  instance.processedOnce = true;
}

int32_t StressHost::anyParameter() {
  for (;;) {
    const int32_t index = dice.range(0, kParameterCount - 1);
    if (roundOptions.triggers || !workerWrites(index)) return index;
  }
}

void StressHost::setParameters() {
  const int32_t n = dice.range(1, 12);
  for (int32_t p = 0; p < n; ++p) {
    int32_t index = dice.chance(0.9) ? anyParameter()
                                     : dice.pick(std::array{-1, kParameterCount, std::numeric_limits<int32_t>::min(),
                                                            std::numeric_limits<int32_t>::max()});
    const float value = dice.chance(0.8) ? float(dice.unit())
                                         : dice.pick(std::array{-0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN(),
                                                                std::numeric_limits<float>::infinity(), 1e-40f});
    for (auto& instance : instances) {
      instance->plugin->setParameter(index, value);
      if (isTrigger(index) && value > 0.0f) instance->workerMayWrite = true;
      if (index < 0 || index >= kParameterCount) continue;
      const float stored = instance->plugin->getParameter(index);
      if (!(stored >= 0.0f && stored <= 1.0f)) {
        note("a value cell outside 0..1", "parameter " + std::to_string(index) + " holds " + std::to_string(stored));
      }
    }
    ++counts.parameterSets;
  }
}

void StressHost::setParametersFromText() {
  const int32_t n = dice.range(1, 4);
  for (int32_t p = 0; p < n; ++p) {
    const int32_t index = anyParameter();
    const Parameter& parameter = table.descriptor(index);
    std::string text;
    bool expectSet = false;
    float expected = 0.0f;
    if (parameter.kind == ParameterKind::Choice && dice.chance(0.7)) {
      const int32_t k = dice.range(0, static_cast<int32_t>(parameter.choices.size()) - 1);
      text = parameter.choices[static_cast<size_t>(k)];
      expectSet = true;
      expected = parameter.toNormalized(float(k));
    } else if (parameter.kind != ParameterKind::Choice && dice.chance(0.75)) {
      const double span = std::max(1.0, double(parameter.max) - double(parameter.min));
      double x = dice.between(double(parameter.min) - 0.2 * span, double(parameter.max) + 0.2 * span);
      if (dice.chance(0.3)) x = std::round(x);
      text = numberText(dice, x);
      expectSet = true;
      expected = parameter.toNormalized(static_cast<float>(x));
    } else {
      text = dice.chance(0.1) ? std::string(dice.chance(0.5) ? 300 : 5000, dice.chance(0.5) ? '9' : 'x')
                              : std::string(dice.pick(kRefusedTexts));
    }
    // The library worker may move some of these parameters by itself at any time.
    const bool checked = !workerWrites(index);
    if (checked) settleWorker();
    for (auto& instance : instances) {
      vsthost::LoadedPlugin& plugin = *instance->plugin;
      const float before = plugin.getParameter(index);
      const bool answered = plugin.setParameterFromText(index, text);
      const float after = plugin.getParameter(index);
      if (isTrigger(index)) instance->workerMayWrite = true;
      const std::string detail = "parameter " + std::to_string(index) + " (" + parameter.name + "), text \"" +
                                 escaped(text) + "\": answer " + std::to_string(answered) + ", value " +
                                 std::to_string(after);
      if (!(after >= 0.0f && after <= 1.0f)) note("a value cell outside 0..1", detail);
      if (!checked) continue;
      if (expectSet && (!answered || std::fabs(after - expected) > kTextTolerance)) {
        note("effString2Parameter misreads a number or choice", detail + ", expected " + std::to_string(expected));
      } else if (!expectSet && !answered && after != before) {
        note("a refused text changed the value", detail + ", was " + std::to_string(before));
      }
    }
    ++counts.parameterSets;
  }
}

void StressHost::sendEvents() {
  fz::testing::VstEventList list;
  const int32_t n = dice.chance(0.05) ? 1100 : dice.range(1, 8);
  for (int32_t e = 0; e < n; ++e) {
    const int32_t delta = dice.range(-5, 10100);
    const auto channel = static_cast<uint8_t>(dice.range(0, 15));
    const auto note = static_cast<uint8_t>(dice.range(0, 127));
    const double kind = dice.unit();
    if (kind < 0.45) {
      list.addMidi(delta, uint8_t(0x90 | channel), note, uint8_t(dice.range(1, 127)));
    } else if (kind < 0.8) {
      list.addMidi(delta, uint8_t(0x80 | channel), note, 0);
    } else if (kind < 0.88) {
      list.addMidi(delta, uint8_t(0x90 | channel), note, 0);  // a note-on of velocity 0 ends the note
    } else if (kind < 0.94) {
      list.addMidi(delta, dice.pick(std::array<uint8_t, 5>{0xB0, 0xC3, 0xE1, 0xF8, 0xFF}), note, note);
    } else if (kind < 0.97) {
      list.addSysEx(delta);
    } else {
      list.addNull();
    }
  }
  for (auto& instance : instances) instance->plugin->dispatch(vst::effProcessEvents, 0, 0, list.list());
  counts.events += n;
}

void StressHost::setTriggerMode() {
  const float mode = float(dice.range(TriggerHost, TriggerFree)) / 3.0f;
  for (auto& instance : instances) instance->plugin->setParameter(param::trigger, mode);
  ++counts.parameterSets;
}

void StressHost::moveTransport() {
  const double kind = dice.unit();
  const double value = dice.unit();
  for (auto& instance : instances) {
    vsthost::Transport& transport = instance->plugin->transport;
    if (kind < 0.3) {
      transport.ppqPos = value < 0.9 ? value * 2000.0 : value < 0.95 ? -16.0 : 1e9;
    } else if (kind < 0.55) {
      transport.tempo = value < 0.9 ? 30.0 + value * 270.0 : value < 0.93 ? 0.0 : value < 0.96 ? -120.0 : 1e6;
    } else if (kind < 0.7) {
      transport.playing = !transport.playing;
    } else if (kind < 0.8) {
      transport.provideTimeInfo = !transport.provideTimeInfo;
    } else if (kind < 0.9) {
      transport.tempoValid = value < 0.5;
      transport.ppqValid = value < 0.25 || value > 0.75;
    } else if (kind < 0.97) {
      transport.timeSigNumerator = value < 0.5 ? 7 : value < 0.8 ? 3 : 0;
      transport.timeSigDenominator = value < 0.5 ? 8 : value < 0.8 ? 4 : 0;
      transport.samplePos = value * 1e7;
    } else {
      // A host whose position or tempo went bad.
      transport.ppqPos = value < 0.5 ? std::numeric_limits<double>::quiet_NaN() : transport.ppqPos;
      transport.tempo = value >= 0.5 ? std::numeric_limits<double>::infinity() : transport.tempo;
    }
  }
}

void StressHost::switchProgram() {
  const int32_t program = dice.range(-1, 12);
  for (auto& instance : instances) {
    instance->plugin->setProgram(program);
    instance->workerMayWrite = true;
    checkText(instance->plugin->programName(), kProgramNameLimit, "effGetProgramName");
  }
  ++counts.programs;
}

void StressHost::restoreChunk() {
  vsthost::LoadedPlugin& first = *instances.front()->plugin;
  int kind = dice.range(0, 4);
  // A damaged chunk may set a trigger, which the library worker would carry out in its time.
  if (kind == 3 && !roundOptions.triggers) kind = 0;
  const bool preset = kind == 2;
  std::vector<uint8_t> chunk = first.getChunk(preset);
  bool mustAccept = true;
  if (kind == 1) {
    if (savedChunks.size() < 4) savedChunks.push_back(chunk);
    chunk = savedChunks[static_cast<size_t>(dice.range(0, static_cast<int32_t>(savedChunks.size()) - 1))];
  } else if (kind == 3) {
    mustAccept = false;
    const int32_t flips = dice.range(1, 8);
    for (int32_t f = 0; f < flips && !chunk.empty(); ++f) {
      chunk[static_cast<size_t>(dice.range(0, static_cast<int32_t>(chunk.size()) - 1))] ^=
          static_cast<uint8_t>(1 << dice.range(0, 7));
    }
    if (dice.chance(0.3)) chunk.resize(static_cast<size_t>(dice.range(0, static_cast<int32_t>(chunk.size()))));
    if (dice.chance(0.2)) chunk.insert(chunk.end(), static_cast<size_t>(dice.range(1, 64)), 0xA5);
  } else if (kind == 4) {
    chunk = renamedChunk(chunk, dice.pick(kChunkNames));
  }
  for (auto& instance : instances) {
    const bool accepted = instance->plugin->setChunk(chunk, preset);
    if (mustAccept && !accepted) note("a chunk the plug-in wrote was refused", "kind " + std::to_string(kind));
    checkText(instance->plugin->parameterDisplay(param::loaded), kTextLimit, "the Loaded text");
    const int32_t probe = dice.range(0, kParameterCount - 1);
    const float value = instance->plugin->getParameter(probe);
    if (!(value >= 0.0f && value <= 1.0f)) {
      note("a value cell outside 0..1", "after a chunk, parameter " + std::to_string(probe));
    }
  }
  ++counts.chunks;
}

void StressHost::fireTrigger() {
  const int32_t trigger =
      dice.chance(0.5) ? dice.range(param::randScene, param::clear) : diceIndex(dice.range(0, kDeviceTypeCount - 1));
  for (auto& instance : instances) {
    instance->plugin->setParameter(trigger, 1.0f);
    instance->workerMayWrite = true;
  }
  ++counts.triggers;
}

void StressHost::changeRate(const RoundOptions& options) {
  const double kind = dice.unit();
  double rate = dice.pick(kUsualRates);
  if (options.rareRates && kind > 0.85) rate = dice.pick(kRareRates);
  if (options.ignoredRates && kind < 0.15) rate = dice.pick(kIgnoredRates);
  for (auto& instance : instances) setSampleRate(*instance, rate);
  ++counts.rates;
}

void StressHost::suspendAndResume() {
  const int kind = dice.range(0, 3);
  const double rate = dice.pick(kUsualRates);
  const int32_t blockSize = dice.pick(kAnnouncedBlockSizes);
  for (auto& instance : instances) {
    vsthost::LoadedPlugin& plugin = *instance->plugin;
    switch (kind) {
      case 0:
        plugin.suspend();
        plugin.resume();
        break;
      case 1:
        plugin.dispatch(vst::effStopProcess);
        plugin.suspend();
        plugin.resume();
        plugin.dispatch(vst::effStartProcess);
        break;
      case 2:
        plugin.suspend();
        plugin.dispatch(vst::effStopProcess);
        plugin.dispatch(vst::effStartProcess);
        plugin.resume();
        break;
      default:  // the usual way to change the rate: while suspended
        plugin.suspend();
        setSampleRate(*instance, rate);
        plugin.setBlockSize(blockSize);
        plugin.resume();
        ++counts.rates;
        break;
    }
    // Resuming prepares on the host's thread: the next block has nothing left to allocate.
    instance->mayAllocate = false;
  }
}

void StressHost::readTexts() {
  for (auto& instance : instances) {
    vsthost::LoadedPlugin& plugin = *instance->plugin;
    for (const int32_t index : {param::bank, param::program, param::loaded, dice.range(0, kParameterCount - 1),
                                dice.range(0, kParameterCount - 1), dice.range(0, kParameterCount - 1)}) {
      const std::string text = plugin.parameterDisplay(index);
      checkText(text, kTextLimit, "effGetParamDisplay");
      // Library names may hold commas; every other text is made by the plug-in.
      if (!workerWrites(index) && fz::testing::hasDecimalComma(text)) {
        note("a decimal comma in a value text", "parameter " + std::to_string(index) + ": \"" + text + "\"");
      }
    }
    checkText(plugin.programNameIndexed(dice.range(-1, 12)), kProgramNameLimit, "effGetProgramNameIndexed");
  }
}

void StressHost::settleWorker() {
  for (auto& instance : instances) {
    if (!instance->workerMayWrite) continue;
    if (!vsthost::waitForLibraryWorker(*instance->plugin)) note("the library worker stopped making passes", "");
    instance->workerMayWrite = false;
  }
}

void StressHost::checkText(const std::string& text, size_t limit, const std::string& what) {
  const std::string problem = fz::testing::textProblem(text, limit);
  if (!problem.empty()) note("a bad text from " + what, problem + ": \"" + escaped(text) + "\"");
}

}  // namespace fz::stress
