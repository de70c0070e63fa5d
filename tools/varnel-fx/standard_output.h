#pragma once
// What the program prints is part of its result: help, version and compose's
// messages that never reached their reader (standard output closed, a full
// disk, a broken pipe) make the command fail instead of passing as success.

#include <cstdio>
#include <string>

namespace varnel::fx {

// Called first thing in main(). A standard stream the caller closed (">&-")
// gets a descriptor on which every use fails, so that printing to it is seen
// to fail and no file the program opens takes its number.
void holdStandardStreams();

// Flushes the stream; false when anything printed to it so far was lost.
// `reason` then says why (the system's words), or is left empty.
bool streamWritten(std::FILE* stream, std::string& reason);

// Flushes and closes standard output at the end of the program; false when
// anything printed to it was lost. A standard output that was closed from the
// start and never printed to is no failure.
bool closeStandardOutput(std::string& reason);

// "cannot write standard output" or "... standard error", with the reason
// after a colon when there is one.
std::string cannotWriteMessage(std::FILE* stream, const std::string& reason);

}  // namespace varnel::fx
