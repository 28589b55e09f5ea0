#pragma once
// What the audio thread and restore hand the host's worker, and what comes back: copied whole
// by the host, so plain data only. A response answers the request of the same number and no
// other, so a host that delivers one twice, or one that was never asked for, changes nothing.

#include <cstdint>

#include "plugin/BackgroundWork.h"

namespace drel::lv2 {

enum class WorkJob : uint32_t {
  Scan,     // scan the library; no answer (the scanned library is published by itself)
  Load,     // run a job of the plug-in's background work (read a library program); answered with its result
  Restore,  // tell the audio thread that the restored state of this request waits to be swapped in
};

struct WorkMessage {
  WorkJob job = WorkJob::Scan;
  uint32_t request = 0;     // numbers loads and restores, from 1 on, per instance
  uint32_t generation = 0;  // the restores applied when a load was asked for
  drel::BackgroundJob load{};
};

}  // namespace drel::lv2
