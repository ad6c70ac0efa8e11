// Win32-layer checks of the strip: the font table's creation arguments and rebuild, the
// layout pass and height rule on a real window, the sizing message, the close request on a
// hidden strip, autohide after a parse, and the scroll thread's holds, quit and close-flag
// forwarding. Each case makes its own strip window on the main thread and leaves the shared
// state as it found it.
#include <windows.h>

#include <string>
#include <vector>

#include "app/config.h"
#include "app/shared_state.h"
#include "app/win_globals.h"
#include "doc/records.h"
#include "tests/wine/harness.h"
#include "ticker/layout_math.h"
#include "ticker/strip_state.h"
#include "ticker/strip_win.h"

namespace {

const char kClass[] = "MarquellaStripTest";

// A hidden strip made as start-up makes it, with the shared state reset; destroyed and reset
// again at the end of the case.
class TestStrip {
   public:
    TestStrip() {
        ResetSharedState();
        ResetDocumentState();
        ResetStripState();
        first_request_sent = 1;
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc = {};
            wc.style = CS_HREDRAW | CS_VREDRAW;
            wc.lpfnWndProc = StripWindowProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = kClass;
            registered = RegisterClassA(&wc) != 0;
        }
        strip_height = 30;
        BuildFontTable();
        window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, "Marquella test",
                                 WS_POPUP | WS_BORDER | WS_THICKFRAME, 0, 100, 800, strip_height,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        strip_window = window;
    }
    ~TestStrip() {
        if (IsWindow(window)) DestroyWindow(window);
        Pump();
        strip_window = nullptr;
        ReleaseFontTable();
        ResetSharedState();
        ResetDocumentState();
        ResetStripState();
    }
    // Handles whatever is queued for this thread.
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Pumps messages until cond holds or about two seconds have passed.
    template <typename Cond>
    static bool PumpUntil(Cond cond) {
        for (int i = 0; i < 200; ++i) {
            Pump();
            if (cond()) return true;
            Sleep(10);
        }
        return false;
    }
    HWND window = nullptr;
};

void FillSlot(HeadlineSlot* slot, std::vector<TextRun> runs, const char* href = "") {
    slot->runs = std::move(runs);
    slot->href = href;
    slot->filled = 1;
    slot->measured = 0;
    slot->is_news = 1;
}

TextRun Run(const char* text, int32_t font, int32_t size, int32_t style) {
    TextRun run;
    run.text = text;
    run.font = font;
    run.size = size;
    run.style = style;
    return run;
}

}  // namespace

WINE_TEST(StripFontTableArguments) {
    logpixelsy = 96;
    base_font_size = 10;
    BuildFontTable();
    const struct {
        int32_t face, size, style;
        LONG height;
        LONG weight;
        BYTE italic, underline, strikeout;
    } cases[] = {
        {0, 2, 0, -13, FW_NORMAL, 0, 0, 0}, {1, 0, 1, -8, FW_BOLD, 0, 0, 0},
        {8, 4, 15, -19, FW_BOLD, 1, 1, 1},  {3, 1, 2, -11, FW_NORMAL, 0, 1, 0},
        {7, 3, 4, -16, FW_NORMAL, 1, 0, 0}, {4, 2, 8, -13, FW_NORMAL, 0, 0, 1},
    };
    for (const auto& c : cases) {
        HFONT font = StripFont(c.face, c.size, c.style);
        WINE_EXPECT(font != nullptr);
        LOGFONTA lf = {};
        WINE_EXPECT(GetObjectA(font, sizeof lf, &lf) == sizeof lf);
        WINE_EXPECT_EQ(lf.lfHeight, c.height);
        WINE_EXPECT_EQ(lf.lfWeight, c.weight);
        WINE_EXPECT_EQ(lf.lfItalic, c.italic);
        WINE_EXPECT_EQ(lf.lfUnderline, c.underline);
        WINE_EXPECT_EQ(lf.lfStrikeOut, c.strikeout);
        WINE_EXPECT_EQ(static_cast<int>(lf.lfCharSet), BALTIC_CHARSET);
        WINE_EXPECT_EQ(static_cast<int>(lf.lfQuality), PROOF_QUALITY);
        WINE_EXPECT_EQ(std::string(lf.lfFaceName), std::string(FontFaceName(c.face)));
    }
    int created = 0;
    for (int f = 0; f < kFontFaces; ++f)
        for (int s = 0; s < kFontSizes; ++s)
            for (int b = 0; b < kFontStyles; ++b) created += StripFont(f, s, b) != nullptr;
    WINE_EXPECT_EQ(created, kFontCount);

    // A size change rebuilds every font and asks for every slot to be measured again.
    headline_slots[3].measured = 1;
    base_font_size = 12;
    BuildFontTable();
    LOGFONTA lf = {};
    GetObjectA(StripFont(0, 2, 0), sizeof lf, &lf);
    WINE_EXPECT_EQ(lf.lfHeight, -16);
    WINE_EXPECT_EQ(headline_slots[3].measured, 0);
    base_font_size = 10;
    ReleaseFontTable();
    WINE_EXPECT(StripFont(0, 2, 0) == nullptr);
}

