#pragma once
// One pass of the library worker, with the state the worker keeps from pass to pass: the
// selection that counts as applied, the generator state of the randomizers, the Loaded counter
// and the step last mirrored.

#include <cstdint>
#include <memory>

#include "library/PresetLibrary.h"
#include "library/ProgramParser.h"

struct WorkerLinks;

class WorkerPass {
 public:
  WorkerPass(WorkerLinks& links, const PresetLibrary& library, uint32_t randomSeed);

  // Selection and load, triggers, then the Step and Active mirror.
  void run();

 private:
  void applySelectionAndTriggers();
  // Reads the bank file again and applies program number (limited to the bank's programs);
  // nothing is applied when any step fails.
  void load(const Bank& bank, int32_t program);
  void serveTriggers();
  void mirrorStep();
  bool triggerOn(int32_t index) const;
  void setName(const std::string& name);

  WorkerLinks& links;
  const PresetLibrary& library;
  uint32_t workerRandom;
  std::unique_ptr<ProgramValues> valueBuffer = std::make_unique<ProgramValues>();
  bool firstPass = true;
  const Bank* appliedBank = nullptr;
  int32_t appliedProgram = -1;
  float loadedCounter = 0.0f;
  int32_t lastStep = -2;  // never a step, so the first pass always writes Step
};
