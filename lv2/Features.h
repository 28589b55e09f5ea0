#pragma once
// The data of a host feature by its URI, or null when the host does not offer it.

#include <lv2/core/lv2.h>

#include <cstring>

namespace drel::lv2 {

inline const void* findFeature(const LV2_Feature* const* features, const char* uri) {
  if (features == nullptr) return nullptr;
  for (const LV2_Feature* const* feature = features; *feature != nullptr; ++feature) {
    if ((*feature)->URI != nullptr && std::strcmp((*feature)->URI, uri) == 0) return (*feature)->data;
  }
  return nullptr;
}

}  // namespace drel::lv2
