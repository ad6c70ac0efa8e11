// Pointer arithmetic of the strip: when a left-button release is a click, what a click at a
// client x hits (the logo, a slot's lead-in, its text, its tail), the sizing rule and the
// hover test. Plain functions without state; the window thread calls FindClickTarget with
// headline_lock held, the hover and sizing helpers need no lock.
#pragma once
#include <cstdint>
#include <vector>

#include "doc/records.h"

struct StripPoint {
    int32_t x, y;
};
struct StripRect {
    int32_t left, top, right, bottom;
};

// A release is a click when the pointer has not moved at all since the press and the clock
// (whole seconds) has moved on since the previous release: the second release within one
// second never counts.
bool IsClick(StripPoint down, StripPoint up, uint32_t now_s, uint32_t previous_release_s);

enum class ClickZone {
    kNothing,   // no slot has a width yet
    kLogo,      // the logo at the strip's right end
    kLeadIn,    // the first 50 pixels of a slot (its separator)
    kTail,      // the last 10 pixels of a slot
    kHeadline,  // the slot's text: its link opens
};
struct ClickTarget {
    ClickZone zone;
    int32_t slot;  // slot index for kLeadIn, kTail and kHeadline; -1 otherwise
};

// What a click at client x hits, with the scroll position first_slot/offset.
ClickTarget FindClickTarget(const std::vector<HeadlineSlot>& slots, int32_t first_slot,
                            int32_t offset, int32_t x, int32_t client_width, int32_t logo_width);

// Sizing rule for the WM_SIZING edge code (1 left ... 8 bottom-right) and the proposed
// rectangle, changed in place: the height stays strip_height, the width at least 100.
constexpr int32_t kMinStripWidth = 100;
void ApplySizingRule(int32_t edge, int32_t strip_height, StripRect* rect);

// Whether the pointer is strictly inside the window rectangle; the leftmost column and the
// top row count as outside.
inline bool PointerInside(const StripRect& r, StripPoint p) {
    return r.left < p.x && p.x < r.right && r.top < p.y && p.y < r.bottom;
}
