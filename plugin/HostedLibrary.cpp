#include "plugin/HostedLibrary.h"

namespace fz {

void HostedLibrary::run(drel::BackgroundJob& job) noexcept {
  const PresetLibrary* library = work.scannedLibrary();
  const auto banks = library != nullptr ? static_cast<int32_t>(library->banks.size()) : 0;
  const int32_t bank = job.subject[0];
  // Nothing may leave the host's worker: a read that fails (out of memory) reads nothing.
  try {
    job.done = bank >= 0 && bank < banks &&
               readLibraryProgram({&library->banks[static_cast<size_t>(bank)], job.subject[1]}, work.table(), *buffer);
  } catch (...) {
    job.done = false;
  }
}

bool HostedLibrary::takeJob(drel::BackgroundJob& job) noexcept {
  const std::optional<LoadRequest> request = work.takeSelection();
  if (!request) return false;
  const PresetLibrary& library = *work.scannedLibrary();
  job = drel::BackgroundJob{{static_cast<int32_t>(request->bank - library.banks.data()), request->program}, false};
  return true;
}

}  // namespace fz
