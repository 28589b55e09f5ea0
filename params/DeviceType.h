#pragma once
// The eleven device kinds. Their names live in the enum's own scope (DeviceType::Delay), so they
// never stand for a number where the same word names a device class (fz::Delay); as whole
// numbers they index the device catalog and the rows and blocks of the parameter layout.

#include <cstdint>

namespace fz {

namespace device_kind {
enum DeviceType : int32_t {
  Randomizer = 0,
  Modulator = 1,
  TapeStop = 2,
  Retrigger = 3,
  Reverser = 4,
  Stretcher = 5,
  Lofi = 6,
  Distortion = 7,
  Gater = 8,
  Delay = 9,
  Shuffler = 10,
};
}  // namespace device_kind
using device_kind::DeviceType;

}  // namespace fz
