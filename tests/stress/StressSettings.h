#pragma once
// The seed, the time and the number of rounds of a stress run: fixed by the environment for a
// reproduction or a long run by hand, otherwise a new seed and a few seconds.
//
//   FZ_STRESS_SEED=N     the first round's seed (round k runs with N + k)
//   FZ_STRESS_SECONDS=S  the time each stress run may take (default 4)
//   FZ_STRESS_ROUNDS=R   at most R rounds (default: as many as the time allows)
//   FZ_STRESS_TRACE=1    prints every block with what the host did before it

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace fz::stress {

struct Settings {
  uint32_t seed = 0;
  double seconds = 4.0;
  int64_t rounds = INT64_MAX;
};

// The variable's text, or null when it is not set or empty.
inline const char* setting(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? text : nullptr;
}

inline Settings settingsFromEnvironment() {
  Settings settings;
  if (const char* text = setting("FZ_STRESS_SEED")) {
    settings.seed = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  } else {
    settings.seed = std::random_device{}();
  }
  // Read in "C" notation: the stress binary runs with a decimal comma locale.
  if (const char* text = setting("FZ_STRESS_SECONDS"))
    std::from_chars(text, text + std::strlen(text), settings.seconds);
  if (const char* text = setting("FZ_STRESS_ROUNDS")) settings.rounds = std::strtoll(text, nullptr, 10);
  return settings;
}

inline std::string reproduction(uint32_t seed) {
  return "FZ_STRESS_SEED=" + std::to_string(seed) + " FZ_STRESS_ROUNDS=1";
}

// The random choices of one round.
class Dice {
 public:
  explicit Dice(uint32_t seed) : engine(seed) {}
  // Whole number in lo..hi, both included.
  int32_t range(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(engine); }
  double unit() { return std::uniform_real_distribution<double>(0.0, 1.0)(engine); }
  double between(double lo, double hi) { return lo + (hi - lo) * unit(); }
  bool chance(double p) { return unit() < p; }
  template <typename Container>
  auto pick(const Container& items) {
    return items[static_cast<size_t>(range(0, static_cast<int32_t>(std::size(items)) - 1))];
  }

 private:
  std::mt19937 engine;
};

// When a run must stop.
class Deadline {
 public:
  explicit Deadline(double seconds)
      : end(std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds))),
        start(std::chrono::steady_clock::now()) {}
  bool passed() const { return std::chrono::steady_clock::now() >= end; }
  double elapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

 private:
  std::chrono::steady_clock::time_point end;
  std::chrono::steady_clock::time_point start;
};

}  // namespace fz::stress
