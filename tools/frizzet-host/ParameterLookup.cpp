#include "tools/frizzet-host/ParameterLookup.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "tools/frizzet-host/HostedPlugin.h"
#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

constexpr size_t kSuggestionCount = 3;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool isIndexText(const std::string& key) {
  return !key.empty() && key.size() < 10 &&
         std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::vector<int32_t> matches(const std::vector<std::string>& texts, const std::string& key, bool anyCase) {
  std::vector<int32_t> found;
  const std::string wanted = anyCase ? lower(key) : key;
  for (size_t i = 0; i < texts.size(); ++i)
    if ((anyCase ? lower(texts[i]) : texts[i]) == wanted) found.push_back(static_cast<int32_t>(i));
  return found;
}

std::string quotedList(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "\"" : ", \"") + item + "\"";
  return text;
}

}  // namespace

size_t editDistance(const std::string& a, const std::string& b) {
  const std::string x = lower(a), y = lower(b);
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

ParameterLookup::ParameterLookup(HostedPlugin& plugin) {
  bool anyId = false;
  for (int32_t i = 0; i < plugin.numParams(); ++i) {
    names.push_back(plugin.parameterName(i));
    ids.push_back(plugin.parameterId(i));
    anyId = anyId || !ids.back().empty();
  }
  if (!anyId) ids.clear();
}

int32_t ParameterLookup::find(const std::string& key) const {
  if (isIndexText(key)) {
    const long index = std::stol(key);
    if (index < static_cast<long>(names.size())) return static_cast<int32_t>(index);
    throw BadInput("parameter index " + key + " is out of range (the plug-in has " + std::to_string(names.size()) +
                   " parameters)");
  }
  // An id as written wins; then a name in any case; then an id in any case.
  for (const auto& [texts, anyCase] : {std::pair{&ids, false}, std::pair{&names, true}, std::pair{&ids, true}}) {
    const std::vector<int32_t> found = matches(*texts, key, anyCase);
    if (found.size() == 1) return found.front();
    if (found.size() > 1) {
      std::string candidates;
      for (int32_t index : found)
        candidates += (candidates.empty() ? "" : ", ") + std::to_string(index) +
                      (ids.empty() ? "" : " (" + ids[static_cast<size_t>(index)] + ")");
      throw BadInput("parameter \"" + key + "\" is ambiguous: give one of the indices " + candidates);
    }
  }

  std::multimap<size_t, std::string> nearest;
  for (const std::vector<std::string>* texts : {&ids, &names})
    for (const std::string& text : *texts)
      if (!text.empty()) nearest.emplace(editDistance(key, text), text);
  std::vector<std::string> suggestions;
  for (const auto& [distance, text] : nearest) {
    if (std::find(suggestions.begin(), suggestions.end(), text) == suggestions.end()) suggestions.push_back(text);
    if (suggestions.size() == kSuggestionCount) break;
  }
  std::string message = "unknown parameter \"" + key + "\"";
  if (!suggestions.empty()) message += "; nearest: " + quotedList(suggestions);
  throw BadInput(message);
}

}  // namespace fz::tool
