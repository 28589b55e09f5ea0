// Arbitrary texts for effString2Parameter. Input: a little-endian 16-bit number that picks the
// parameter (a few indices beyond both ends included; never a trigger, whose randomization by the
// library worker would change other values while they are checked), then the text, which ends at
// the first zero byte as a host's C string does. Whatever the text, the call must not crash or read past
// it; the value cell must stay a finite number within 0..1, a refused text must leave it as it
// was, and the value text afterwards must be short, valid UTF-8 and free of control characters.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzHost.h"
#include "params/ParameterLayout.h"

using namespace fz;
namespace vst = drel::vst2;

namespace {

bool isTrigger(int32_t index) {
  return (index >= param::randScene && index <= param::clear) ||
         (index >= diceIndex(0) && index < diceIndex(kDeviceTypeCount));
}

// The status values, which the library worker writes on its own.
bool isStatus(int32_t index) { return index >= param::loaded && index <= param::active; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzhost::Host& h = fuzzhost::sharedHost();
  fuzzhost::Reader reader(data, size);
  int32_t index = static_cast<int32_t>(reader.u16() % (fuzzhost::kParameterCount + 8)) - 4;
  if (isTrigger(index)) index = param::swing;
  std::vector<uint8_t> bytes = reader.rest();
  bytes.push_back(0);
  std::vector<char> text(bytes.begin(), bytes.end());

  const bool inTable = index >= 0 && index < fuzzhost::kParameterCount;
  const float before = inTable ? h.effect->getParameter(h.effect, index) : 0.0f;
  const intptr_t answer = h.dispatch(vst::effString2Parameter, index, 0, text.data());
  if (!inTable) {
    if (answer != 0) fuzzhost::fail("a text was taken for a parameter outside the table");
    return 0;
  }
  const float after = h.effect->getParameter(h.effect, index);
  if (!(after >= 0.0f && after <= 1.0f)) fuzzhost::fail("the cell holds " + std::to_string(after));
  if (answer == 0 && after != before && !isStatus(index)) fuzzhost::fail("a refused text changed the value");
  h.display(index);
  return 0;
}
