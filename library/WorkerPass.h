#pragma once
// One pass of the library worker, with the state the worker keeps from pass to pass: the
// selection that counts as applied, the generator state of the randomizers, the Loaded counter
// and the step last mirrored. A pass is made of stages that a host with threads of its own may
// also run apart: the selection, applying a program read meanwhile, the triggers and the mirror
// never block, read files or allocate, so they may run on the audio thread.

#include <cstdint>
#include <memory>
#include <optional>

#include "library/LibraryProgram.h"
#include "library/PresetLibrary.h"
#include "library/StopSignal.h"

namespace fz {

struct WorkerLinks;

class WorkerPass {
 public:
  WorkerPass(WorkerLinks& links, const PresetLibrary& library, uint32_t randomSeed);

  // Selection, load (the file read without the state write lock, a stop request ending the read),
  // triggers, then the Step and Active mirror.
  void run(const StopSignal* stop = nullptr);

  // The library program to load when the Bank and Program selection changed since the last call;
  // from now on the selection counts as applied. The first call and a call after a restore (which
  // sets skipReload) take the selection as applied without asking for a load.
  std::optional<LoadRequest> takeSelection();
  // Writes a program read with readLibraryProgram into every parameter but Bank, Program, the
  // triggers, the status values, the Mutes and the Dice; names it and advances Loaded.
  void applyProgram(const LoadedProgram& program);
  // Carries out the randomize triggers that are on and sets them back to 0; true when one was.
  bool serveTriggers();
  // Step shows the step being played, Active whether one is.
  void mirrorStep();

 private:
  bool triggerOn(int32_t index) const;
  void setName(const std::string& name);

  WorkerLinks& links;
  const PresetLibrary& library;
  uint32_t workerRandom;
  std::unique_ptr<LoadedProgram> loadBuffer = std::make_unique<LoadedProgram>();
  bool firstPass = true;
  const Bank* appliedBank = nullptr;
  int32_t appliedProgram = -1;
  float loadedCounter = 0.0f;
  int32_t lastStep = -2;  // never a step, so the first pass always writes Step
};

}  // namespace fz
