// Pointer arithmetic of the strip (see click_math.h). No state, any thread.
#include "ticker/click_math.h"

#include "ticker/layout_math.h"

bool IsClick(StripPoint down, StripPoint up, uint32_t now_s, uint32_t previous_release_s) {
    if (down.x != up.x || down.y != up.y) return false;
    // More than half a second on a clock of whole seconds: a later second. A clock that went
    // backwards is no reason to refuse clicks for ever.
    return now_s != previous_release_s;
}

ClickTarget FindClickTarget(const std::vector<HeadlineSlot>& slots, int32_t first_slot,
                            int32_t offset, int32_t x, int32_t client_width, int32_t logo_width) {
    if (x >= client_width - logo_width) return {ClickZone::kLogo, -1};
    const int32_t count = static_cast<int32_t>(slots.size());
    int64_t ring = 0;
    for (const HeadlineSlot& s : slots) ring += s.width > 0 ? s.width : 0;
    if (count <= 0 || ring == 0) return {ClickZone::kNothing, -1};
    int64_t d = static_cast<int64_t>(x) + offset;
    if (d < 0) return {ClickZone::kNothing, -1};
    // Whole turns of the ring end where they began, so they can be dropped at once.
    d %= ring;
    int32_t i = first_slot >= 0 && first_slot < count ? first_slot : 0;
    while (slots[i].width <= 0 || d >= slots[i].width) {
        if (slots[i].width > 0) d -= slots[i].width;
        i = i + 1 < count ? i + 1 : 0;
    }
    const int32_t width = slots[i].width;
    if (d <= kSlotLeadIn) return {ClickZone::kLeadIn, i};
    if (d >= width - kRunGap) return {ClickZone::kTail, i};
    return {ClickZone::kHeadline, i};
}

void ApplySizingRule(int32_t edge, int32_t strip_height, StripRect* r) {
    if (r->bottom - r->top != strip_height) {
        if (edge == 3 || edge == 4 || edge == 5) r->top = r->bottom - strip_height;
        if (edge == 6 || edge == 7 || edge == 8) r->bottom = r->top + strip_height;
    }
    if (r->right - r->left < kMinStripWidth) {
        if (edge == 1 || edge == 4 || edge == 7) r->left = r->right - kMinStripWidth;
        if (edge == 2 || edge == 5 || edge == 8) r->right = r->left + kMinStripWidth;
    }
}
