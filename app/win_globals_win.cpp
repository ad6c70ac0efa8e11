// Definitions of the Win32 handles and values of app/win_globals.h, the message text slots and
// the resource loading of start-up. The main thread writes all of these before the worker
// threads start (cached_window_rect later by the window thread only) and frees them at shutdown
// after the workers have ended; the message slots are filled by whichever thread shows a message.
#include "app/win_globals.h"

#include <cstring>

#include "resources/resource.h"

HINSTANCE app_instance;
HWND strip_window;
HICON icon_app;
HICON icon_tray;
HBITMAP bitmap_logo;
HBITMAP bitmap_106;
HBITMAP bitmap_separator;
HBITMAP bitmap_mark_on;
HBITMAP bitmap_mark_off;
SIZE logo_size, bitmap_106_size, separator_size;
int logpixelsy = 96;
RECT cached_window_rect;
HBRUSH white_brush;
HANDLE scroll_thread_handle;
HANDLE news_thread_handle;
char message_slots[kMessageSlotCount][kMessageSlotSize];

std::string LoadMessageText(int id) {
    char text[kMessageSlotSize] = {};
    int length = LoadStringA(app_instance ? app_instance : GetModuleHandleA(nullptr),
                             static_cast<UINT>(id), text, sizeof text);
    return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

int LoadMessageText(int id, int slot) {
    if (slot < 0 || slot >= kMessageSlotCount) return 0;
    std::memset(message_slots[slot], 0, kMessageSlotSize);
    std::string text = LoadMessageText(id);
    std::memcpy(message_slots[slot], text.data(), text.size());  // at most 1023 bytes
    return static_cast<int>(text.size());
}

std::string FormatMessageText(int id, const std::string& argument) {
    // Replaced by hand, not with printf: the text comes from the resources and the argument from
    // the settings, and neither may bring in further conversions.
    std::string text = LoadMessageText(id), out;
    bool used = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            if (text[i + 1] == 's' && !used) {
                out += argument;
                used = true;
                ++i;
                continue;
            }
            if (text[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

namespace {

HBITMAP LoadBitmapResource(HINSTANCE instance, int id, SIZE* size) {
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (size) {
        BITMAP info = {};
        if (bitmap && GetObjectA(bitmap, sizeof info, &info)) {
            size->cx = info.bmWidth;
            size->cy = info.bmHeight;
        } else {
            size->cx = size->cy = 0;
        }
    }
    return bitmap;
}

HICON LoadIconResource(HINSTANCE instance, int id) {
    // The icons exist only in their 16-colour 16 x 16 form.
    return static_cast<HICON>(
        LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, LR_VGACOLOR));
}

}  // namespace

bool LoadWindowResources(HINSTANCE instance) {
    icon_app = LoadIconResource(instance, IDI_APP);
    icon_tray = LoadIconResource(instance, IDI_TRAY);
    bitmap_logo = LoadBitmapResource(instance, IDB_LOGO, &logo_size);
    bitmap_106 = LoadBitmapResource(instance, IDB_BULLET, &bitmap_106_size);
    bitmap_separator = LoadBitmapResource(instance, IDB_SEPARATOR, &separator_size);
    bitmap_mark_on = LoadBitmapResource(instance, IDB_GROUP_OPEN, nullptr);
    bitmap_mark_off = LoadBitmapResource(instance, IDB_GROUP_CLOSED, nullptr);
    return icon_app && icon_tray && bitmap_logo && bitmap_106 && bitmap_separator &&
           bitmap_mark_on && bitmap_mark_off;
}

void FreeWindowResources() {
    HBITMAP* bitmaps[] = {&bitmap_logo, &bitmap_106, &bitmap_separator, &bitmap_mark_on,
                          &bitmap_mark_off};
    for (HBITMAP* bitmap : bitmaps) {
        if (*bitmap) DeleteObject(*bitmap);
        *bitmap = nullptr;
    }
    HICON* icons[] = {&icon_app, &icon_tray};
    for (HICON* icon : icons) {
        if (*icon) DestroyIcon(*icon);
        *icon = nullptr;
    }
}
