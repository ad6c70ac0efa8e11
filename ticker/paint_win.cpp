// Painting of the strip: the close check, the new-version box, the layout pass that measures
// each slot once, the odd strip height, then the ring of slots, separators and the logo drawn
// into a memory bitmap and copied to the window in one BitBlt.
// Window thread only. The whole paint after the notice box holds headline_lock. The memory
// context, its bitmap and private copies of the logo and separator stay alive between paints
// (recreated when the client size changes) so the steady path allocates nothing, creates no
// GDI object and measures no text. The slots are drawn into a wider canvas from the first
// slot's left edge; while the first slot and the ring stay the same, a paint only copies the
// canvas at the scroll offset, so text is drawn once per slot passage, not once per step.
#include <windows.h>

#include <mutex>
#include <string>

#include "app/config.h"
#include "app/platform.h"
#include "app/shared_state.h"
#include "app/win_globals.h"
#include "doc/records.h"
#include "ticker/layout_math.h"
#include "ticker/notice_text.h"
#include "ticker/strip_win.h"

namespace {

// A bitmap copy kept selected into its own memory context, ready to BitBlt.
struct BitmapStamp {
    HBITMAP source = nullptr;  // what the copy was made from
    HDC dc = nullptr;
    HBITMAP copy = nullptr;
    HGDIOBJ initial = nullptr;
    int width = 0, height = 0;
};

// The ring drawn from the first slot's left edge (scroll offset 0), wide enough for every
// offset the first slot allows.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ initial_bitmap = nullptr;
    HGDIOBJ initial_font = nullptr;
    int width = 0, height = 0;  // of the bitmap
    bool valid = false;
    int32_t first = -1;  // first slot index it starts with
    int covered = 0;     // pixels drawn from its left edge
    uint32_t background = 0;
    int baseline = 0;
    uint64_t signature = 0;  // of the ring's layout when drawn
};

struct PaintCache {
    Canvas canvas;
    HDC memory = nullptr;
    HGDIOBJ initial_bitmap = nullptr;
    HGDIOBJ initial_font = nullptr;
    HBITMAP bitmap = nullptr;
    int width = 0, height = 0;
    BitmapStamp logo, separator;
};
PaintCache cache;

void FreeStamp(BitmapStamp* s) {
    if (s->dc) {
        SelectObject(s->dc, s->initial);
        DeleteDC(s->dc);
    }
    if (s->copy) DeleteObject(s->copy);
    *s = BitmapStamp();
}

// The originals stay free for other users (the about box draws them too); the copies can stay
// selected for good.
void PrepareStamp(HDC reference, HBITMAP source, BitmapStamp* s) {
    if (s->source == source && (s->dc || !source)) return;
    FreeStamp(s);
    s->source = source;
    BITMAP info;
    if (!source || !GetObjectA(source, sizeof info, &info)) return;
    s->dc = CreateCompatibleDC(reference);
    s->copy = CreateCompatibleBitmap(reference, info.bmWidth, info.bmHeight);
    if (!s->dc || !s->copy) {
        FreeStamp(s);
        s->source = source;
        return;
    }
    s->initial = SelectObject(s->dc, s->copy);
    s->width = info.bmWidth;
    s->height = info.bmHeight;
    DrawBitmap(s->dc, source, 0, 0);
}

void Stamp(HDC target, const BitmapStamp& s, int x, int y) {
    if (s.dc) BitBlt(target, x, y, s.width, s.height, s.dc, 0, 0, SRCCOPY);
}

bool PrepareMemory(HDC window_dc) {
    if (cache.memory) return true;
    cache.memory = CreateCompatibleDC(window_dc);
    if (!cache.memory) return false;
    cache.initial_font = GetCurrentObject(cache.memory, OBJ_FONT);
    SetTextAlign(cache.memory, TA_BASELINE | TA_LEFT);
    return true;
}

bool PrepareBitmap(HDC window_dc, int width, int height) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (cache.bitmap && cache.width == width && cache.height == height) return true;
    HBITMAP bitmap = CreateCompatibleBitmap(window_dc, width, height);
    if (!bitmap) return false;
    HGDIOBJ previous = SelectObject(cache.memory, bitmap);
    if (!cache.initial_bitmap) cache.initial_bitmap = previous;
    if (cache.bitmap) DeleteObject(cache.bitmap);
    cache.bitmap = bitmap;
    cache.width = width;
    cache.height = height;
    return true;
}

void FreeCanvas(Canvas* c) {
    if (c->dc) {
        if (c->initial_bitmap) SelectObject(c->dc, c->initial_bitmap);
        DeleteDC(c->dc);
    }
    if (c->bitmap) DeleteObject(c->bitmap);
    *c = Canvas();
}

