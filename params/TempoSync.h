#pragma once
// The device slots that hold a tempo-synced time, in one table that the devices' step times and
// the value texts share: a slot's value v is a length of 2^(-offset - slope * v) bars, which the
// device's Timing choice rounds to a power of two (Even), makes a triplet or dotted, or leaves
// free.

#include <cstdint>

struct TempoSlot {
  int32_t device;
  int32_t slot;
  double offset;
};

// The tempo-synced slot of device kind d, or null when slot k holds no time.
const TempoSlot* findTempoSlot(int32_t d, int32_t k);

// The slot of device kind d's Timing choice, or -1 when it has none (its times count as Even).
int32_t timingSlot(int32_t d);

// The exponent's slope of device kind d's times.
double tempoSlope(int32_t d);

// The offset of slot k's range: the table's, else the device kind's own.
double tempoOffset(int32_t d, int32_t k);

// The length in bars for an exponent e and a Timing choice (TimingFree .. TimingDotted).
double syncedBars(double exponent, int32_t timing);
