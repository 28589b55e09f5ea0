#pragma once
// What a device works out from its parameters before its loop over the samples (rates, levels,
// coefficients and step lengths, from powers, exponentials and logarithms of the math library),
// kept from one sub-block to the next while everything it was worked out from stays the same:
// working it out again would give the very same values.

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/devices/DeviceContext.h"
#include "params/ParameterLayout.h"

namespace fz {

// Settings worked out from the parameters first .. first + count - 1 of the device's block, the
// sample rate, the bar length and the device kind.
template <typename Settings, int32_t first, int32_t count>
class DerivedSettings {
 public:
  // derive(context) when any of those differs, bit for bit, from the last call's.
  template <typename Derive>
  const Settings& get(const DeviceContext& context, Derive derive) {
    if (!sameInputs(context)) {
      std::memcpy(parameters, context.parameters + first, sizeof parameters);
      sampleRate = context.sampleRate;
      samplesPerBar = context.samplesPerBar;
      type = context.type;
      settings = derive(context);
      valid = true;
    }
    return settings;
  }

 private:
  bool sameInputs(const DeviceContext& context) const {
    return valid && type == context.type &&
           std::bit_cast<uint32_t>(sampleRate) == std::bit_cast<uint32_t>(context.sampleRate) &&
           std::bit_cast<uint64_t>(samplesPerBar) == std::bit_cast<uint64_t>(context.samplesPerBar) &&
           sameParameters(context.parameters + first);
  }

  // Bit for bit, in a loop of word compares: on ARMv7 GCC makes memcmp a library call, which
  // costs more than comparing the few words.
  bool sameParameters(const float* current) const {
    uint32_t differ = 0;
    for (int32_t k = 0; k < count; ++k)
      differ |= std::bit_cast<uint32_t>(parameters[k]) ^ std::bit_cast<uint32_t>(current[k]);
    return differ == 0;
  }

  float parameters[count] = {};
  float sampleRate = 0.0f;
  double samplesPerBar = 0.0;
  int32_t type = 0;
  bool valid = false;
  Settings settings{};
};

// Settings worked out from the device's own seven slots (not its mix, pan, volume or filter).
template <typename Settings>
using SlotSettings = DerivedSettings<Settings, block::firstSlot, kDeviceSlotCount>;

}  // namespace fz
