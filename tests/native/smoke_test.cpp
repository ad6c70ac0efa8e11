/*
 * Checks the MD5 hex helper against the known digests of an empty string and "abc". Also checks
 * the settings layer on an in-memory store: a 1023-character string reads back whole, a
 * 1024-character one reads empty but still exists, integers round-trip, and a missing name reads
 * 0.
 */
#include <gtest/gtest.h>

#include "app/md5hex.h"
#include "app/settings.h"

TEST(Md5Hex, KnownDigests) {
    EXPECT_EQ(Md5Hex(std::string()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex(std::string("abc")), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Settings, LongValueReadsEmptyAndMissingIsZero) {
    MemorySettingsStore store;
    SetSettingsStore(&store);
    WriteSettingString("a", std::string(1023, 'x'));
    WriteSettingString("b", std::string(1024, 'x'));
    WriteSettingInt("n", -7);
    EXPECT_EQ(ReadSettingString("a").size(), 1023u);
    EXPECT_EQ(ReadSettingString("b"), "");
    EXPECT_EQ(ReadSettingInt("n"), -7);
    EXPECT_EQ(ReadSettingInt("missing"), 0);
    EXPECT_EQ(SettingExists("missing"), 0);
    EXPECT_EQ(SettingExists("b"), 1);
    SetSettingsStore(nullptr);
}
