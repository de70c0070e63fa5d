#pragma once
// Starting a helper program without waiting for it, and asking later how it
// ended. The desktop shell starts the address opener this way: the program
// must learn whether the opener failed, yet never block on it nor end it.
// The system calls live in one file per platform (process_watch_posix.cpp,
// process_watch_win32.cpp).

#include <string>

namespace varnel::process {

using Id = long long;
inline constexpr Id kNotStarted = -1;

// Starts `program` (looked up in PATH when it names no folder) with the given
// single argument, its standard streams those of this program. Returns
// kNotStarted when the program cannot be started.
Id start(const std::string& program, const std::string& argument);

enum class State { Running, Succeeded, Failed };
// Does not wait. Succeeded: ended with status 0; Failed: ended otherwise
// (a status other than 0, or killed by a signal); an end whose status cannot
// be known counts as Succeeded. Once it has reported an end,
// the process is gone and its id must not be asked again.
State poll(Id id);

}  // namespace varnel::process
