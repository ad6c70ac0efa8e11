// Arithmetic of the scroll engine: when a step is due, one step of the scroll position over
// the ring of headline slots, the cycled rule, and the speed values. Plain functions without
// state; the scroll thread calls AdvanceScroll with headline_lock held, the others need no lock.
#pragma once
#include <cstdint>
#include <vector>

#include "doc/records.h"

// Length of one turn of the scroll thread's loop.
constexpr int32_t kScrollTurnMs = 11;

// Decides whether the turn that follows a sleep makes a step. *elapsed_ms counts the
// milliseconds since the last step in whole turns; it starts negative so the very first turn
// steps at once. A due step resets it to 0.
bool StepDue(int32_t* elapsed_ms, int32_t interval_ms);

// Moves the scroll position by `step` pixels. A slot is passed when the offset reaches its
// width; at most one measured slot is passed per step and the surplus pixels carry over.
// Empty slots (never filled) take no room on the strip and are stepped over. A filled slot
// that painting has not measured yet (width 0) holds the position until it has a width, so
// nothing jumps past text the user has not seen. Returns true when the first slot index is at
// the last slot after the step or went over it while stepping over empty slots: the strip has
// shown the whole ring.
bool AdvanceScroll(const std::vector<HeadlineSlot>& slots, int32_t step, int32_t* first_slot,
                   int32_t* offset);

// The first slot index has reached the last slot.
inline bool ReachedLastSlot(int32_t first_slot, int32_t count) {
    return first_slot >= count - 1;
}

struct SpeedValues {
    int32_t speed;        // 1 fast, 2 normal, 3 slow
    int32_t interval_ms;  // between steps
    int32_t step_px;      // pixels per step
};

// Speed after a start: the stored "speed" limited to 1..3 (2 when absent); 2 pixels a step
// for fast, and the 20 ms interval doubled (speed - 1) times.
SpeedValues StartupSpeed(bool stored, int32_t stored_speed);
// Speed chosen from the tray menu: fast 20 ms / 2 px, normal 20 ms / 1 px, slow 80 ms / 1 px.
SpeedValues MenuSpeed(int32_t speed);

// Number of 11 ms sleeps between two steps for an interval.
inline int32_t SleepsPerStep(int32_t interval_ms) {
    return interval_ms / kScrollTurnMs + 1;
}
