#include "library/BankText.h"

#include <algorithm>
#include <cstring>

namespace {

struct Entity {
  const char* written;
  char character;
};

constexpr Entity kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

}  // namespace

std::optional<TextRange> findElement(const std::string& text, const std::string& tag, TextRange range) {
  const std::string open = "<" + tag + ">";
  const std::string close = "</" + tag + ">";
  const size_t o = text.find(open, range.begin);
  if (o == std::string::npos || o >= range.end) return std::nullopt;
  const size_t contentBegin = o + open.size();
  const size_t c = text.find(close, contentBegin);
  if (c == std::string::npos || c > range.end) return std::nullopt;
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
