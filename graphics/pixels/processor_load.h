#pragma once
// How busy the machine's processors are, for work that pays off only when a
// processor has nothing else to do. One implementation per system
// (processor_load_posix.cpp, processor_load_win32.cpp).

namespace varnel {

// True when at least one processor beyond the caller's is idle by the
// system's recent measure. False on a single processor, and whenever the
// system gives no measure.
bool aSecondProcessorIsIdle();

}  // namespace varnel
