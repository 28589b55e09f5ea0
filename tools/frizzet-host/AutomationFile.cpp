#include "tools/frizzet-host/AutomationFile.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "tools/frizzet-host/BoundedFile.h"
#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

constexpr size_t kMostAutomationFileBytes = size_t{16} << 20;

const nlohmann::json& member(const nlohmann::json& object, const char* key, const std::string& where) {
  if (!object.is_object() || !object.contains(key)) throw BadInput(where + " has no \"" + key + "\"");
  return object[key];
}

std::string text(const nlohmann::json& value, const std::string& where) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) return value.dump();
  throw BadInput(where + " must be a text or a number");
}

}  // namespace

std::vector<TimedAssignment> readAutomationFile(const std::string& path, double tempo, double startBeat) {
  const std::vector<uint8_t> bytes = readBoundedFile(path, kMostAutomationFileBytes, "automation file");
  const nlohmann::json file = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (file.is_discarded()) throw BadInput("the automation file " + path + " is not JSON");
  const nlohmann::json& lanes = member(file, "lanes", path);
  if (!lanes.is_array()) throw BadInput(path + ": \"lanes\" must be a list");

  std::vector<TimedAssignment> automation;
  for (size_t l = 0; l < lanes.size(); ++l) {
    const std::string where = path + ": lane " + std::to_string(l + 1);
    const nlohmann::json& lane = lanes[l];
    const std::string parameter = text(member(lane, "parameter", where), where + " \"parameter\"");
    const std::string time = lane.value("time", std::string("beats"));
    const std::string shape = lane.value("shape", std::string("linear"));
    if (time != "beats" && time != "seconds") throw BadInput(where + ": \"time\" must be \"beats\" or \"seconds\"");
    if (shape != "linear" && shape != "step") throw BadInput(where + ": \"shape\" must be \"linear\" or \"step\"");
    const nlohmann::json& keyframes = member(lane, "keyframes", where);
    if (!keyframes.is_array() || keyframes.empty())
      throw BadInput(where + ": \"keyframes\" must be a list of keyframes");

    std::vector<TimedAssignment> points;
    for (size_t k = 0; k < keyframes.size(); ++k) {
      const std::string at = where + " keyframe " + std::to_string(k + 1);
      const nlohmann::json& when = member(keyframes[k], "at", at);
      if (!when.is_number() || !std::isfinite(when.get<double>()) || when.get<double>() < 0.0)
        throw BadInput(at + ": \"at\" must be a number of " + time + " from 0");
      TimedAssignment point;
      point.assignment = {parameter, text(member(keyframes[k], "value", at), at + " \"value\"")};
      point.beat = time == "beats" ? when.get<double>() : startBeat + when.get<double>() * tempo / 60.0;
      if (!points.empty() && point.beat <= points.back().beat)
        throw BadInput(at + " is not later than the keyframe before it");
      points.push_back(point);
    }
    if (shape == "step" || points.size() == 1) {
      automation.insert(automation.end(), points.begin(), points.end());
      continue;
    }
    for (size_t k = 0; k + 1 < points.size(); ++k) {
      TimedAssignment ramp = points[k];
      ramp.ramp = true;
      ramp.endValue = points[k + 1].assignment.value;
      ramp.endBeat = points[k + 1].beat;
      automation.push_back(ramp);
    }
  }
  return automation;
}

}  // namespace fz::tool
