#pragma once
// The state chunk through a host's IBStream: written whole, read to the stream's end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vst3/Vst3.h"

namespace drel::vst3 {

// No state is larger: a stream that holds more is refused before it is read whole.
constexpr size_t kLargestState = 64u << 20;

// Writes all bytes; false when the stream takes fewer.
bool writeStream(vst3::IBStream& stream, const uint8_t* bytes, size_t size);
// Reads until the stream ends (a read that gives nothing or fails); false when it holds more
// than kLargestState bytes.
bool readStream(vst3::IBStream& stream, std::vector<uint8_t>& bytes);

}  // namespace drel::vst3
