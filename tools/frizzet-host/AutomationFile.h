#pragma once
// An automation file: lanes of keyframes for parameters, at beats or seconds, joined by steps or
// linear ramps. In JSON:
//
//   {"lanes": [{"parameter": "mix", "time": "beats", "shape": "linear",
//               "keyframes": [{"at": 4, "value": "0"}, {"at": 8, "value": "1"}]}]}
//
// "time" is "beats" (the host's position, as --automate counts) or "seconds" (from the start of
// the render); "shape" is "linear" (a ramp from each keyframe to the next) or "step" (each value
// from its keyframe on). Values are texts, typed as the plug-in shows them.

#include <string>
#include <vector>

#include "tools/frizzet-host/HostEvents.h"

namespace fz::tool {

// The lanes as --automate texts would give them: steps and ramps at beats. Throws BadInput, with
// the reason, for a file that cannot be read, is no such JSON or whose keyframes are not in
// increasing time.
std::vector<TimedAssignment> readAutomationFile(const std::string& path, double tempo, double startBeat);

}  // namespace fz::tool
