#include "tools/frizzet-host/DrumLoop.h"

#include <cmath>

namespace fz::tool {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

DrumLoop::DrumLoop(double tempo, double rate) : sampleRate(rate), beatFrames(rate * 60.0 / tempo) {}

void DrumLoop::generate(float* left, float* right, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    const size_t n = position++;
    noiseState ^= noiseState << 13;
    noiseState ^= noiseState >> 17;
    noiseState ^= noiseState << 5;
    const float noise = static_cast<float>(noiseState >> 8) / 8388608.0f - 1.0f;
    const float highNoise = noise - previousNoise;  // a first difference tilts the noise upwards
    previousNoise = noise;

    const double beatPosition = static_cast<double>(n) / beatFrames;
    const auto beat = static_cast<int64_t>(beatPosition);
    const double sinceBeat = (beatPosition - static_cast<double>(beat)) * beatFrames / sampleRate;
    const double sinceOffbeat = sinceBeat - 0.5 * beatFrames / sampleRate;

    // The phase of a sine falling from 150 Hz towards 50 Hz with a 30 ms time constant.
    const double kickPhase = 2.0 * kPi * (50.0 * sinceBeat + 100.0 * 0.03 * (1.0 - std::exp(-sinceBeat / 0.03)));
    const double kick = 0.55 * std::exp(-sinceBeat / 0.12) * std::sin(kickPhase);
    const double snare = (beat % 2 == 1) ? 0.25 * std::exp(-sinceBeat / 0.05) * noise : 0.0;
    const double hat = sinceOffbeat >= 0.0 ? 0.2 * std::exp(-sinceOffbeat / 0.015) * highNoise : 0.0;

    left[i] = static_cast<float>(kick + snare + 0.7 * hat);
    right[i] = static_cast<float>(kick + snare + hat);
  }
}

}  // namespace fz::tool
