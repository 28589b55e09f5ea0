#include "library/WorkerPass.h"

#include <algorithm>
#include <cmath>

#include "engine/Randomizers.h"
#include "library/SelectBank.h"
#include "library/WorkerLinks.h"

namespace fz {

namespace {

constexpr float kLoadedStep = 0.0137f;
constexpr float kLastStep = 63.0f;
constexpr float kMutateAmount = 0.12f;

}  // namespace

WorkerPass::WorkerPass(WorkerLinks& workerLinks, const PresetLibrary& scanned, uint32_t randomSeed)
    : links(workerLinks), library(scanned), workerRandom(randomSeed) {}

void WorkerPass::run(const StopSignal* stop) {
  // The selection is taken and the program applied under the state write lock, but the file is
  // read and parsed without it, so the host's program selections and restores never wait for a
  // file. A whole state written meanwhile moves the generation on, and the program read for the
  // selection before it is dropped: the later write wins whole.
  std::optional<LoadRequest> request;
  uint32_t generation = 0;
  {
    const std::lock_guard<std::mutex> whole(links.stateWriteMutex);
    request = takeSelection();
    generation = links.stateGeneration.load(std::memory_order_relaxed);
  }
  const bool read = request && readLibraryProgram(*request, links.values.table(), *loadBuffer, stop);
  {
    const std::lock_guard<std::mutex> whole(links.stateWriteMutex);
    if (read && links.stateGeneration.load(std::memory_order_relaxed) == generation) applyProgram(*loadBuffer);
    serveTriggers();
  }
  mirrorStep();
}

std::optional<LoadRequest> WorkerPass::takeSelection() {
  const Bank* bank = selectBank(library, links.values.plain(param::bank));
  const auto program = static_cast<int32_t>(std::lround(links.values.plain(param::program)));

  const Bank* referenceBank = bank;
  int32_t referenceProgram = program;
  if (!firstPass && !links.skipReload.exchange(false, std::memory_order_acq_rel)) {
    referenceBank = appliedBank;
    referenceProgram = appliedProgram;
  }
  appliedBank = bank;
  appliedProgram = program;
  firstPass = false;
  if (bank != nullptr && (bank != referenceBank || program != referenceProgram)) return LoadRequest{bank, program};
  return std::nullopt;
}

void WorkerPass::applyProgram(const LoadedProgram& program) {
  const ParameterTable& table = links.values.table();
  for (int32_t k = 0; k < kParameterCount; ++k) {
    if (!table.descriptor(k).keptOnLoad) links.values.setPlain(k, program.values[static_cast<size_t>(k)]);
  }
  setName(program.name);
  links.stateGeneration.fetch_add(1, std::memory_order_relaxed);
  loadedCounter += kLoadedStep;
  if (loadedCounter > 1.0f) loadedCounter -= 1.0f;
  links.values.setNormalized(param::loaded, loadedCounter);
}

bool WorkerPass::serveTriggers() {
  ParameterValues& values = links.values;
  bool served = false;
  if (triggerOn(param::randScene)) {
    randomScene(values, workerRandom);
    setName(kRandomSceneName);
    served = true;
  }
  if (triggerOn(param::randPattern)) {
    randomPattern(values, workerRandom);
    values.setPlain(param::randPattern, 0.0f);
    served = true;
  }
  if (triggerOn(param::mutate)) {
    randomizeDeviceSettings(values, workerRandom, kMutateAmount);
    mutatePattern(values, workerRandom);
    values.setPlain(param::mutate, 0.0f);
    served = true;
  }
  if (triggerOn(param::clear)) {
    clearPatterns(values);
    values.setPlain(param::clear, 0.0f);
    served = true;
  }
  for (int32_t t = 0; t < kDeviceTypeCount; ++t) {
    if (!triggerOn(diceIndex(t))) continue;
    devicePattern(values, workerRandom, t);
    values.setPlain(diceIndex(t), 0.0f);
    served = true;
  }
  return served;
}

// Step shows the step being played (0 before playback); Active is 1 while the sequencer plays a
// step. Step is written only when the step changes; Active whenever its cell says otherwise.
void WorkerPass::mirrorStep() {
  const int32_t step = links.engineStep.load(std::memory_order_relaxed);
  if (step != lastStep) {
    links.values.setNormalized(param::step, step < 0 ? 0.0f : std::min(static_cast<float>(step) / kLastStep, 1.0f));
    lastStep = step;
  }
  const float active = step >= 0 ? 1.0f : 0.0f;
  if (links.values.normalized(param::active) != active) links.values.setNormalized(param::active, active);
}

bool WorkerPass::triggerOn(int32_t index) const { return links.values.plain(index) >= 0.5f; }

void WorkerPass::setName(const std::string& name) { links.currentName.store(name); }

}  // namespace fz
