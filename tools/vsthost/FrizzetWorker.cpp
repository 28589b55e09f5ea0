#include "tools/vsthost/FrizzetWorker.h"

#include <thread>

#include "params/ParameterLayout.h"

namespace fz::vsthost {

namespace {

constexpr float kNotAStatus = 0.5f;  // Active is only ever 0 or 1
constexpr auto kPoll = std::chrono::milliseconds(1);

template <typename Condition>
bool waitUntil(std::chrono::steady_clock::time_point deadline, Condition done) {
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

}  // namespace

bool waitForLibraryWorker(LoadedPlugin& plugin, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  if (!waitUntil(deadline, [&] { return plugin.parameterDisplay(param::bank) != "scanning..."; })) return false;
  for (int pass = 0; pass < 2; ++pass) {
    plugin.setParameter(param::active, kNotAStatus);
    if (!waitUntil(deadline, [&] { return plugin.getParameter(param::active) != kNotAStatus; })) return false;
  }
  return true;
}

}  // namespace fz::vsthost
