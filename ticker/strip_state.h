// Flags of the strip that its own threads share: the window thread, the scroll thread, the
// hover-pause and drag threads, and the parser's thread when it applies autohide. Single
// atomic integers, written by one side and polled by the other, no lock.
#pragma once
#include <atomic>
#include <cstdint>

// Set while no hover pause holds the scroll engine; autohide waits for it before hiding.
extern std::atomic<int32_t> scroll_running;  // starts at 1
// Hover pauses that currently hold the scroll engine; it steps only while this is 0.
extern std::atomic<int32_t> scroll_holds;
// Set while a drag thread runs; any mouse-button message clears it to end the drag.
extern std::atomic<int32_t> drag_flag;
// Whole seconds of the previous left-button release; the program's start time at first.
extern std::atomic<uint32_t> previous_release_time;

// Puts the flags above back to their start values (tests).
void ResetStripState();
