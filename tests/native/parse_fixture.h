// Shared pieces of the parser tests: a platform that records what the parser asks of the
// window, a fixture that puts the shared state back between tests, and builders of small
// headline documents.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/platform.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "doc/records.h"

class RecordingPlatform : public Platform {
   public:
    void SetTrayTip(const std::string& tip) override { tips.push_back(tip); }
    // Autohide may wait for the hover pause, so it must run with the ring's lock free: another
    // thread must be able to take it at this moment.
    void ApplyAutohide() override {
        ++autohide_calls;
        news_count_at_autohide = news_count;
        bool free = false;
        std::thread probe([&free] {
            free = headline_lock.try_lock();
            if (free) headline_lock.unlock();
        });
        probe.join();
        lock_free_at_autohide = lock_free_at_autohide && free;
    }

    std::vector<std::string> tips;
    int autohide_calls = 0;
    int news_count_at_autohide = -1;
    bool lock_free_at_autohide = true;
};

class ParseTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ResetSharedState();
        ResetDocumentState();
        SetPlatform(&platform_);
        SetSettingsStore(&store_);
    }
    void TearDown() override {
        SetPlatform(nullptr);
        SetSettingsStore(nullptr);
        ResetSharedState();
        ResetDocumentState();
    }
    // Later request cycles are recognised by a non-negative elapsed counter.
    static void LaterCycle() { elapsed_ms = 0; }

    RecordingPlatform platform_;
    MemorySettingsStore store_;
};

inline std::string RunOf(const std::string& content, const std::string& extra = "") {
    return "<text><content>" + content + "</content>" + extra + "</text>";
}
inline std::string Item(const std::string& runs, const std::string& extra = "") {
    return "<item>" + runs + extra + "</item>";
}
inline std::string Doc(int found, const std::vector<std::string>& items,
                       const std::string& tail = "") {
    std::string doc = "<timeout>60</timeout><found>" + std::to_string(found) + "</found>";
    for (const std::string& item : items) doc += item;
    return doc + tail;
}
// Text of a slot's first run, or "" for a slot without runs.
inline std::string FirstText(const HeadlineSlot& slot) {
    return slot.runs.empty() ? std::string() : slot.runs[0].text;
}
