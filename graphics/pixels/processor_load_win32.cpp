#include "graphics/pixels/processor_load.h"

#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace varnel {

namespace {

unsigned long long ticks(const FILETIME& t) {
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

bool aSecondProcessorIsIdle() {
    // Windows keeps no load average; its measure is the processors' idle time
    // against their whole time, summed over all of them. Taken over a short
    // while (one scheduler tick and a bit), the same rule as elsewhere: the
    // busy processors leave one free.
    const unsigned processors = std::thread::hardware_concurrency();
    if (processors < 2) return false;
    FILETIME idle0, kernel0, user0, idle1, kernel1, user1;
    if (!GetSystemTimes(&idle0, &kernel0, &user0)) return false;
    Sleep(20);
    if (!GetSystemTimes(&idle1, &kernel1, &user1)) return false;
    // Kernel time includes idle time.
    const unsigned long long total = ticks(kernel1) - ticks(kernel0) + ticks(user1) - ticks(user0);
    const unsigned long long idle = ticks(idle1) - ticks(idle0);
    if (total == 0) return false;
    const double busy = processors * (1.0 - static_cast<double>(idle) / static_cast<double>(total));
    return busy < processors - 0.5;
}

}  // namespace varnel
