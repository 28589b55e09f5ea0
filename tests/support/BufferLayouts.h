#pragma once
// The ways hosts hand buffers to processReplacing: out of place, in place, crossed, an output that
// is the other channel's input, a single output, missing outputs and missing inputs. A block's
// buffers carry guard samples on both sides, so a write outside the block is seen in every build.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace fz::testing {

enum class Layout {
  OutOfPlace,
  InPlace,
  Crossed,                 // outputs[0] is inputs[1] and outputs[1] is inputs[0]
  LeftOutputIsRightInput,  // outputs[0] is inputs[1]; outputs[1] a buffer of its own
  RightOutputIsLeftInput,  // outputs[1] is inputs[0]; outputs[0] a buffer of its own
  SameInputTwice,          // inputs[0] and inputs[1] are one buffer
  InputsNull,              // both input pointers null
  InputArrayNull,          // the input array itself null
  SingleOutput,            // outputs[0] and outputs[1] are one buffer
  SingleOutputInPlace,     // both outputs are inputs[0]
  RightOutputNull,         // outputs[1] null
  LeftOutputNull,          // outputs[0] null, outputs[1] valid
  OutputArrayNull,         // the output array itself null
};

inline constexpr std::array kAllLayouts = {
    Layout::OutOfPlace,
    Layout::InPlace,
    Layout::Crossed,
    Layout::LeftOutputIsRightInput,
    Layout::RightOutputIsLeftInput,
    Layout::SameInputTwice,
    Layout::InputsNull,
    Layout::InputArrayNull,
    Layout::SingleOutput,
    Layout::SingleOutputInPlace,
    Layout::RightOutputNull,
    Layout::LeftOutputNull,
    Layout::OutputArrayNull,
};

inline const char* layoutName(Layout layout) {
  switch (layout) {
    case Layout::OutOfPlace: return "out of place";
    case Layout::InPlace: return "in place";
    case Layout::Crossed: return "crossed in place";
    case Layout::LeftOutputIsRightInput: return "outputs[0] is inputs[1]";
    case Layout::RightOutputIsLeftInput: return "outputs[1] is inputs[0]";
    case Layout::SameInputTwice: return "one input buffer twice";
    case Layout::InputsNull: return "null inputs";
    case Layout::InputArrayNull: return "null input array";
    case Layout::SingleOutput: return "single output";
    case Layout::SingleOutputInPlace: return "single output in place";
    case Layout::RightOutputNull: return "outputs[1] null";
    case Layout::LeftOutputNull: return "outputs[0] null";
    case Layout::OutputArrayNull: return "null output array";
  }
  return "?";
}

// Layouts whose one written channel carries the effect of a mono signal: the host feeds the
// same signal to both inputs and reads one output.
inline bool isSingleOutput(Layout layout) {
  return layout == Layout::SingleOutput || layout == Layout::SingleOutputInPlace || layout == Layout::RightOutputNull ||
         layout == Layout::LeftOutputNull;
}

// Layouts in which both inputs read the same signal whatever the host's two channels hold.
inline bool readsOneInput(Layout layout) {
  return layout == Layout::SameInputTwice || layout == Layout::SingleOutputInPlace;
}

inline bool readsSilence(Layout layout) { return layout == Layout::InputsNull || layout == Layout::InputArrayNull; }

class BlockBuffers {
 public:
  static constexpr size_t kGuard = 16;
  static constexpr float kGuardValue = 12345.0f;

  // Lays out one block: the four buffers get the signal (inputs) or a marker value (outputs),
  // and the pointer arrays are set for the layout.
  void arrange(Layout layout, int32_t frames, const float* left, const float* right) {
    currentLayout = layout;
    count = static_cast<size_t>(std::max(frames, 0));
    for (auto& buffer : storage) buffer.assign(count + 2 * kGuard, kGuardValue);
    std::copy(left, left + count, channel(0));
    std::copy(right, right + count, channel(1));
    std::fill_n(channel(2), count, -1.0f);  // what a host leaves in an output buffer
    std::fill_n(channel(3), count, -1.0f);
    inputsBefore[0].assign(channel(0), channel(0) + count);
    inputsBefore[1].assign(channel(1), channel(1) + count);

    float* in0 = channel(0);
    float* in1 = channel(1);
    float* out0 = channel(2);
    float* out1 = channel(3);
    inputArray = {in0, in1};
    outputArray = {out0, out1};
    switch (layout) {
      case Layout::OutOfPlace: break;
      case Layout::InPlace: outputArray = {in0, in1}; break;
      case Layout::Crossed: outputArray = {in1, in0}; break;
      case Layout::LeftOutputIsRightInput: outputArray = {in1, out1}; break;
      case Layout::RightOutputIsLeftInput: outputArray = {out0, in0}; break;
      case Layout::SameInputTwice: inputArray = {in0, in0}; break;
      case Layout::InputsNull: inputArray = {nullptr, nullptr}; break;
      case Layout::InputArrayNull: break;
      case Layout::SingleOutput: outputArray = {out0, out0}; break;
      case Layout::SingleOutputInPlace: outputArray = {in0, in0}; break;
      case Layout::RightOutputNull: outputArray = {out0, nullptr}; break;
      case Layout::LeftOutputNull: outputArray = {nullptr, out1}; break;
      case Layout::OutputArrayNull: break;
    }
  }

  float** inputs() { return currentLayout == Layout::InputArrayNull ? nullptr : inputArray.data(); }
  float** outputs() { return currentLayout == Layout::OutputArrayNull ? nullptr : outputArray.data(); }
  Layout layout() const { return currentLayout; }
  size_t frames() const { return count; }

  // The output channels the host reads after the block: left and right, or the single one
  // (as left); null where the layout has no such output.
  const float* leftResult() const {
    if (currentLayout == Layout::OutputArrayNull) return nullptr;
    return currentLayout == Layout::LeftOutputNull ? outputArray[1] : outputArray[0];
  }
  const float* rightResult() const {
    if (currentLayout == Layout::OutputArrayNull || isSingleOutput(currentLayout)) return nullptr;
    return outputArray[1];
  }

  // False when anything was written into the guard samples around a buffer.
  bool guardsIntact() const {
    for (const auto& buffer : storage) {
      for (size_t i = 0; i < kGuard; ++i) {
        if (!same(buffer[i], kGuardValue) || !same(buffer[kGuard + count + i], kGuardValue)) return false;
      }
    }
    return true;
  }

  // False when an input buffer that is no output was changed.
  bool inputsUnchanged() const {
    if (count == 0) return true;  // no samples (and the copies may hold no storage at all)
    for (size_t c = 0; c < 2; ++c) {
      const float* buffer = storage[c].data() + kGuard;
      const bool written =
          currentLayout != Layout::OutputArrayNull && (buffer == outputArray[0] || buffer == outputArray[1]);
      if (written) continue;
      if (std::memcmp(buffer, inputsBefore[c].data(), count * sizeof(float)) != 0) return false;
    }
    return true;
  }

 private:
  static bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  float* channel(size_t k) { return storage[k].data() + kGuard; }

  Layout currentLayout = Layout::OutOfPlace;
  size_t count = 0;
  std::array<std::vector<float>, 4> storage;  // in0, in1, out0, out1
  std::array<std::vector<float>, 2> inputsBefore;
  std::array<float*, 2> inputArray{};
  std::array<float*, 2> outputArray{};
};

}  // namespace fz::testing
