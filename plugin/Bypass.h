#pragma once
// The host's bypass (LV2's lv2:enabled port, VST 3's bypass parameter) without clicks: the output
// moves between the processed and the dry signal over kBypassFadeSeconds. The plug-in keeps processing while bypassed,
// so it comes back in time with a history of the recent input.

#include <cstdint>

namespace drel {

constexpr double kBypassFadeSeconds = 0.01;

class Bypass {
 public:
  void setSampleRate(double sampleRate);
  // The host's setting for the coming frames: on processes, off passes the input through.
  void setEnabled(bool on) { target = on ? 1.0f : 0.0f; }
  // True while the output is the processed signal alone, so no dry copy is needed.
  bool processedOnly() const { return gain == 1.0f && target == 1.0f; }
  // Mixes frames of the dry signal into the processed output, moving the fade on.
  void mix(float* const outputs[2], const float* const dry[2], int32_t frames);

 private:
  float gain = 1.0f;  // of the processed signal; 1 - gain of the dry one
  float target = 1.0f;
  float step = 1.0f / 441.0f;
};

}  // namespace drel
