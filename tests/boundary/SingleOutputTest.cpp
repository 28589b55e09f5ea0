// A host with a single output buffer, through the built plug-in: it hears the processed first
// input whether or not it processes in place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/ParameterLayout.h"
#include "tools/vsthost/VstHost.h"

using namespace fz;

namespace {

TEST(SingleOutput, HearsTheProcessedFirstInput) {
  std::string error;
  auto plugin = vsthost::LoadedPlugin::load(FRIZZET_PLUGIN_PATH, &error);
  ASSERT_NE(plugin, nullptr) << error;
  plugin->start(48000.0, 512);
  // Host trigger with the transport stopped: no device plays. Volume 0.25 halves the signal.
  plugin->setParameter(param::trigger, 0.0f);
  plugin->setParameter(param::volume, 0.25f);
  plugin->setParameter(param::mix, 1.0f);
  plugin->setParameter(param::pan, 0.5f);
  plugin->setParameter(param::softClip, 0.0f);
  plugin->transport.playing = false;

  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "separate output");
    std::vector<float> first(512, 0.8f), second(512, -0.4f), out(512, 0.0f);
    float* inputs[] = {first.data(), second.data()};
    float* buffer = inPlace ? first.data() : out.data();
    float* outputs[] = {buffer, buffer};
    plugin->process(inputs, outputs, 512);
    EXPECT_FLOAT_EQ(buffer[0], 0.4f);
    EXPECT_FLOAT_EQ(buffer[511], 0.4f);
  }
}

}  // namespace
