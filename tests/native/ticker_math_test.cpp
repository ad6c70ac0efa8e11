// Tables for the strip's arithmetic: step timing and speeds, scrolling over the ring with
// wrap-around and carried pixels, the height rule, slots a paint draws, the click zones, the
// click rule, the sizing rule and the new-version box texts.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ticker/click_math.h"
#include "ticker/layout_math.h"
#include "ticker/notice_text.h"
#include "ticker/scroll_math.h"

namespace {

// A ring whose slots have the given widths; a width of -1 is an empty (never filled) slot,
// 0 a filled slot painting has not measured yet.
std::vector<HeadlineSlot> Ring(const std::vector<int32_t>& widths) {
    std::vector<HeadlineSlot> slots(widths.size());
    for (size_t i = 0; i < widths.size(); ++i) {
        // A negative width marks a slot as never filled and only a positive width counts as
        // measured; the stored width is 0 in both other cases, so {-1, 0, 80} gives widths 0, 0,
        // 80 with filled false, true, true.
        slots[i].filled = widths[i] >= 0;
        slots[i].measured = widths[i] > 0;
        slots[i].width = widths[i] > 0 ? widths[i] : 0;
    }
    return slots;
}

// Counts kScrollTurnMs sleeps until StepDue reports a step; every row fits interval / 11 + 1 with
// integer division, so 40 gives 3 + 1 = 4 sleeps and 10 gives 0 + 1 = 1, while 11 already needs 2.
TEST(ScrollTiming, StepsAfterIntervalOver11PlusOneSleeps) {
    const struct {
        int32_t interval, sleeps;
    } cases[] = {{20, 2}, {40, 4}, {80, 8}, {10, 1}, {11, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        int32_t elapsed = -1;
        EXPECT_TRUE(StepDue(&elapsed, c.interval));  // the first turn steps at once
        elapsed = 0;
        int32_t sleeps = 0;
        do {
            elapsed += kScrollTurnMs;
            ++sleeps;
        } while (!StepDue(&elapsed, c.interval));
        EXPECT_EQ(sleeps, c.sleeps);
        EXPECT_EQ(sleeps, SleepsPerStep(c.interval));
        // A due step is expected to reset the elapsed time to 0, so the next step counts from this
        // turn.
        EXPECT_EQ(elapsed, 0);
    }
}

// At startup a missing stored value gives speed 2, and stored values below 1 or above 3 are
// clamped, as 0 and -5 give 1 and 7 gives 3; speed 1 maps to 20 ms at 2 pixels, 2 to 40 ms at 1, 3
// to 80 ms at 1.
TEST(ScrollTiming, SpeedsAtStartupAndFromMenu) {
    const struct {
        bool stored;
        int32_t value, speed, interval, step;
    } startup[] = {{false, 0, 2, 40, 1}, {true, 1, 1, 20, 2}, {true, 2, 2, 40, 1},
                   {true, 3, 3, 80, 1},  {true, 0, 1, 20, 2}, {true, -5, 1, 20, 2},
                   {true, 7, 3, 80, 1}};
    for (const auto& c : startup) {
        SCOPED_TRACE(c.value);
        const SpeedValues v = StartupSpeed(c.stored, c.value);
        EXPECT_EQ(v.speed, c.speed);
        EXPECT_EQ(v.interval_ms, c.interval);
        EXPECT_EQ(v.step_px, c.step);
    }
    // From the menu, speed 2 is expected to give a 20 ms interval at 1 pixel, not the 40 ms that a
    // stored speed 2 gives at startup.
    const struct { int32_t speed, interval, step; } menu[] = {{1, 20, 2}, {2, 20, 1}, {3, 80, 1}};
    for (const auto& c : menu) {
        SCOPED_TRACE(c.speed);
        const SpeedValues v = MenuSpeed(c.speed);
        EXPECT_EQ(v.interval_ms, c.interval);
        EXPECT_EQ(v.step_px, c.step);
    }
}

// Offset plus step is compared with the width of slot first; reaching it moves to the next filled
// slot with the surplus carried, so 99 + 2 = 101 against width 100 gives slot 1 with offset 1, and
// cycled is reported because slot 1 is the last of two.
TEST(AdvanceScroll, PassesAtMostOneSlotAndCarriesSurplus) {
    const struct {
        const char* name;
        std::vector<int32_t> widths;
        int32_t first, offset, step;
        int32_t want_first, want_offset;
        bool cycled;
    } cases[] = {
        {"plain step", {100, 80}, 0, 10, 1, 0, 11, false},
        {"reaching the width passes the slot", {100, 80}, 0, 99, 1, 1, 0, true},
        {"fast step carries one pixel", {100, 80}, 0, 99, 2, 1, 1, true},
        {"last slot wraps to slot 0", {100, 80}, 1, 79, 2, 0, 1, false},
        {"one slot per step even if the next is narrower", {100, 1, 80}, 0, 99, 2, 1, 1, false},
        {"filled but unmeasured slot holds still", {0, 80}, 0, 0, 2, 0, 0, false},
        {"empty slot is stepped over", {-1, 80}, 0, 0, 2, 1, 2, true},
        {"empty trailing slots wrap and count as cycled", {100, -1, -1}, 0, 99, 1, 0, 0, true},
        {"nothing filled keeps the offset at 0", {-1, -1}, 1, 5, 2, 1, 0, true},
        {"index past a shrunken ring starts over", {100, 80, 80}, 7, 0, 1, 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<HeadlineSlot> slots = Ring(c.widths);
        int32_t first = c.first, offset = c.offset;
        // The carried pixel is not checked against the next slot: in the {100, 1, 80} row slot 1
        // is one pixel wide yet keeps offset 1, so one call never passes two slots.
        EXPECT_EQ(AdvanceScroll(slots, c.step, &first, &offset), c.cycled);
        EXPECT_EQ(first, c.want_first);
        EXPECT_EQ(offset, c.want_offset);
    }
}

// Slots 0 and 1 together are 120 pixels, so at 2 pixels a step it takes 60 calls to bring slot 2,
// the last of three, to the front, which is when cycled first turns true.
TEST(AdvanceScroll, CycledWhenFirstSlotReachesTheLast) {
    const std::vector<HeadlineSlot> slots = Ring({60, 60, 60});
    int32_t first = 0, offset = 0, steps = 0;
    bool cycled = false;
    while (!cycled) {
        cycled = AdvanceScroll(slots, 2, &first, &offset);
        ++steps;
    }
    EXPECT_EQ(first, 2);
    EXPECT_EQ(steps, 60);  // 120 pixels at 2 a step
    // ReachedLastSlot takes an index and a slot count: in a one-slot ring slot 0 is already the
    // last, in a three-slot ring slot 1 is not.
    EXPECT_FALSE(ReachedLastSlot(1, 3));
    EXPECT_TRUE(ReachedLastSlot(0, 1));
}

TEST(Layout, FontTableIndexAndSizes) {
    // The checked index is (a * 5 + b) * 16 + c, here (2 * 5 + 3) * 16 + 5 = 213, and out-of-range
    // arguments are clamped, so 99 and -1 land on 8 and 0.
    EXPECT_EQ(FontIndex(0, 0, 0), 0);
    EXPECT_EQ(FontIndex(8, 4, 15), kFontCount - 1);
    EXPECT_EQ(FontIndex(2, 3, 5), (2 * 5 + 3) * 16 + 5);
    EXPECT_EQ(FontIndex(99, -1, 0), FontIndex(8, 0, 0));  // bad records stay inside the table
    const struct {
        int32_t base, step, dpi, height;
    } cases[] = {{10, 2, 96, -13}, {10, 0, 96, -8},  {8, 0, 96, -5},
                 {12, 4, 96, -21}, {10, 2, 72, -10}, {12, 2, 120, -20}};
    // Every row fits a point size of base - 4 + 2 * step, scaled by dpi / 72, rounded to nearest
    // and negated: 10/2/96 is 10 points, 10 * 96 / 72 = 13.3, so -13; at 72 dpi the same font
    // gives -10.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << "/" << c.step << "/" << c.dpi);
        EXPECT_EQ(FontHeightArgument(c.base, c.step, c.dpi), c.height);
    }
    EXPECT_STREQ(FontFaceName(0), "Verdana");
    EXPECT_STREQ(FontFaceName(8), "Times New Roman");
}

TEST(Layout, SlotWidthHeightAndBaseline) {
    // A slot is 50 pixels of lead-in plus each part's width and 10 more, so parts of 100 and 30
    // make 50 + 110 + 40 = 200.
    EXPECT_EQ(SlotWidth({}), 50);
    EXPECT_EQ(SlotWidth({100, 30}), 50 + 110 + 40);
    const struct {
        int32_t font, logo, height;
    } heights[] = {{16, 13, 29}, {17, 13, 29}, {13, 13, 25}, {5, 13, 25},
                   {0, 13, 25},  {18, 13, 31}, {20, 13, 33}};
    // Rows fit the larger of font and logo height plus 12, raised to the next odd number: 16 gives
    // 28, then 29; a font of 13 or less gives 25.
    for (const auto& c : heights) {
        SCOPED_TRACE(c.font);
        EXPECT_EQ(StripHeightFor(c.font, c.logo), c.height);
    }
    // Both rows fit (strip height - font height) / 2 plus the third argument: (21 - 16) / 2 + 13 =
    // 15.
    EXPECT_EQ(BaselineY(21, 16, 13), 15);
    EXPECT_EQ(BaselineY(20, 17, 13), 14);  // halves truncate
    EXPECT_EQ(SeparatorX(-30, 34), -27);   // offset 30: partly off the left edge
    EXPECT_EQ(CentredY(21, 13), 4);
}

TEST(Layout, SlotsDrawnFromTheScrollPosition) {
    const struct {
        const char* name;
        std::vector<int32_t> widths;
        int32_t first, offset, client;
        std::vector<std::pair<int32_t, int32_t>> drawn;  // slot, left edge
    } cases[] = {
        {"fills the width", {100, 100, 100}, 0, 30, 200, {{0, -30}, {1, 70}, {2, 170}}},
        {"wraps and repeats a short ring",
         {100, 60},
         1,
         0,
         250,
         {{1, 0}, {0, 60}, {1, 160}, {0, 220}}},
        {"empty slots take no room", {100, -1, 100}, 0, 0, 150, {{0, 0}, {2, 100}}},
        {"nothing measured draws nothing", {-1, 0}, 0, 0, 300, {}},
    };
    // Slots are placed from slot first at -offset, each at the previous left edge plus its width,
    // wrapping to slot 0, until a left edge reaches the client width: in the short ring 220 is
    // still drawn but 280 is not. Slots without a measured width take no room, and with none
    // measured the callback never runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int32_t, int32_t>> drawn;
        ForEachDrawnSlot(Ring(c.widths), c.first, c.offset, c.client,
                         [&](int32_t i, int32_t left) { drawn.emplace_back(i, left); });
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST(Clicks, ZonesOfTheStrip) {
    // Client 800 wide, logo 109: x >= 691 is the logo.
    const std::vector<HeadlineSlot> slots = Ring({200, -1, 150, 0});
    const struct {
        const char* name;
        int32_t first, offset, x;
        ClickZone zone;
        int32_t slot;
    } cases[] = {
        {"51 pixels in opens", 0, 0, 51, ClickZone::kHeadline, 0},
        {"50 pixels in is the lead-in", 0, 0, 50, ClickZone::kLeadIn, 0},
        {"last text pixel", 0, 0, 189, ClickZone::kHeadline, 0},
        {"last 10 pixels are the tail", 0, 0, 190, ClickZone::kTail, 0},
        {"scroll offset counts", 0, 30, 21, ClickZone::kHeadline, 0},
        {"next slot after an empty one", 0, 0, 251, ClickZone::kHeadline, 2},
        {"wraps past the last slot", 2, 0, 150 + 60, ClickZone::kHeadline, 0},
        {"whole turns of the ring", 0, 0, 350 + 51, ClickZone::kHeadline, 0},
        {"logo area", 0, 0, 691, ClickZone::kLogo, -1},
        {"just left of the logo", 0, 0, 690, ClickZone::kTail, 2},
        {"unmeasured first slot is skipped", 3, 0, 60, ClickZone::kHeadline, 0},
    };
    // Each x becomes a position inside a slot: the offset is added, slots without a measured width
    // take no room, and the ring repeats every 350 pixels. In the 200-pixel slot 0 to 50 is the
    // lead-in, 51 to 189 the headline, 190 to 199 the tail; 690 is 340 into a turn, 140 into slot
    // 2 of width 150, so tail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClickTarget t = FindClickTarget(slots, c.first, c.offset, c.x, 800, 109);
        EXPECT_EQ(t.zone, c.zone);
        EXPECT_EQ(t.slot, c.slot);
    }
    // With no measured slot there is no headline zone, but the logo zone still comes from the
    // client width alone.
    EXPECT_EQ(FindClickTarget(Ring({-1, 0}), 0, 0, 60, 800, 109).zone, ClickZone::kNothing);
    EXPECT_EQ(FindClickTarget(Ring({-1, 0}), 0, 0, 700, 800, 109).zone, ClickZone::kLogo);
}

TEST(Clicks, SamePositionAndALaterSecond) {
    const struct {
        const char* name;
        StripPoint down, up;
        uint32_t now, previous;
        bool click;
    } cases[] = {
        {"same place, next second", {10, 5}, {10, 5}, 101, 100, true},
        {"same second", {10, 5}, {10, 5}, 100, 100, false},
        {"moved one pixel across", {10, 5}, {11, 5}, 200, 100, false},
        {"moved one pixel down", {10, 5}, {10, 6}, 200, 100, false},
    };
    // A click needs the release at exactly the press point and a later second than the previous
    // one; an equal second is rejected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsClick(c.down, c.up, c.now, c.previous), c.click);
    }
}

TEST(Sizing, HeightFixedWidthAtLeast100) {
    const int32_t h = 29;
    const struct {
        const char* name;
        int32_t edge;
        StripRect in, out;
    } cases[] = {
        {"bottom edge dragged down", 6, {0, 100, 500, 149}, {0, 100, 500, 129}},
        {"top edge dragged up", 3, {0, 80, 500, 129}, {0, 100, 500, 129}},
        {"top-left corner", 4, {450, 80, 500, 129}, {400, 100, 500, 129}},
        {"bottom-right corner", 8, {0, 100, 40, 140}, {0, 100, 100, 129}},
        {"left edge to 60 wide", 1, {440, 100, 500, 129}, {400, 100, 500, 129}},
        {"right edge to 60 wide", 2, {0, 100, 60, 129}, {0, 100, 100, 129}},
        {"wide enough is kept", 1, {100, 100, 500, 129}, {100, 100, 500, 129}},
    };
    // Edge codes follow the row names: 1 left, 2 right, 3 top, 4 top-left, 6 bottom, 8
    // bottom-right. The dragged side is moved to keep height h and a width of at least 100: a
    // bottom dragged to 149 goes back to 100 + 29 = 129, and a left edge at 440 with right 500
    // goes to 400.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StripRect r = c.in;
        ApplySizingRule(c.edge, h, &r);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
}

// Points on the left, top and right borders count as outside; only points strictly within are
// inside.
TEST(Hover, PointerStrictlyInside) {
    const StripRect r{10, 20, 110, 49};
    EXPECT_TRUE(PointerInside(r, {11, 21}));
    EXPECT_FALSE(PointerInside(r, {10, 30}));  // leftmost column
    EXPECT_FALSE(PointerInside(r, {50, 20}));  // top row
    EXPECT_FALSE(PointerInside(r, {110, 30}));
}

TEST(NoticeBox, VersionOfferAndServerTexts) {
    const uint16_t v[4] = {1, 2, 0, 17};
    const std::string offer = "Versija: %u.%u.%u.%u! %s 100%";
    // Only the four %u are filled from the version parts; the %s and the lone % after 100 stay as
    // they are.
    EXPECT_EQ(FormatVersionOffer(offer, v), "Versija: 1.2.0.17! %s 100%");
    const struct {
        const char* name;
        std::string text, title, want_text, want_caption;
    } cases[] = {
        {"short server texts keep ours", "ab", "xy", "Versija: 1.2.0.17! %s 100%", "Jauna"},
        {"three characters replace", "abc", "xyz", "abc", "xyz"},
        {"long text is cut", std::string(2000, 'a'), "", std::string(1023, 'a'), "Jauna"},
    };
    // The server text and title replace ours only from three characters up, the text is cut to
    // 1023 characters, and an empty title keeps the given caption.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const NoticeBox box = MakeNoticeBox(offer, "Jauna", v, c.text, c.title);
        EXPECT_EQ(box.text, c.want_text);
        EXPECT_EQ(box.caption, c.want_caption);
    }
}

}  // namespace
