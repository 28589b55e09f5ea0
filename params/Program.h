#pragma once
// A program: what selecting it sets, as data that a plug-in adds to its program list.

#include <string>
#include <vector>

namespace drel {

// A named set of plain values, one per parameter from index 0; may be shorter than the table.
struct Program {
  std::string name;
  std::vector<float> values;
};

}  // namespace drel
