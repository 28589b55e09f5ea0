#pragma once
// The randomizers behind the trigger parameters: new device settings, a new step pattern for all
// rows, a mutation of the current settings and pattern, a new pattern for one row, and a random
// scene. They only rewrite parameter values (the engine picks them up at its next block) and
// draw from the generator state they are given, which they advance.

#include <cstdint>

#include "params/ParameterValues.h"

namespace fz {

// The program name a random scene leaves behind.
inline constexpr const char* kRandomSceneName = "Random Scene";

// Amount 1 or more randomizes every effect device's settings; below 1 it mutates them by up to
// that amount. Pan and Volume never change, Filter only when randomizing.
void randomizeDeviceSettings(ParameterValues& values, uint32_t& random, float amount);

// Clears every row and writes a new monophonic pattern drawn by the device Weights.
void randomPattern(ParameterValues& values, uint32_t& random);

// Moves some note starts one step earlier or later.
void mutatePattern(ParameterValues& values, uint32_t& random);

// A new pattern for the row of one device kind (0..10); its settings stay.
void devicePattern(ParameterValues& values, uint32_t& random, int32_t device);

// Turns every Start that follows an Off step (or opens the row) into Hold.
void normalizePatternRow(ParameterValues& values, int32_t device);

// Settings, pattern and a new Seed; the trigger "Rand Scene" is set back to 0. The caller names
// the program kRandomSceneName.
void randomScene(ParameterValues& values, uint32_t& random);

// Every step of every row Off.
void clearPatterns(ParameterValues& values);

}  // namespace fz
