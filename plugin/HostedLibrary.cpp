#include "plugin/HostedLibrary.h"

void HostedLibrary::read(LibraryLoad& load) noexcept {
  const PresetLibrary* library = work.scannedLibrary();
  const auto banks = library != nullptr ? static_cast<int32_t>(library->banks.size()) : 0;
  // Nothing may leave the host's worker: a read that fails (out of memory) reads nothing.
  try {
    load.read =
        load.bank >= 0 && load.bank < banks &&
        readLibraryProgram({&library->banks[static_cast<size_t>(load.bank)], load.program}, work.table(), *buffer);
  } catch (...) {
    load.read = false;
  }
}

bool HostedLibrary::takeLoad(LibraryLoad& load) noexcept {
  const std::optional<LoadRequest> request = work.takeSelection();
  if (!request) return false;
  const PresetLibrary& library = *work.scannedLibrary();
  load = LibraryLoad{static_cast<int32_t>(request->bank - library.banks.data()), request->program, false};
  return true;
}

void HostedLibrary::applyRead() noexcept { work.applyProgram(*buffer); }