// Grows the canvas (with room to spare, so growth is rare) or matches a new client height.
bool PrepareCanvas(HDC window_dc, int width, int height) {
    Canvas& c = cache.canvas;
    if (c.bitmap && c.width >= width && c.height == height) return true;
    if (!c.dc) {
        c.dc = CreateCompatibleDC(window_dc);
        if (!c.dc) return false;
        c.initial_font = GetCurrentObject(c.dc, OBJ_FONT);
        SetTextAlign(c.dc, TA_BASELINE | TA_LEFT);
    }
    const int grown = width + width / 2;
    HBITMAP bitmap = CreateCompatibleBitmap(window_dc, grown, height < 1 ? 1 : height);
    if (!bitmap) return false;
    HGDIOBJ previous = SelectObject(c.dc, bitmap);
    if (!c.initial_bitmap) c.initial_bitmap = previous;
    if (c.bitmap) DeleteObject(c.bitmap);
    c.bitmap = bitmap;
    c.width = grown;
    c.height = height;
    c.valid = false;
    return true;
}

void FillOpaque(HDC dc, int left, int top, int right, int bottom) {
    const RECT r{left, top, right, bottom};
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, "", 0, nullptr);  // fills with the background colour
}

// A null font keeps whatever the context holds: the previous run's font.
void SelectRunFont(HDC dc, const TextRun& run) {
    HFONT font = StripFont(run.font, run.size, run.style);
    if (font) SelectObject(dc, font);
}

void MeasureSlot(HeadlineSlot* slot) {
    slot->width = 0;
    slot->height = 0;
    slot->ascent = 0;
    for (TextRun& run : slot->runs) {
        SelectRunFont(cache.memory, run);
        SIZE extent{0, 0};
        GetTextExtentPoint32A(cache.memory, run.text.c_str(), static_cast<int>(run.text.size()),
                              &extent);
        TEXTMETRICA metrics;
        if (!GetTextMetricsA(cache.memory, &metrics)) metrics = TEXTMETRICA();
        run.width = extent.cx;
        run.ascent = metrics.tmAscent;
        run.descent = metrics.tmDescent;
        run.height = metrics.tmHeight;
        slot->width += run.width + kRunGap;
        if (metrics.tmHeight > slot->height) slot->height = metrics.tmHeight;
        if (metrics.tmAscent > slot->ascent) slot->ascent = metrics.tmAscent;
    }
    slot->width += kSlotLeadIn;
    slot->measured = 1;
}

// The new-version offer. Shown before headline_lock is taken; repaints while the box is open
// draw the strip normally because the pending flag is already clear.
// Draws the ring from `first` at offset 0 over `covered` pixels of the canvas.
void RenderCanvas(int32_t first, int covered, int client_height, int baseline) {
    Canvas& c = cache.canvas;
    HDC dc = c.dc;
    SetBkColor(dc, background_color);
    FillOpaque(dc, 0, 0, c.width, client_height);
    SelectObject(dc, c.initial_font);
    const int separator_y = CentredY(client_height, cache.separator.height);
    ForEachDrawnSlot(headline_slots, first, 0, covered, [&](int32_t index, int32_t left) {
        const HeadlineSlot& slot = headline_slots[index];
        Stamp(dc, cache.separator, SeparatorX(left, cache.separator.width), separator_y);
        int x = left + kSlotLeadIn;
        for (const TextRun& run : slot.runs) {
            SelectRunFont(dc, run);
            SetTextColor(dc, run.color);
            TextOutA(dc, x, baseline, run.text.c_str(), static_cast<int>(run.text.size()));
            x += run.width + kRunGap;
        }
    });
    // No table font stays selected, so a rebuild of the table can delete every font.
    SelectObject(dc, c.initial_font);
    c.first = first;
    c.covered = covered;
    c.background = background_color;
    c.baseline = baseline;
    c.valid = true;
}

void ShowNewVersionBox(HWND strip) {
    std::string url;
    NoticeBox box;
    {
        // The parser replaces the notice texts under meta_lock. Never wait for it here: a
        // channel registration holds it across network exchanges. Try again at the next paint.
        std::unique_lock<std::recursive_mutex> lock(meta_lock, std::try_to_lock);
        if (!lock.owns_lock()) {
            new_version_pending = 1;
            return;
        }
        box = MakeNoticeBox(LoadMessageText(13), LoadMessageText(14), announced_version,
                            notice_text, notice_title);
        url = notice_url;
    }
    if (MessageBoxA(strip, box.text.c_str(), box.caption.c_str(), MB_YESNO | MB_ICONINFORMATION) ==
        IDYES) {
        GetPlatform().OpenLink(url);
    }
}

}  // namespace

void DrawBitmap(HDC target, HBITMAP bitmap, int x, int y) {
    BITMAP info;
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return;
    HDC source = CreateCompatibleDC(target);
    if (!source) return;
    HGDIOBJ previous = SelectObject(source, bitmap);
    BitBlt(target, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, previous);
    DeleteDC(source);
}

