#include "engine/devices/Stretcher.h"

#include <algorithm>
#include <cmath>

#include "engine/devices/Random.h"
#include "math/Exp2.h"
#include "params/DeviceUnits.h"
#include "params/SelectBits.h"

namespace fz {

namespace {

constexpr double kMinimumGrainLength = 32.0;
constexpr float kOutputGain = 0.8f;

// Fade-in and fade-out of a grain at x = age / length, with a smoothstep curve.
float grainWindow(double x, double edge) {
#if defined(__arm__)
  // No double lanes to vectorize into (ARMv7): only the slope that applies is worked out.
  double w = 1.0;
  if (x < edge) {
    w = x / edge;
  } else if (x > 1.0 - edge) {
    w = (1.0 - x) / edge;
  }
#else
  // Both slopes before a choice without a branch, so a loop of windows vectorizes.
  const double w = selectBits(x < edge, x / edge, selectBits(x > 1.0 - edge, (1.0 - x) / edge, 1.0));
#endif
  return static_cast<float>(w * w * (3.0 - 2.0 * w));
}

}  // namespace

void Stretcher::trigger(const DeviceContext& /*context*/) {
  // Restart the source at the trigger point; the next processed sample starts a grain.
  for (Grain& grain : grains) grain.grainActive = false;
  sourcePos = 0.0;
  spawnCountdown = 0.0;
}

Stretcher::Settings Stretcher::settingsFor(const DeviceContext& context) {
  Settings s{};
  s.rate = stretcherSpeed(static_cast<double>(deviceParameter(context, StretcherSlot::Speed)));
  s.grainBase = grainSeconds(static_cast<double>(deviceParameter(context, StretcherSlot::Grain))) * context.sampleRate;
  const float smoothing = deviceParameter(context, StretcherSlot::Smoothing);
  s.windowed = smoothing >= 0.02f;
  s.edge = 0.5 * static_cast<double>(smoothing);
  s.gmOctaves = 6.0 * (static_cast<double>(deviceParameter(context, StretcherSlot::GmDepth)) - 0.5);
  s.envelope = envelopeSteps(deviceParameter(context, StretcherSlot::GmAttack),
                             deviceParameter(context, StretcherSlot::GmRelease), context.sampleRate);
  s.jitter = deviceParameter(context, StretcherSlot::Jitter);
  return s;
}

void Stretcher::process(float* left, float* right, int32_t count, const DeviceContext& context) {
  const HistoryBuffer& history = *context.history;
  const int64_t historyStart = context.historyStart;
  const int64_t elapsed = context.elapsed;
  const Settings& s = settings.get(context, settingsFor);
  const double rate = s.rate;
  const double grainBase = s.grainBase;
  const bool windowed = s.windowed;
  const double edge = s.edge;
  const double gmOctaves = s.gmOctaves;
  const EnvelopeSteps steps = s.envelope;
  const double jitter = s.jitter;
  uint32_t& generator = *context.generator;
  const double firstPos = positionAsDouble(historyStart + elapsed);
  const auto start = positionAsDouble(historyStart);
  const HistoryReader reader(history);

  std::array<Grain, 3> voices = grains;
  double source = sourcePos;
  double countdown = spawnCountdown;
  // The envelope first, from the input before it is overwritten: it carries from sample to sample.
  float envAt[kSubBlock];
  float env = envelope;
  for (int32_t i = 0; i < count; ++i) {
    env = followEnvelope(env, std::fabs((left[i] + right[i]) * 0.5f), steps);
    envAt[i] = env;
  }
  // Then in stretches from one grain start to the next, grain by grain.
  float sumLeft[kSubBlock];
  float sumRight[kSubBlock];
  float readLeft[kSubBlock];
  float readRight[kSubBlock];
  for (int32_t i = 0; i < count;) {
    if (countdown <= 0.0) {
      // Louder input makes longer (or, with GM Depth below the middle, shorter) grains.
      const double gm = math::exp2(gmOctaves * std::min(2.0 * envAt[i], 1.0));
      const double u = unitRandom(generator);
      const double length = std::max(grainBase * gm * (1.0 + 0.8 * jitter * (2.0 * u - 1.0)), kMinimumGrainLength);
      // With three grains sounding the new one is dropped rather than stealing a voice.
      for (Grain& grain : voices) {
        if (!grain.grainActive) {
          grain = Grain{source, 0.0, length, true};
          break;
        }
      }
      countdown = length * 0.5;
    }
    countdown -= 1.0;
    int32_t n = 1;
    while (i + n < count && !(countdown <= 0.0)) {
      countdown -= 1.0;
      ++n;
    }

    std::fill_n(sumLeft, n, 0.0f);
    std::fill_n(sumRight, n, 0.0f);
    const double realPos = firstPos + i;
    for (Grain& grain : voices) {
      if (!grain.grainActive) continue;
      // The samples it plays: ages are whole numbers, and it ends once its age reaches its length.
      const double age = grain.grainAge;
      int32_t m = 1;
      while (m < n && !(age + m >= grain.grainLength)) ++m;
      // Its reads advance by one sample, as the present does, and lie before it: when the two
      // ends are exactly m - 1 samples apart, so are all of them, and none is held at the present.
      const double base = start + grain.grainStart;
      const double first = base + age;
      const double last = base + (age + (m - 1));
      if (first >= double(kSubBlock) && first <= realPos && last - first == m - 1) {
        reader.readRun(base, age, m, readLeft, readRight);
      } else {
        for (int32_t k = 0; k < m; ++k) {
          const StereoSample sample = reader.read(std::min(base + (age + k), realPos + k));
          readLeft[k] = sample.left;
          readRight[k] = sample.right;
        }
      }
      // age / length rises with the age, so when neither end of the stretch is in a fade, no
      // sample between is, and every weight is exactly 1.
      const double length = grain.grainLength;
      if (!windowed || (!(age / length < edge) && !((age + (m - 1)) / length > 1.0 - edge))) {
        for (int32_t k = 0; k < m; ++k) {
          sumLeft[k] += readLeft[k];
          sumRight[k] += readRight[k];
        }
      } else {
        for (int32_t k = 0; k < m; ++k) {
          const float w = grainWindow((age + k) / length, edge);
          sumLeft[k] += w * readLeft[k];
          sumRight[k] += w * readRight[k];
        }
      }
      grain.grainAge = age + m;
      if (grain.grainAge >= grain.grainLength) grain.grainActive = false;
    }
    for (int32_t k = 0; k < n; ++k) {
      left[i + k] = kOutputGain * sumLeft[k];
      right[i + k] = kOutputGain * sumRight[k];
      source += rate;
    }
    i += n;
  }
  // A non-finite input sample would otherwise stall grain starts for good.
  if (!std::isfinite(env) || !std::isfinite(countdown)) {
    env = 0.0f;
    countdown = 0.0;
    for (Grain& grain : voices) {
      if (!std::isfinite(grain.grainLength)) grain.grainActive = false;
    }
  }
  grains = voices;
  sourcePos = source;
  spawnCountdown = countdown;
  envelope = env;
}

}  // namespace fz
