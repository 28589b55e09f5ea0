// Arbitrary bytes as a Standard MIDI File for frizzet-host's reader. Whatever the bytes, the
// reader either refuses them with BadInput or gives notes at finite, non-negative beats; it never
// reads outside the bytes (AddressSanitizer), loops without end or throws anything else.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/frizzet-host/MidiFile.h"
#include "tools/frizzet-host/ToolError.h"

using namespace fz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  try {
    for (const tool::TimedMidi& note : tool::parseMidiFile(bytes, "input.mid")) {
      if (!std::isfinite(note.beat) || note.beat < 0.0) {
        std::fprintf(stderr, "a note at beat %g\n", note.beat);
        std::abort();
      }
    }
  } catch (const tool::BadInput&) {
  }
  return 0;
}
