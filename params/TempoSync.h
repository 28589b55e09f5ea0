#pragma once
// The tempo-synced times of the devices, for their step times and their value texts alike: a
// time slot's value v is a length of 2^e bars, e = -offset - slope * v (the slot's offset, the
// device's slope), which the device's Timing choice rounds to a power of two (Even), makes a
// triplet or dotted, or leaves free.

#include <cstdint>

#include "params/ChoiceIndex.h"
#include "params/DeviceDescription.h"

namespace fz {

// The slot of device kind d's Timing choice, or -1 when it has none.
int32_t timingSlot(int32_t d);

// The Timing of a Timing slot's plain value (TimingFree .. TimingDotted).
inline int32_t timingChoice(float plain) { return choiceIndex(plain, TimingFree, TimingDotted); }

// Device kind d's Timing, from plainOfSlot(k), the plain value of its slot k; Even without one.
template <typename PlainOfSlot>
int32_t deviceTiming(int32_t d, PlainOfSlot plainOfSlot) {
  const int32_t slot = timingSlot(d);
  return slot < 0 ? TimingEven : timingChoice(plainOfSlot(slot));
}

// The exponent e of slot k of device kind d at value v, and its inverse.
double tempoExponent(int32_t d, int32_t k, double v);
double tempoValue(int32_t d, int32_t k, double exponent);

// The length in bars for an exponent e and a Timing choice (TimingFree .. TimingDotted).
double syncedBars(double exponent, int32_t timing);

}  // namespace fz