WINE_TEST(StripPaintMeasuresOnceAndSizesTheStrip) {
    TestStrip strip;
    WINE_EXPECT(strip.window != nullptr);
    {
        std::lock_guard<std::recursive_mutex> lock(headline_lock);
        FillSlot(&headline_slots[0], {Run("Rīgā šodien", 0, 2, 1), Run("ūdens", 8, 4, 15)},
                 "http://example.com/");
        FillSlot(&headline_slots[1], {});  // a slot without runs takes the 50-pixel lead-in
    }
    ShowWindow(strip.window, SW_SHOWNOACTIVATE);
    visible_flag = 1;
    UpdateWindow(strip.window);
    TestStrip::Pump();

    // The widths the painter stored are the fonts' own measures.
    HDC dc = CreateCompatibleDC(nullptr);
    int32_t expected = kSlotLeadIn, tallest = 0;
    for (const TextRun& run : headline_slots[0].runs) {
        SelectObject(dc, StripFont(run.font, run.size, run.style));
        SIZE size;
        GetTextExtentPoint32A(dc, run.text.c_str(), static_cast<int>(run.text.size()), &size);
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        expected += size.cx + kRunGap;
        if (tm.tmHeight > tallest) tallest = tm.tmHeight;
        WINE_EXPECT_EQ(run.width, static_cast<int32_t>(size.cx));
        WINE_EXPECT_EQ(run.height, static_cast<int32_t>(tm.tmHeight));
    }
    DeleteDC(dc);
    WINE_EXPECT_EQ(headline_slots[0].measured, 1);
    WINE_EXPECT_EQ(headline_slots[0].width, expected);
    WINE_EXPECT_EQ(headline_slots[0].height, tallest);
    WINE_EXPECT_EQ(headline_slots[1].width, kSlotLeadIn);
    WINE_EXPECT_EQ(headline_slots[2].width, 0);  // never filled: never measured

    // The strip height follows the tallest font, odd, and the window took it.
    WINE_EXPECT_EQ(strip_height, StripHeightFor(tallest, logo_size.cy > 0 ? logo_size.cy : 0));
    WINE_EXPECT_EQ(strip_height % 2, 1);
    RECT r;
    GetWindowRect(strip.window, &r);
    WINE_EXPECT_EQ(static_cast<int32_t>(r.bottom - r.top), strip_height);
    WINE_EXPECT_EQ(headline_slots[0].on_screen, 1);
    WINE_EXPECT_EQ(headline_slots[1].on_screen, 1);

    // A second paint measures nothing again: a width changed behind its back stays.
    headline_slots[0].width += 7;
    InvalidateRect(strip.window, nullptr, FALSE);
    UpdateWindow(strip.window);
    WINE_EXPECT_EQ(headline_slots[0].width, expected + 7);
}

