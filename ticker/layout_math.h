// Layout arithmetic of the strip: the font table's index and sizes, slot widths, the odd strip
// height, the baseline, where separators and bitmaps go and which slots a paint draws.
// Plain functions without state; painting calls them on the window thread with headline_lock
// held, native tests call them directly.
#pragma once
#include <cstdint>
#include <vector>

#include "doc/records.h"

constexpr int32_t kFontFaces = 9;
constexpr int32_t kFontSizes = 5;
constexpr int32_t kFontStyles = 16;
constexpr int32_t kFontCount = kFontFaces * kFontSizes * kFontStyles;  // 720

constexpr int32_t kSlotLeadIn = 50;       // room before a slot's first run (its separator)
constexpr int32_t kRunGap = 10;           // after every run
constexpr int32_t kSeparatorCentre = 20;  // separator centre, from the slot's left edge
constexpr int32_t kStripPadding = 12;     // added to the tallest font for the strip height

constexpr int32_t kStyleBold = 1, kStyleUnderline = 2, kStyleItalic = 4, kStyleStrikeout = 8;

// Index into the font table; face 0..8, size step 0..4, style 0..15 (out-of-range values are
// clamped so a bad record can never index past the table).
int32_t FontIndex(int32_t face, int32_t size_step, int32_t style);
// Size in points of size step 0..4 around the base size: base -4, -2, 0, +2, +4.
int32_t FontPoints(int32_t base_points, int32_t size_step);
// CreateFont height for a size step: -MulDiv(points, pixels_per_inch, 72), rounded as MulDiv
// rounds (halves away from zero).
int32_t FontHeightArgument(int32_t base_points, int32_t size_step, int32_t pixels_per_inch);
// Face names of the table, in index order.
const char* FontFaceName(int32_t face);

// Width of a slot whose runs are `run_widths` pixels wide.
int32_t SlotWidth(const std::vector<int32_t>& run_widths);
// Outer strip height from the tallest font (tmHeight) and the logo height: the larger one plus
// 12, made odd.
int32_t StripHeightFor(int32_t max_font_height, int32_t logo_height);
// Baseline of every run in a client area of the given height.
int32_t BaselineY(int32_t client_height, int32_t max_height, int32_t max_ascent);
// Left edge of the separator of a slot that starts at slot_left (already scrolled).
inline int32_t SeparatorX(int32_t slot_left, int32_t separator_width) {
    return slot_left + kSeparatorCentre - separator_width / 2;
}
// Top edge that centres something `height` tall in the client area.
inline int32_t CentredY(int32_t client_height, int32_t height) {
    return client_height / 2 - height / 2;
}

// Calls draw(slot index, left edge on screen) for every slot a paint draws, from the first
// slot index and the scroll offset until the client width is covered, wrapping around the
// ring (a slot may come twice when the ring is narrower than the strip). Slots without a width
// (empty) are left out and take no room. Returns the number of slots drawn.
template <typename Draw>
int32_t ForEachDrawnSlot(const std::vector<HeadlineSlot>& slots, int32_t first_slot, int32_t offset,
                         int32_t client_width, Draw draw) {
    const int32_t count = static_cast<int32_t>(slots.size());
    if (count <= 0) return 0;
    bool any = false;
    for (const HeadlineSlot& s : slots) {
        if (s.width > 0) {
            any = true;
            break;
        }
    }
    if (!any) return 0;
    int32_t i = first_slot >= 0 && first_slot < count ? first_slot : 0;
    int32_t x = 0;
    int32_t drawn = 0;
    while (x - offset < client_width) {
        const int32_t width = slots[i].width;
        if (width > 0) {
            draw(i, x - offset);
            x += width;
            ++drawn;
        }
        i = i + 1 < count ? i + 1 : 0;
    }
    return drawn;
}
