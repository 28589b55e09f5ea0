#include "tools/frizzet-host/Lv2PortValues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "params/DeviceParameters.h"
#include "params/ParameterTable.h"
#include "params/ValueDisplay.h"
#include "params/ValueFromText.h"
#include "plugin/Plugin.h"

namespace fz::tool {

namespace {

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool sameInAnyCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

class PortPropertyValues final : public Lv2PortValues {
 public:
  explicit PortPropertyValues(const std::vector<ControlPortInfo>& controlPorts) : ports(controlPorts) {}

  float normalized(int32_t parameter, float plain) const override {
    const ControlPortInfo& port = at(parameter);
    if (!(port.maximum > port.minimum)) return 0.0f;
    const float clamped = std::clamp(plain, port.minimum, port.maximum);
    if (port.logarithmic && port.minimum > 0.0f)
      return static_cast<float>(std::log(clamped / port.minimum) / std::log(port.maximum / port.minimum));
    return (clamped - port.minimum) / (port.maximum - port.minimum);
  }

  float plain(int32_t parameter, float normalized) const override {
    const ControlPortInfo& port = at(parameter);
    const float n = std::clamp(normalized, 0.0f, 1.0f);
    if (port.toggled) return n >= 0.5f ? port.maximum : port.minimum;
    float value = port.logarithmic && port.minimum > 0.0f
                      ? static_cast<float>(port.minimum * std::pow(port.maximum / port.minimum, n))
                      : port.minimum + n * (port.maximum - port.minimum);
    if (port.integer) value = std::round(value);
    return std::clamp(value, port.minimum, port.maximum);
  }

  std::string display(int32_t parameter, const std::vector<float>& plains) override {
    const ControlPortInfo& port = at(parameter);
    const float value = plains[static_cast<size_t>(parameter)];
    for (const ScalePoint& point : port.scalePoints)
      if (point.value == value) return point.label;
    if (port.toggled) return value > port.minimum ? "On" : "Off";
    char text[64];
    std::snprintf(text, sizeof text, port.integer ? "%.0f" : "%.4g", static_cast<double>(value));
    return text;
  }

  std::string label(int32_t parameter) const override { return at(parameter).unit; }

  // A bare number, or one in the port's unit ("150 %"), is the port's own value, as LV2 hosts set
  // it; the rest is found through the display.
  std::optional<float> plainFromText(int32_t parameter, const std::string& text, const std::vector<float>&) override {
    const ControlPortInfo& port = at(parameter);
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + first, end, value);
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    const std::string rest = trimmed(std::string(stop, end));
    if (!rest.empty() && !sameInAnyCase(rest, port.unit)) return std::nullopt;
    return std::clamp(value, std::min(port.minimum, port.maximum), std::max(port.minimum, port.maximum));
  }

 private:
  const ControlPortInfo& at(int32_t parameter) const { return ports[static_cast<size_t>(parameter)]; }
  std::vector<ControlPortInfo> ports;
};

// The tool does not see the library the plug-in found: its texts are those of an empty one.
class NoLibrary final : public LibraryNames {
 public:
  int32_t bankCount() const override { return 0; }
  const std::string& bankName(int32_t) const override { return none; }
  const std::vector<std::string>& programNames(int32_t) const override { return noPrograms; }

 private:
  std::string none;
  std::vector<std::string> noPrograms;
};

// The ports beyond the parameters (the bypass and the tempo) are read from their properties.
class FrizzetParameterValues final : public Lv2PortValues {
 public:
  explicit FrizzetParameterValues(const std::vector<ControlPortInfo>& ports) : otherPorts(ports) {
    buildParameterTable(table);
  }

  float normalized(int32_t parameter, float plain) const override {
    if (!table.contains(parameter)) return otherPorts.normalized(parameter, plain);
    return table.descriptor(parameter).toNormalized(plain);
  }
  float plain(int32_t parameter, float normalized) const override {
    if (!table.contains(parameter)) return otherPorts.plain(parameter, normalized);
    return table.descriptor(parameter).fromNormalized(normalized);
  }

  // As the VST 2 edition writes it: its own text where it has one, else the generic one, cut to
  // the same buffer.
  std::string display(int32_t parameter, const std::vector<float>& plains) override {
    if (!table.contains(parameter)) return otherPorts.display(parameter, plains);
    mirror(plains);
    const float value = plains[static_cast<size_t>(parameter)];
    const DisplaySources sources{table, &library, {}};
    const std::optional<std::string> own = parameterDisplayText(parameter, value, sources);
    char text[drel::kTextBufferSize] = {};
    drel::writeDisplayText(text, own ? *own : table.descriptor(parameter).formatValue(value));
    return text;
  }

  std::string label(int32_t parameter) const override {
    return table.contains(parameter) ? table.descriptor(parameter).label : otherPorts.label(parameter);
  }

  std::optional<float> plainFromText(int32_t parameter, const std::string& text,
                                     const std::vector<float>& plains) override {
    if (!table.contains(parameter)) return std::nullopt;
    mirror(plains);
    const DisplayOfPlain shown = [this, parameter](float plain) -> std::optional<std::string> {
      const DisplaySources sources{table, &library, {}};
      return parameterDisplayText(parameter, plain, sources);
    };
    return plainValueFromText(table.descriptor(parameter), text, shown);
  }

 private:
  // Some texts depend on other parameters (a device's Timing shows its times as note lengths).
  void mirror(const std::vector<float>& plains) {
    for (int32_t i = 0; i < table.count() && static_cast<size_t>(i) < plains.size(); ++i)
      table.setPlain(i, plains[static_cast<size_t>(i)]);
  }
  ParameterTable table;
  PortPropertyValues otherPorts;
  NoLibrary library;
};

}  // namespace

std::unique_ptr<Lv2PortValues> portPropertyValues(const std::vector<ControlPortInfo>& ports) {
  return std::make_unique<PortPropertyValues>(ports);
}

std::unique_ptr<Lv2PortValues> frizzetParameterValues(const std::vector<ControlPortInfo>& ports) {
  return std::make_unique<FrizzetParameterValues>(ports);
}

}  // namespace fz::tool
