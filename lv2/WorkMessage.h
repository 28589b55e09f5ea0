#pragma once
// What the audio thread and restore hand the host's worker, and what comes back: copied whole
// by the host, so plain data and pointers only.

#include <cstdint>

#include "plugin/HostedLibrary.h"

struct RestoredState;

enum class WorkJob : uint32_t {
  Scan,     // scan the library; no answer (the scanned library is published by itself)
  Load,     // read a library program into the load buffer; answered with its result
  Restore,  // pass a restored state back to the audio thread, which swaps it in
};

struct WorkMessage {
  WorkJob job = WorkJob::Scan;
  uint32_t generation = 0;  // the restores applied when a load was asked for
  LibraryLoad load{};
  RestoredState* state = nullptr;
};
