#pragma once
// Files that read badly, for tests of the plug-in loaded with dlopen: the test binary defines
// read() itself (and exports it), so the plug-in's reads come here first. Once armed, a file
// whose name holds one of the words below reads as the word says; every other read goes on as
// usual. Link support/ReadFaults.cpp and export the symbol (-Wl,--export-dynamic-symbol=read).

namespace fz::testing::readfaults {

// Every read answers "interrupted" while holding is on, as a slow medium keeps a reader waiting:
// the reader stays inside the read until it is released or gives up.
constexpr const char* kHeld = "-held.";
// The first read succeeds, every later one fails with EIO (a stick pulled out).
constexpr const char* kFailing = "-eio.";
// The first read succeeds, the next finds the end although the file is longer.
constexpr const char* kCut = "-cut.";
// The first read succeeds, every later one brings a whole buffer of blanks: a file that never
// ends (one that grows while it is read, or lies about its size).
constexpr const char* kEndless = "-endless.";

void arm(bool on);
void setHolding(bool on);
// Reads of held files answered "interrupted" so far.
long heldReads();

}  // namespace fz::testing::readfaults
