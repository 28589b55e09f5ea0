#pragma once
// Bank and program files of the preset library, written by the tests themselves: small helpers
// that put elements together the way those files nest them.

#include <string>
#include <vector>

namespace fz::testing {

inline std::string element(const std::string& tag, const std::string& content) {
  return "<" + tag + ">" + content + "</" + tag + ">";
}

// A program element's content: its name, then whatever else is given (master section, scenes).
inline std::string programContent(const std::string& name, const std::string& rest) {
  return element("Name", name) + rest;
}

// A scene with a device parameter list, a sequencer and a seed.
inline std::string scene(int index, const std::string& content) {
  return element("Scene" + std::to_string(index), content);
}

// A minimal program whose Volume (MasterVolume) and Modulator Weight mark which one was loaded:
// a scene with a four-beat grid and a Start on the first Modulator step.
// The volume is given as text, so that no locale of the test process changes how it is written.
inline std::string markedProgram(const std::string& name, const std::string& volume) {
  const std::string parameterValues = "0 0 0 0 0 0 0 0 0 0 " + volume;  // ten leading numbers, then Weight
  return programContent(name,
                        element("MasterVolume", volume) +
                            scene(0, element("ParameterValues", parameterValues) +
                                         element("Sequencer", element("NumBeats", "4") + element("Sequence1", "*+-"))));
}

// A bank file with programs Program0 .. Program(n-1), each with the given content.
inline std::string bankText(const std::vector<std::string>& programs) {
  std::string text = "<Bank>";
  for (size_t i = 0; i < programs.size(); ++i) text += element("Program" + std::to_string(i), programs[i]);
  return text + "</Bank>";
}

}  // namespace fz::testing
