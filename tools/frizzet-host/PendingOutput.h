#pragma once
// An output file that appears only when it is complete: it is written to a temporary file in the
// same folder (so the final rename cannot cross file systems) and renamed at commit. The
// temporary file is made when the object is, so an output that cannot be written is reported
// before any work is done; without a commit it is removed again, also when a signal ends the
// tool (TemporaryFiles.h). The path "-" is standard output: the temporary file is made in the
// temporary folder and copied to standard output at commit, so nothing half-made is sent either.

#include <string>

namespace fz::tool {

class PendingOutput {
 public:
  // Throws BadInput when no file can be made in the folder of path.
  explicit PendingOutput(std::string path);
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  const std::string& path() const { return finalPath; }
  const std::string& temporaryPath() const { return temporary; }
  // The open descriptor of the temporary file; the caller may hand it on (releaseDescriptor).
  int descriptor() const { return fd; }
  // The caller closes the descriptor from now on.
  int releaseDescriptor();
  // Renames the temporary file to the final path; throws Failure when that fails.
  void commit();

 private:
  std::string finalPath;
  std::string temporary;
  int fd = -1;
  int slot = -1;  // in TemporaryFiles
  bool committed = false;
};

}  // namespace fz::tool
