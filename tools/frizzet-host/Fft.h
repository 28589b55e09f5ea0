#pragma once
// A radix-2 fast Fourier transform of a fixed power-of-two size, for the picture's spectra.

#include <complex>
#include <cstddef>
#include <vector>

namespace fz::tool {

class Fft {
 public:
  // size must be a power of two, at least 2.
  explicit Fft(size_t size);

  size_t size() const { return length; }

  // Replaces size() values by their discrete Fourier transform (no scaling).
  void transform(std::complex<float>* data) const;

 private:
  size_t length;
  std::vector<std::complex<float>> twiddles;  // e^(-2 pi i k / size) for k below size / 2
  std::vector<size_t> reversed;               // each index with its bits reversed
};

}  // namespace fz::tool
