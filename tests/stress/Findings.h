#pragma once
// Failures of a stress run, grouped by kind: how often each was seen and where first, with the
// settings that reproduce it. A run goes on after a finding, so one fault does not hide others.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

#include "tests/stress/StressSettings.h"

namespace fz::stress {

class Findings {
 public:
  void note(const std::string& kind, uint32_t seed, int64_t block, const std::string& detail) {
    Finding& finding = byKind[kind];
    if (finding.count++ == 0) {
      finding.seed = seed;
      finding.block = block;
      finding.detail = detail;
    }
  }
  bool empty() const { return byKind.empty(); }
  bool contains(const std::string& kind) const { return byKind.count(kind) != 0; }

  std::string report() const {
    std::ostringstream out;
    for (const auto& [kind, finding] : byKind) {
      out << kind << ": " << finding.count << " time(s), first in block " << finding.block << " of seed "
          << finding.seed << " (" << finding.detail << "); reproduce with " << reproduction(finding.seed) << "\n";
    }
    return out.str();
  }

 private:
  struct Finding {
    int64_t count = 0;
    uint32_t seed = 0;
    int64_t block = 0;
    std::string detail;
  };
  std::map<std::string, Finding> byKind;
};

}  // namespace fz::stress