void ReleasePaintCache() {
    FreeCanvas(&cache.canvas);
    FreeStamp(&cache.logo);
    FreeStamp(&cache.separator);
    if (cache.memory) {
        if (cache.initial_bitmap) SelectObject(cache.memory, cache.initial_bitmap);
        if (cache.initial_font) SelectObject(cache.memory, cache.initial_font);
        DeleteDC(cache.memory);
    }
    if (cache.bitmap) DeleteObject(cache.bitmap);
    cache = PaintCache();
}

void PaintStrip(HWND strip) {
    // The close flag comes from the close request, a fatal first exchange or a restart.
    if (!first_request_sent || close_flag) {
        DestroyWindow(strip);
        return;
    }
    if (new_version_pending.exchange(0)) ShowNewVersionBox(strip);

    std::lock_guard<std::recursive_mutex> lock(headline_lock);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(strip, &ps);
    if (!dc) return;
    if (!PrepareMemory(dc)) {
        EndPaint(strip, &ps);
        return;
    }
    PrepareStamp(dc, bitmap_logo, &cache.logo);
    PrepareStamp(dc, bitmap_separator, &cache.separator);
    // Each paint starts from the context's own font, as a fresh context would.
    SelectObject(cache.memory, cache.initial_font);

    // Layout: measure what the parser filled since the last paint, find the tallest text.
    // The signature notices any change of the ring that the canvas would not show.
    int32_t max_height = 0, max_ascent = 0;
    bool measured_now = false;
    uint64_t signature = headline_slots.size();
    for (HeadlineSlot& slot : headline_slots) {
        if (slot.filled && !slot.measured) {
            MeasureSlot(&slot);
            measured_now = true;
        }
        if (slot.height > max_height) max_height = slot.height;
        if (slot.ascent > max_ascent) max_ascent = slot.ascent;
        slot.on_screen = 0;
        signature = signature * 1000003u ^
                    (static_cast<uint64_t>(static_cast<uint32_t>(slot.width)) << 2 |
                     static_cast<uint64_t>(slot.filled ? 1 : 0) << 1 | (slot.measured ? 1 : 0));
    }

    SelectObject(cache.memory, cache.initial_font);  // measuring done; keep no table font

    const int logo_width = cache.logo.dc ? cache.logo.width : logo_size.cx;
    const int logo_height = cache.logo.dc ? cache.logo.height : logo_size.cy;
    const int32_t height = StripHeightFor(max_height, logo_height);
    if (height != strip_height) {
        strip_height = height;
        RECT outer;
        GetWindowRect(strip, &outer);
        SetWindowPos(strip, nullptr, 0, 0, outer.right - outer.left, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT client;
    GetClientRect(strip, &client);
    const int width = client.right;
    const int client_height = client.bottom;
    if (!PrepareBitmap(dc, width, client_height)) {
        EndPaint(strip, &ps);
        return;
    }

    const int32_t count = static_cast<int32_t>(headline_slots.size());
    const int32_t first = first_slot_index >= 0 && first_slot_index < count ? first_slot_index : 0;
    const int offset = scroll_offset > 0 ? scroll_offset : 0;
    const int first_width = count > 0 ? headline_slots[first].width : 0;
    const int text_width = width > logo_width ? width - logo_width : 0;
    const int baseline = BaselineY(client_height, max_height, max_ascent);
    Canvas& canvas = cache.canvas;
    const bool fresh = canvas.valid && !measured_now && canvas.signature == signature &&
                       canvas.first == first && canvas.background == background_color &&
                       canvas.height == client_height && canvas.baseline == baseline &&
                       canvas.covered >= offset + text_width;
    HDC memory = cache.memory;
    SetBkColor(memory, background_color);
    bool drawn = fresh;
    if (!fresh) {
        const int covered = text_width + (first_width > offset ? first_width : offset + 1);
        if (PrepareCanvas(dc, covered, client_height)) {
            RenderCanvas(first, covered, client_height, baseline);
            canvas.signature = signature;
            drawn = true;
        }
    }
    if (drawn) {
        BitBlt(memory, 0, 0, text_width, client_height, canvas.dc, offset, 0, SRCCOPY);
    } else {
        FillOpaque(memory, 0, 0, text_width, client_height);
    }
    ForEachDrawnSlot(headline_slots, first, offset, width,
                     [&](int32_t index, int32_t) { headline_slots[index].on_screen = 1; });

    // The logo covers whatever scrolls beneath the strip's right end.
    FillOpaque(memory, width - logo_width, 0, width, client_height);
    Stamp(memory, cache.logo, width - logo_width, (client_height - logo_height) / 2);

    BitBlt(dc, 0, 0, width, client_height, memory, 0, 0, SRCCOPY);
    EndPaint(strip, &ps);
}
