#pragma once
// The wait for Frizzet's library worker (tools/vsthost/FrizzetWorker.h), for any host that sets
// and reads values and texts by index as the VST 2 and VST 3 test hosts do.

#include <chrono>
#include <thread>

#include "params/ParameterLayout.h"

namespace fz::vsthost {

// Until the Bank text no longer reads "scanning..." and the worker has made two passes since,
// seen through the Active status value, which the worker puts right in every pass: the wait writes
// a value the worker never writes and watches it change. False on time-out.
template <typename Host>
bool waitForWorkerPasses(Host& plugin, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  constexpr float kNotAStatus = 0.5f;  // Active is only ever 0 or 1
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const auto waitUntil = [deadline](auto done) {
    while (!done()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  };
  if (!waitUntil([&] { return plugin.parameterDisplay(param::bank) != "scanning..."; })) return false;
  for (int pass = 0; pass < 2; ++pass) {
    plugin.setParameter(param::active, kNotAStatus);
    if (!waitUntil([&] { return plugin.getParameter(param::active) != kNotAStatus; })) return false;
  }
  return true;
}

}  // namespace fz::vsthost
