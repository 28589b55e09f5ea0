#include "vst3/StateStream.h"

#include <algorithm>

namespace drel::vst3 {
namespace {

constexpr int32_t kPiece = 1 << 16;

}  // namespace

bool writeStream(vst3::IBStream& stream, const uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const auto piece = static_cast<int32_t>(std::min<size_t>(size - done, kPiece));
    int32_t written = 0;
    if (stream.write(const_cast<uint8_t*>(bytes + done), piece, &written) != vst3::kResultOk) return false;
    if (written <= 0 || written > piece) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

bool readStream(vst3::IBStream& stream, std::vector<uint8_t>& bytes) {
  bytes.clear();
  for (;;) {
    const size_t at = bytes.size();
    if (at > kLargestState) return false;
    bytes.resize(at + kPiece);
    int32_t read = 0;
    const vst3::tresult result = stream.read(bytes.data() + at, kPiece, &read);
    if (read < 0 || read > kPiece) read = 0;
    bytes.resize(at + static_cast<size_t>(read));
    // A stream ends with a read that gives nothing or fails (some hand out less than asked for
    // before their end); what it held is checked whole by the chunk reader, which refuses a state
    // cut short.
    if (result != vst3::kResultOk || read == 0) return bytes.size() <= kLargestState;
  }
}

}  // namespace drel::vst3
