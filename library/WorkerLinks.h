#pragma once
// What the library's work may touch of its plug-in; everything else stays out of its reach.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "library/SharedName.h"
#include "params/ParameterValues.h"

namespace fz {

struct WorkerLinks {
  ParameterValues values;                  // the value cells, written as a host would write them
  const std::atomic<int32_t>& engineStep;  // the step being played, -1 when none
  SharedName& currentName;                 // the name of the current program
  std::atomic<bool>& skipReload;           // set: take the current selection as applied
  std::mutex& stateWriteMutex;             // held while a pass applies a program or randomizes
  // Moves on with every whole state written (a program selected, a chunk restored, a library
  // program applied); changed only while stateWriteMutex is held.
  std::atomic<uint32_t>& stateGeneration;
  std::function<void(const std::string&)> report;  // writes the scan's summary line
};

}  // namespace fz
