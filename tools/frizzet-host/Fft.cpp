#include "tools/frizzet-host/Fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace fz::tool {

Fft::Fft(size_t size) : length(size), twiddles(size / 2), reversed(size) {
  for (size_t k = 0; k < size / 2; ++k) {
    const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size);
    twiddles[k] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
  }
  size_t bits = 0;
  while ((size_t{1} << bits) < size) ++bits;
  for (size_t i = 0; i < size; ++i) {
    size_t r = 0;
    for (size_t b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
    reversed[i] = r;
  }
}

void Fft::transform(std::complex<float>* data) const {
  for (size_t i = 0; i < length; ++i) {
    if (i < reversed[i]) std::swap(data[i], data[reversed[i]]);
  }
  // Butterflies of growing span; the twiddle of a span is every (length / span)-th one.
  for (size_t span = 2; span <= length; span *= 2) {
    const size_t half = span / 2;
    const size_t stride = length / span;
    for (size_t start = 0; start < length; start += span) {
      for (size_t k = 0; k < half; ++k) {
        const std::complex<float> odd = twiddles[k * stride] * data[start + k + half];
        data[start + k + half] = data[start + k] - odd;
        data[start + k] += odd;
      }
    }
  }
}

}  // namespace fz::tool
