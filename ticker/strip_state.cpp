// Definitions of the strip's shared flags (see strip_state.h).
#include "ticker/strip_state.h"

#include <ctime>

namespace {
// The clock at process start, before WinMain runs: a click in the first second never counts.
const uint32_t kStartTime = static_cast<uint32_t>(std::time(nullptr));
}  // namespace

std::atomic<int32_t> scroll_running{1};
std::atomic<int32_t> scroll_holds{0};
std::atomic<int32_t> drag_flag{0};
std::atomic<uint32_t> previous_release_time{kStartTime};

void ResetStripState() {
    scroll_running = 1;
    scroll_holds = 0;
    drag_flag = 0;
    previous_release_time = kStartTime;
}
