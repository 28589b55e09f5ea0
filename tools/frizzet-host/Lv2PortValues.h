#pragma once
// What an LV2 plug-in's control ports mean to the tool: the normalized value (0..1) of a port's
// plain value and back, and its value text both ways. A port says only its range, whether it is
// whole, a switch, an enumeration or logarithmic, its scale points and its unit; Frizzet's full
// edition is read through its parameter table instead, so it shows the texts of its VST 2 edition.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fz::tool {

struct ScalePoint {
  float value = 0.0f;
  std::string label;
};

struct ControlPortInfo {
  uint32_t port = 0;  // the port's index
  std::string symbol;
  std::string name;
  bool output = false;
  float minimum = 0.0f;
  float maximum = 1.0f;
  float defaultValue = 0.0f;
  bool integer = false;
  bool toggled = false;
  bool enumeration = false;  // only the values of its scale points
  bool logarithmic = false;
  bool automatable = true;
  std::string unit;  // the unit's symbol, such as "dB"; empty for none
  std::vector<ScalePoint> scalePoints;
};

class Lv2PortValues {
 public:
  virtual ~Lv2PortValues() = default;
  virtual float normalized(int32_t parameter, float plain) const = 0;
  virtual float plain(int32_t parameter, float normalized) const = 0;
  // The value text and the label shown after it; plains holds every control port's value, which
  // some texts depend on.
  virtual std::string display(int32_t parameter, const std::vector<float>& plains) = 0;
  virtual std::string label(int32_t parameter) const = 0;
  // The plain value the text stands for, where the texts are read; nothing otherwise.
  virtual std::optional<float> plainFromText(int32_t parameter, const std::string& text,
                                             const std::vector<float>& plains) = 0;
};

// From the ports' own properties; of the texts only numbers, bare or in the port's unit, are read
// (the tool finds the others through the display).
std::unique_ptr<Lv2PortValues> portPropertyValues(const std::vector<ControlPortInfo>& ports);
// Frizzet's full edition, whose first ports are its parameters at their own index.
std::unique_ptr<Lv2PortValues> frizzetParameterValues(const std::vector<ControlPortInfo>& ports);

}  // namespace fz::tool
