// Arbitrary bytes as a state chunk for Frizzet. Whatever the bytes, setChunk must not crash or
// leak; an accepted chunk must leave every value cell a finite number within 0..1, and the chunk
// the plug-in then writes must be accepted in its turn.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "plugin/Frizzet.h"

using namespace fz;

namespace {

// One plug-in for the whole run: construction starts the library worker, which keeps running
// beside the fuzzer as it would beside a host.
Frizzet& plugin() {
  static Frizzet instance;
  return instance;
}

void requireValidCells(const Frizzet& frizzet) {
  for (int32_t i = 0; i < frizzet.parameters.count(); ++i) {
    const float value = frizzet.parameters.normalized(i);
    if (!(std::isfinite(value) && value >= 0.0f && value <= 1.0f)) {
      std::fprintf(stderr, "cell %d holds %g after an accepted chunk\n", i, static_cast<double>(value));
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Frizzet& frizzet = plugin();
  if (!frizzet.setChunk(data, size)) return 0;
  requireValidCells(frizzet);
  const drel::ChunkView written = frizzet.getChunk();
  const std::vector<uint8_t> rewritten(written.data, written.data + written.size);
  if (!frizzet.setChunk(rewritten.data(), rewritten.size())) {
    std::fprintf(stderr, "the plug-in refused the chunk it wrote itself\n");
    std::abort();
  }
  requireValidCells(frizzet);
  return 0;
}
