#include "graphics/pixels/processor_load.h"

#include <cstdlib>
#include <thread>

namespace varnel {

bool aSecondProcessorIsIdle() {
    // The one-minute load average leaves one processor free.
    const unsigned processors = std::thread::hardware_concurrency();
    double load[1] = {0};
    return processors >= 2 && getloadavg(load, 1) == 1 && load[0] < processors - 0.5;
}

}  // namespace varnel
