#pragma once
// The stress host: drives one or more instances of the built plug-in through the ABI with the
// same random host behaviour (parameters set by value and by text, notes, trigger modes,
// transport jumps and tempo changes, missing time information, program switches, chunk
// restores, triggers, sample rate and block size changes, suspend and resume) and checks every
// block: finite output below the bound, nothing written outside the block, inputs that are no
// output left alone, and no allocation on the audio thread after the first block of a rate.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "params/ParameterTable.h"
#include "tests/stress/Findings.h"
#include "tests/stress/StressSettings.h"
#include "tests/support/BufferLayouts.h"
#include "tools/vsthost/VstHost.h"

namespace fz::stress {

struct Counts {
  int64_t rounds = 0;
  int64_t blocks = 0;  // processReplacing calls with at least one frame
  int64_t frames = 0;
  int64_t parameterSets = 0;  // setParameter and effString2Parameter calls
  int64_t events = 0;         // events in the lists sent with effProcessEvents
  int64_t chunks = 0;
  int64_t programs = 0;
  int64_t triggers = 0;
  int64_t rates = 0;
  std::string text() const;
};

// One instance as the stress host sees it.
struct Instance {
  std::unique_ptr<vsthost::LoadedPlugin> plugin;
  fz::testing::BlockBuffers buffers;
  float rateSent = 0.0f;        // the last rate sent with effSetSampleRate
  bool mayAllocate = true;      // the next block is the first of a new rate
  bool processedOnce = false;   // the first block may allocate whatever came before it
  bool workerMayWrite = false;  // a trigger or program change the worker may still act on
};

// What a round may do besides the common host behaviour.
struct RoundOptions {
  // Fire the triggers the library worker carries out, and set the parameters it writes.
  bool triggers = true;
  bool rareRates = true;              // 384 kHz, odd rates and one far above
  bool ignoredRates = true;           // rates no plug-in can run at (0, negative, not finite)
  bool repeatedAnnouncements = true;  // see repeatAnnouncements, for every instance
};

class StressHost {
 public:
  StressHost(uint32_t seed, const ParameterTable& table, Counts& counts, Findings& findings);

  // Loads one more instance, started at the round's first rate; false when it cannot be loaded.
  bool addInstance();
  Instance& instance(size_t k) { return *instances[k]; }

  // The host behaviour between two blocks, the same for every instance.
  void betweenBlocks(const RoundOptions& options);
  // Announcements a host may repeat before any block, made to instance k alone: a block size
  // (any value), the sample rate it already set, or a rate no plug-in can run at. None of them
  // may change what comes out. Returns what was done, empty when nothing.
  std::string repeatAnnouncements(size_t k);
  // One block of the given size and layout for instance k, with the checks of every block.
  void processBlock(size_t k, fz::testing::Layout layout, int32_t frames, const float* left, const float* right);

  Dice dice;
  uint32_t seed;
  int64_t blockNumber = 0;
  std::string lastActions;  // what happened before the current block, for the findings

  // A finding in the current block.
  void noteFinding(const std::string& kind, const std::string& detail) {
    findings.note(kind, seed, blockNumber, detail);
  }

 private:
  void note(const std::string& kind, const std::string& detail) { noteFinding(kind, detail); }
  void setSampleRate(Instance& instance, double rate);
  // A parameter index; without triggers none the library worker acts on or writes.
  int32_t anyParameter();
  void setParameters();
  void setParametersFromText();
  void sendEvents();
  void setTriggerMode();
  void moveTransport();
  void switchProgram();
  void restoreChunk();
  void fireTrigger();
  void changeRate(const RoundOptions& options);
  void suspendAndResume();
  void readTexts();
  void settleWorker();
  void checkText(const std::string& text, size_t limit, const std::string& what);

  RoundOptions roundOptions;
  bool tracing;  // FZ_STRESS_TRACE set: every block is printed
  const ParameterTable& table;
  Counts& counts;
  Findings& findings;
  std::vector<std::unique_ptr<Instance>> instances;
  std::vector<std::vector<uint8_t>> savedChunks;
};

// The signal of one block: sines and a little noise, now and then silence or a hot signal;
// mono gives both channels the same samples.
void makeSignal(Dice& dice, int32_t frames, bool mono, std::vector<float>& left, std::vector<float>& right);

}  // namespace fz::stress
