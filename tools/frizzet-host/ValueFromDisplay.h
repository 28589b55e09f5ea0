#pragma once
// For plug-ins that do not read value texts themselves (many VST 2 plug-ins answer
// effString2Parameter with 0, and LV2 has no such call), or read them otherwise than they show
// them: the normalized value whose own value text is the one typed, found through the plug-in's
// value display as a user finds it by turning a knob.

#include <cstdint>
#include <optional>
#include <string>

#include "tools/frizzet-host/HostedPlugin.h"

namespace fz::tool {

// A value whose display text (alone, or with the label after a space) equals the text in any
// case; else, when the text starts with a number, the value whose display is nearest to it,
// found by bisection between the first two neighbouring points of a scan whose displays enclose
// it; a number with a unit after it only where the display shows that unit. The parameter's
// value is as before afterwards. Nothing when neither finds a value.
std::optional<float> normalizedForDisplay(HostedPlugin& plugin, int32_t index, const std::string& text);

// For a text the plug-in read itself as the value accepted: the value found through the display
// when its text comes nearer to the one typed (the same unit and a nearer number, or the same
// name) than the text of the accepted value does, as when a plug-in reads "1.05" as its plain
// value but shows a Q. Nothing when the accepted value shows the text as well.
std::optional<float> nearerForDisplay(HostedPlugin& plugin, int32_t index, const std::string& text, float accepted);

}  // namespace fz::tool
