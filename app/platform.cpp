// Default platform: built-in texts, the C clock, no window.
#include "app/platform.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {
// Fallback used until SetPlatform installs another and again whenever SetPlatform is given null.
Platform g_default_platform;
// Atomic pointer, so a swap made on one thread is seen by callers on others.
std::atomic<Platform*> g_platform{&g_default_platform};
}  // namespace

std::string Platform::LoadText(int id) { return BuiltinText(id); }

uint32_t Platform::Now() { return static_cast<uint32_t>(std::time(nullptr)); }

void Platform::Sleep(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

Platform& GetPlatform() { return *g_platform.load(); }

void SetPlatform(Platform* platform) {
    // Null reinstalls the built-in default rather than leaving no platform.
    g_platform.store(platform ? platform : &g_default_platform);
}
