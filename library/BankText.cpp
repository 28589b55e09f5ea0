#include "library/BankText.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace fz {

namespace {

struct Entity {
  const char* written;
  char character;
};

constexpr Entity kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

// The first occurrence of pattern that starts in [from, before), or npos.
size_t findWithin(const std::string& text, const std::string& pattern, size_t from, size_t before) {
  if (from >= text.size() || from >= before) return std::string::npos;
  const size_t startsLeft = std::min(before, text.size()) - from;
  const size_t length = std::min(text.size() - from, startsLeft + pattern.size() - 1);
  const size_t at = std::string_view(text).substr(from, length).find(pattern);
  return at == std::string_view::npos ? std::string::npos : from + at;
}

}  // namespace

std::optional<TextRange> findElement(const std::string& text, const std::string& tag, TextRange range) {
  const std::string open = "<" + tag + ">";
  const std::string close = "</" + tag + ">";
  // Each search looks only where a match may start (the opening tag before range.end, the closing
  // tag at range.end at the latest), so a program costs searches over its own range only.
  const size_t o = findWithin(text, open, range.begin, range.end);
  if (o == std::string::npos) return std::nullopt;
  const size_t contentBegin = o + open.size();
  const size_t c = findWithin(text, close, contentBegin, std::max(range.end, range.end + 1));
  if (c == std::string::npos) return std::nullopt;
  return TextRange{contentBegin, c};
}

std::string elementText(const std::string& text, const std::string& tag, TextRange range, const char* fallback) {
  const std::optional<TextRange> element = findElement(text, tag, range);
  if (!element) return fallback;
  const size_t end = std::min(element->end, text.size());
  std::string content = text.substr(element->begin, end - element->begin);
  decodeEntities(content);
  return content;
}

void decodeEntities(std::string& text) {
  std::string decoded;
  decoded.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const Entity* found = nullptr;
    if (text[at] == '&') {
      for (const Entity& entity : kEntities) {
        if (text.compare(at, std::strlen(entity.written), entity.written) == 0) {
          found = &entity;
          break;
        }
      }
    }
    if (found != nullptr) {
      decoded += found->character;
      at += std::strlen(found->written);
    } else {
      decoded += text[at++];
    }
  }
  text = std::move(decoded);
}

}  // namespace fz
