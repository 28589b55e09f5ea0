#pragma once
// Tests look inside the devices and the engine through this one friend, defined by the unit
// tests (tests/unit/Probe.h); nothing in the product defines it.

namespace fz::testing {
struct Probe;
}  // namespace fz::testing
