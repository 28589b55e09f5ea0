// lv2-presets: every program of Frizzet's preset library as LV2 presets of both plug-ins of
// Frizzet.lv2, in a bundle of their own that hosts find beside it.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/frizzet-host/Commands.h"
#include "tools/frizzet-host/LibraryPresets.h"
#include "tools/frizzet-host/Lv2PresetBundle.h"
#include "tools/frizzet-host/PendingOutput.h"
#include "tools/frizzet-host/ToolError.h"

namespace fz::tool {

namespace {

// The bundle's folder, made when it is not there; throws BadInput when it cannot be.
void makeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
    throw BadInput("cannot make the folder " + path + ": " + std::strerror(errno));
}

void writeAll(PendingOutput& out, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(out.descriptor(), text.data() + done, text.size() - done);
    if (written <= 0) throw Failure("cannot write " + out.path());
    done += static_cast<size_t>(written);
  }
}

}  // namespace

int runLv2Presets(const Lv2PresetsOptions& options) {
  useLibraryFolder(options.library);
  struct stat status {};
  if (stat(options.outPath.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
    throw BadInput(options.outPath + " is not a folder");

  const LibraryPresets library = readLibraryPresets(
      [](const std::string& message) { std::fprintf(stderr, "frizzet-host: %s\n", message.c_str()); });
  if (library.presets.empty()) throw BadInput("no program of the library in " + library.root + " can be read");
  const Lv2PresetFiles files = lv2PresetFiles(library);
  // The folder and its files only once the library was read: a library that cannot be leaves nothing.
  makeFolder(options.outPath);
  PendingOutput manifest(options.outPath + "/manifest.ttl");
  PendingOutput presets(options.outPath + "/" + kLibraryPresetsFile);
  writeAll(manifest, files.manifest);
  writeAll(presets, files.presets);
  presets.commit();
  manifest.commit();
  if (!options.quiet)
    std::printf("Wrote %s: %zu programs of %zu banks of %s, as presets of Frizzet and Frizzet Perform\n",
                options.outPath.c_str(), library.presets.size(), library.banks.size(), library.root.c_str());
  return 0;
}

}  // namespace fz::tool
