// The font table of the strip: 9 faces x 5 size steps x 16 style combinations, all created in
// advance so painting never creates a font. Built by start-up before the strip exists and by
// the size commands of the tray menu, both on the window thread, under headline_lock; released
// at shutdown. Painting reads it on the window thread under the same lock.
#include <windows.h>

#include "app/config.h"
#include "app/shared_state.h"
#include "app/win_globals.h"
#include "doc/records.h"
#include "ticker/layout_math.h"
#include "ticker/strip_win.h"

namespace {
HFONT font_table[kFontCount];

void DeleteFonts() {
    for (HFONT& font : font_table) {
        if (font) DeleteObject(font);
        font = nullptr;
    }
}
}  // namespace

HFONT StripFont(int32_t face, int32_t size_step, int32_t style) {
    return font_table[FontIndex(face, size_step, style)];
}

void BuildFontTable() {
    std::lock_guard<std::recursive_mutex> lock(headline_lock);
    DeleteFonts();
    const int pixels_per_inch = logpixelsy > 0 ? logpixelsy : 96;
    for (int32_t size = 0; size < kFontSizes; ++size) {
        const int height = FontHeightArgument(base_font_size, size, pixels_per_inch);
        for (int32_t style = 0; style < kFontStyles; ++style) {
            for (int32_t face = 0; face < kFontFaces; ++face) {
                font_table[FontIndex(face, size, style)] = CreateFontA(
                    height, 0, 0, 0, (style & kStyleBold) ? FW_BOLD : FW_NORMAL,
                    (style & kStyleItalic) ? TRUE : FALSE, (style & kStyleUnderline) ? TRUE : FALSE,
                    (style & kStyleStrikeout) ? TRUE : FALSE, BALTIC_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                    FontFaceName(face));
            }
        }
    }
    // New fonts, new sizes: the next paint measures every slot again (and may change the
    // strip height).
    for (HeadlineSlot& slot : headline_slots) slot.measured = 0;
}

void ReleaseFontTable() {
    std::lock_guard<std::recursive_mutex> lock(headline_lock);
    DeleteFonts();
}
