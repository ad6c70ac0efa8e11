// Scroll position arithmetic (see scroll_math.h). The caller holds headline_lock for
// AdvanceScroll; nothing here keeps state.
#include "ticker/scroll_math.h"

bool StepDue(int32_t* elapsed_ms, int32_t interval_ms) {
    if (*elapsed_ms > interval_ms) {
        *elapsed_ms = 0;
        return true;
    }
    return *elapsed_ms < 0;
}

bool AdvanceScroll(const std::vector<HeadlineSlot>& slots, int32_t step, int32_t* first_slot,
                   int32_t* offset) {
    const int32_t count = static_cast<int32_t>(slots.size());
    if (count <= 0) return false;
    int32_t first = *first_slot;
    if (first < 0 || first >= count) first = 0;
    bool reached_last = false;
    // Empty slots take no room on the strip; painting leaves them out too. Without skipping
    // them the offset would grow without end on an empty slot and clicks would miss.
    auto skip_empty = [&]() {
        for (int32_t seen = 0; seen < count && !slots[first].filled; ++seen) {
            if (first == count - 1) reached_last = true;
            first = first + 1 < count ? first + 1 : 0;
        }
    };
    skip_empty();
    if (!slots[first].filled) {  // nothing in the ring at all
        *first_slot = first;
        *offset = 0;
        return true;
    }
    const int32_t width = slots[first].width;
    if (width > 0) {  // a filled slot without a width waits for the next paint
        int32_t moved = *offset + step;
        if (moved >= width) {
            moved -= width;
            first = first + 1 < count ? first + 1 : 0;
            skip_empty();
        }
        *offset = moved;
    }
    *first_slot = first;
    return reached_last || ReachedLastSlot(first, count);
}

SpeedValues StartupSpeed(bool stored, int32_t stored_speed) {
    int32_t speed = stored ? stored_speed : 2;
    if (speed < 1) speed = 1;
    if (speed > 3) speed = 3;
    SpeedValues v{speed, 20, speed == 1 ? 2 : 1};
    for (int32_t i = 1; i < speed; ++i) v.interval_ms *= 2;
    return v;
}

SpeedValues MenuSpeed(int32_t speed) {
    switch (speed) {
        case 1:
            return {1, 20, 2};
        case 3:
            return {3, 80, 1};
        default:
            return {2, 20, 1};
    }
}
