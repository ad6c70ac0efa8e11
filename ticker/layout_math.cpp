// Layout arithmetic of the strip (see layout_math.h). No state, any thread.
#include "ticker/layout_math.h"

namespace {

// Assumes low <= high; a value below low gives low, one above high gives high.
int32_t Clamp(int32_t v, int32_t low, int32_t high) {
    return v < low ? low : v > high ? high : v;
}

const char* const kFaceNames[kFontFaces] = {
    "Verdana",       "Arial",    "Arial Black", "Courier New",     "Fixedsys",
    "MS Sans Serif", "MS Serif", "Tahoma",      "Times New Roman",
};

}  // namespace

// Face-major, then size step, then style: face 2, step 3, style 5 gives (2*5+3)*16+5 = 213. The
// style is masked to its low four bits, so style 17 reads as 1.
int32_t FontIndex(int32_t face, int32_t size_step, int32_t style) {
    return (Clamp(face, 0, kFontFaces - 1) * kFontSizes + Clamp(size_step, 0, kFontSizes - 1)) *
               kFontStyles +
           (style & (kFontStyles - 1));
}

int32_t FontPoints(int32_t base_points, int32_t size_step) {
    static const int32_t kSteps[kFontSizes] = {-4, -2, 0, 2, 4};
    return base_points + kSteps[Clamp(size_step, 0, kFontSizes - 1)];
}

// Points times pixels per inch over 72, halves rounded away from zero: 10 points at 96 gives
// (960+36)/72 = 13, returned as -13.
int32_t FontHeightArgument(int32_t base_points, int32_t size_step, int32_t pixels_per_inch) {
    const int64_t product =
        static_cast<int64_t>(FontPoints(base_points, size_step)) * pixels_per_inch;
    const int64_t rounded = product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72);
    return -static_cast<int32_t>(rounded);
}

const char* FontFaceName(int32_t face) {
    return kFaceNames[Clamp(face, 0, kFontFaces - 1)];
}

// Uses the same sum as MeasureSlot: runs of 100 and 40 give 50+110+50 = 210.
int32_t SlotWidth(const std::vector<int32_t>& run_widths) {
    int32_t width = kSlotLeadIn;
    for (int32_t w : run_widths) width += w + kRunGap;
    return width;
}

// Font 20 and logo 16 give 20+12 = 32, made odd as 33.
int32_t StripHeightFor(int32_t max_font_height, int32_t logo_height) {
    int32_t height = max_font_height > logo_height ? max_font_height : logo_height;
    height += kStripPadding;
    if (height % 2 == 0) ++height;
    return height;
}

// Centres the tallest text: client 33, height 20, ascent 16 gives 6+16 = 22.
int32_t BaselineY(int32_t client_height, int32_t max_height, int32_t max_ascent) {
    return (client_height - max_height) / 2 + max_ascent;
}
