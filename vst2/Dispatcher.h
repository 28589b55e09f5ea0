#pragma once
// The host request dispatcher: every request that is not a parameter read or write or an audio
// block. Answers for opcodes outside the table, and for a record without a plug-in, are 0.

#include <cstddef>
#include <cstdint>

#include "vst2/Vst2.h"

namespace drel {

class Plugin;

namespace vst2 {

// Text limits of the answers, in characters; the host's buffer holds one more for the terminator.
constexpr size_t kProgramNameLimit = 24;
constexpr size_t kParameterTextLimit = 31;
constexpr size_t kEffectNameLimit = 32;
constexpr size_t kVendorTextLimit = 64;

// The dispatcher entry of the effect record.
intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

// Copies source up to its terminator or limit characters, whichever comes first, and terminates.
void copyText(char* destination, const char* source, size_t limit);

// The effCanDo answer for a capability text: 1, 0 or -1.
intptr_t capabilityAnswer(const Plugin& plugin, const char* capability);

}  // namespace vst2
}  // namespace drel
