#pragma once
// The host's bypass (the lv2:enabled port) without clicks: the output moves between the processed
// and the dry signal over kBypassFadeSeconds. The plug-in keeps processing while bypassed, so it
// comes back in time with a history of the recent input.

#include <cstdint>

namespace drel::lv2 {

constexpr double kBypassFadeSeconds = 0.01;

class Bypass {
 public:
  void setSampleRate(double sampleRate);
  // The port's value for the coming block: on (above 0.5, or no port) processes, off passes the
  // input through.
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

}  // namespace drel::lv2
