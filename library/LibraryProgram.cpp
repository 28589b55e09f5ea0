#include "library/LibraryProgram.h"

#include <algorithm>
#include <vector>

#include "library/BankFile.h"

namespace fz {

bool readLibraryProgram(const LoadRequest& request, const ParameterTable& table, LoadedProgram& program,
                        const StopSignal* stop) {
  if (request.bank == nullptr) return false;
  std::string text;
  if (!readBankFile(request.bank->path, text, stop)) return false;
  const std::vector<ProgramSpan> spans = splitBank(text);
  if (spans.empty()) return false;
  const int32_t count = static_cast<int32_t>(spans.size());
  const ProgramSpan& span = spans[static_cast<size_t>(std::clamp(request.program, 1, count) - 1)];

  for (int32_t k = 0; k < kParameterCount; ++k) {
    program.values[static_cast<size_t>(k)] = table.descriptor(k).defaultValue;
  }
  if (!parseProgram(text, span, program.values)) return false;
  program.name = span.name.empty() ? request.bank->name : span.name;
  return true;
}

}  // namespace fz
