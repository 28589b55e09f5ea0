#pragma once
// The one way the unit tests look inside the devices and the engine (each of them names
// fz::testing::Probe its friend).

#include "engine/Engine.h"
#include "engine/Fade.h"
#include "engine/devices/OutputStage.h"

namespace fz::testing {

struct Probe {
  static FilterChannel& filterLeft(OutputStage& stage) { return stage.filterLeft; }
  static const FilterChannel& filterLeft(const OutputStage& stage) { return stage.filterLeft; }
  static const FilterChannel& filterRight(const OutputStage& stage) { return stage.filterRight; }
  static float level(const Fade& fade) { return fade.level; }

  // The engine's state and steps.
  static void runStepClock(Engine& engine, const float* plain, bool playing, double position) {
    engine.runStepClock(plain, playing, position);
  }
  static void pickRandomDevice(Engine& engine, const float* plain) { engine.pickRandomDevice(plain); }
  static void setFreeTempo(Engine& engine, double tempo) { engine.setFreeTempo(tempo); }
  static double freeRunningPosition(const Engine& engine) { return engine.freeRunningPosition(); }
  template <typename E>
  static auto& slots(E& engine) {
    return engine.slots;
  }
  template <typename E>
  static auto& heldNotes(E& engine) {
    return engine.heldNotes;
  }
  template <typename E>
  static auto& noteOnPending(E& engine) {
    return engine.noteOnPending;
  }
  template <typename E>
  static auto& active(E& engine) {
    return engine.active;
  }
  template <typename E>
  static auto& triggered(E& engine) {
    return engine.triggered;
  }
  template <typename E>
  static auto& randomChoice(E& engine) {
    return engine.randomChoice;
  }
  template <typename E>
  static auto& randomState(E& engine) {
    return engine.randomState;
  }
  template <typename E>
  static auto& sampleRate(E& engine) {
    return engine.sampleRate;
  }
  template <typename E>
  static auto& freeSamples(E& engine) {
    return engine.freeSamples;
  }
  // The engine's Delay, whose lines some tests look at.
  template <typename E>
  static auto& delay(E& engine) {
    return std::get<fz::Delay>(engine.devices);
  }

  // The devices' own state, by the name it has in the device.
  // Delay
  template <typename D>
  static auto& lineLeft(D& device) {
    return device.lineLeft;
  }
  template <typename D>
  static auto& lineRight(D& device) {
    return device.lineRight;
  }
  template <typename D>
  static auto& lineMask(D& device) {
    return device.lineMask;
  }
  template <typename D>
  static auto& writeIndex(D& device) {
    return device.writeIndex;
  }
  template <typename D>
  static auto& smoothedTime(D& device) {
    return device.smoothedTime;
  }
  template <typename D>
  static auto& peak(D& device) {
    return device.peak;
  }
  // Distortion
  template <typename D>
  static auto& dcLeft(D& device) {
    return device.dc[0];
  }
  // Gater
  template <typename D>
  static auto& gateLevel(D& device) {
    return device.gateLevel;
  }
  // Lofi and the Modulator
  template <typename D>
  static auto& phase(D& device) {
    return device.phase;
  }
  template <typename D>
  static auto& envelope(D& device) {
    return device.envelope;
  }
  template <typename D>
  static auto& holdLeft(D& device) {
    return device.holdLeft;
  }
  template <typename D>
  static auto& envelopeLeft(D& device) {
    return device.envelopeLeft;
  }
  template <typename D>
  static auto& envelopeRight(D& device) {
    return device.envelopeRight;
  }
  // Retrigger
  template <typename D>
  static auto& repeatLength(D& device) {
    return device.repeatLength;
  }
  template <typename D>
  static auto& repeatCount(D& device) {
    return device.repeatCount;
  }
  // Reverser
  template <typename D>
  static auto& offset(D& device) {
    return device.offset;
  }
  template <typename D>
  static auto& direction(D& device) {
    return device.direction;
  }
  // Shuffler
  template <typename D>
  static auto& sliceStart(D& device) {
    return device.sliceStart;
  }
  template <typename D>
  static auto& slicePos(D& device) {
    return device.slicePos;
  }
  template <typename D>
  static auto& sliceLength(D& device) {
    return device.sliceLength;
  }
  template <typename D>
  static auto& reversed(D& device) {
    return device.reversed;
  }
  // Stretcher
  template <typename D>
  static auto& grains(D& device) {
    return device.grains;
  }
  template <typename D>
  static auto& spawnCountdown(D& device) {
    return device.spawnCountdown;
  }
  // Tape Stop
  template <typename D>
  static auto& readPos(D& device) {
    return device.readPos;
  }
  template <typename D>
  static auto& speed(D& device) {
    return device.speed;
  }
  template <typename D>
  static auto& tapeState(D& device) {
    return device.tapeState;
  }
};

}  // namespace fz::testing