WINE_TEST(StripSizingMessageKeepsHeightAndMinimumWidth) {
    TestStrip strip;
    strip_height = 29;
    RECT r{440, 100, 500, 160};
    SendMessageA(strip.window, WM_SIZING, WMSZ_BOTTOMLEFT, reinterpret_cast<LPARAM>(&r));
    WINE_EXPECT_EQ(r.left, 400);
    WINE_EXPECT_EQ(r.right, 500);
    WINE_EXPECT_EQ(r.top, 100);
    WINE_EXPECT_EQ(r.bottom, 129);
}

WINE_TEST(StripCloseRequestEndsAHiddenStrip) {
    TestStrip strip;
    WINE_EXPECT(!IsWindowVisible(strip.window));
    SendMessageA(strip.window, WM_CLOSE_REQUEST, 0, 0);
    WINE_EXPECT_EQ(close_flag.load(), 1);
    WINE_EXPECT(!IsWindow(strip.window));
    WINE_EXPECT_EQ(quit_flag.load(), 1);
}

WINE_TEST(StripCloseRequestOnAShownStripEndsAtTheNextPaint) {
    TestStrip strip;
    ShowWindow(strip.window, SW_SHOWNOACTIVATE);
    UpdateWindow(strip.window);
    SendMessageA(strip.window, WM_CLOSE_REQUEST, 0, 0);
    WINE_EXPECT(IsWindow(strip.window));
    WINE_EXPECT(TestStrip::PumpUntil([&] { return !IsWindow(strip.window); }));
}

WINE_TEST(StripAutohideAfterParse) {
    TestStrip strip;
    ShowWindow(strip.window, SW_SHOWNOACTIVATE);
    visible_flag = 1;
    autohide_setting = 1;
    news_count = 0;
    ApplyAutohideAfterParse();
    WINE_EXPECT_EQ(visible_flag.load(), 0);
    WINE_EXPECT(TestStrip::PumpUntil([&] { return !IsWindowVisible(strip.window); }));
    news_count = 2;
    ApplyAutohideAfterParse();
    WINE_EXPECT_EQ(visible_flag.load(), 1);
    WINE_EXPECT(TestStrip::PumpUntil([&] { return IsWindowVisible(strip.window) != 0; }));
    autohide_setting = 0;
    news_count = 0;
    ApplyAutohideAfterParse();  // autohide off: a parse never hides
    WINE_EXPECT_EQ(visible_flag.load(), 1);
}

WINE_TEST(StripScrollThreadHoldsQuitAndCloseFlag) {
    TestStrip strip;
    {
        std::lock_guard<std::recursive_mutex> lock(headline_lock);
        for (int i = 0; i < 3; ++i) {
            FillSlot(&headline_slots[i], {});
            headline_slots[i].width = 200;
            headline_slots[i].measured = 1;
        }
        headline_slots.resize(3);
        headline_count = 3;
    }
    visible_flag = 1;
    step_interval_ms = 20;
    step_size = 2;
    ++scroll_holds;  // a hover pause holds the engine before it starts
    scroll_running = 0;
    HANDLE thread = CreateThread(nullptr, 0, ScrollThread, strip.window, 0, nullptr);
    WINE_EXPECT(thread != nullptr);
    Sleep(200);
    {
        std::lock_guard<std::recursive_mutex> lock(headline_lock);
        WINE_EXPECT_EQ(scroll_offset, 0);
    }
    --scroll_holds;
    scroll_running = 1;
    const bool moved = TestStrip::PumpUntil([] {
        std::lock_guard<std::recursive_mutex> lock(headline_lock);
        return scroll_offset > 10 || first_slot_index > 0;
    });
    WINE_EXPECT(moved);

    // Hidden, a close flag from another thread reaches the window through the scroll thread.
    ShowWindow(strip.window, SW_HIDE);
    visible_flag = 0;
    close_flag = 1;
    WINE_EXPECT(TestStrip::PumpUntil([&] { return !IsWindow(strip.window); }));
    WINE_EXPECT_EQ(strip_cycled.load(), 1);  // nothing shown, nothing held back
    WINE_EXPECT(WaitForSingleObject(thread, 2000) == WAIT_OBJECT_0);  // quit flag ends it
    CloseHandle(thread);
}
