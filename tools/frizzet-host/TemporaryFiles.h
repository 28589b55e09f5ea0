#pragma once
// The temporary files of outputs not yet complete, which the tool removes also when a signal ends
// it (Ctrl-C, kill, a closed terminal or pipe): the handler removes every file remembered here
// and then lets the signal end the process as it would have.

namespace fz::tool {

// Installs the handler for SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE, leaving alone a signal
// that the tool was started with ignored (SIGINT in a shell's background job).
void removeTemporaryFilesOnSignals();

// Makes a file from a mkstemp pattern (its XXXXXX replaced) and remembers its path, which must
// stay valid and unchanged until it is forgotten; no signal comes between the two. Returns the
// open descriptor, or -1 with errno set; slot is what forgetTemporaryFile takes. Throws Failure
// when every slot is taken.
int makeTemporaryFile(char* pattern, int& slot);
void forgetTemporaryFile(int slot);

}  // namespace fz::tool
