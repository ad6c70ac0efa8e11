// Start-up rules that need no window system: the command line, the first-start values, the
// installation identifier, the UTC correction, the proxy rules, the stored-value clamps, the
// strip's default geometry and the web-address test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/command_line.h"
#include "app/config.h"
#include "app/first_start.h"
#include "app/install_id.h"
#include "app/settings.h"
#include "app/startup_rules.h"
#include "app/web_link.h"

// Each option is found by searching the whole line for its text. -multi is on for "yes", "1" and
// "12" and off for "0" and "no". A -server value runs to the next blank or tab, and an empty value
// still sets has_server.
TEST(CommandLine, OptionsBySubstringSearch) {
    struct Row {
        const char* line;
        bool close, multi, debug, has_server;
        const char* server;
    } rows[] = {
        {"", false, false, false, false, ""},
        {"-close", true, false, false, false, ""},
        {"x-closey", true, false, false, false, ""},  // a substring counts wherever it stands
        {"-multi=yes", false, true, false, false, ""},
        {"-multi=1", false, true, false, false, ""},
        {"-multi=12", false, true, false, false, ""},
        {"-multi=0", false, false, false, false, ""},
        {"-multi=no -debug", false, false, true, false, ""},
        {"-server=news.example:81 -debug", false, false, true, true, "news.example:81"},
        {"-debug -server=h", false, false, true, true, "h"},
        {"-server=\t-debug", false, false, true, true, ""},
        {"-server=", false, false, false, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        CommandLineOptions options = ParseCommandLine(row.line);
        EXPECT_EQ(options.close, row.close);
        EXPECT_EQ(options.multi, row.multi);
        EXPECT_EQ(options.debug, row.debug);
        EXPECT_EQ(options.has_server, row.has_server);
        EXPECT_EQ(options.server, row.server);
    }
}

// A -server value of 1500 characters is cut to its first 1023, and an option after it is still
// found.
TEST(CommandLine, PathAndLongValuesAreCut) {
    CommandLineOptions options = ParseCommandLine("-path=/news/get.php -multi=1");
    EXPECT_TRUE(options.has_path);
    EXPECT_EQ(options.path, "/news/get.php");
    options = ParseCommandLine("-server=" + std::string(1500, 'h') + " -debug");
    EXPECT_EQ(options.server, std::string(1023, 'h'));
    EXPECT_TRUE(options.debug);
}

// A port counts only when the whole value is a number from 1 up. 0, negatives, trailing letters,
// an empty value and 70000 all leave has_port false and port 0.
TEST(CommandLine, PortReadOnlyWhenPositive) {
    struct Row {
        const char* line;
        bool accepted;
        int port;
    } rows[] = {
        {"-port=8080", true, 8080}, {"-port=1 -debug", true, 1},
        {"-port=0", false, 0},      {"-port=-5", false, 0},
        {"-port=80x", false, 0},    {"-port=", false, 0},
        {"-port=70000", false, 0},  {"", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        CommandLineOptions options = ParseCommandLine(row.line);
        EXPECT_EQ(options.has_port, row.accepted);
        EXPECT_EQ(options.port, row.port);
    }
}

// The comma list is split, blanks around each id are dropped and empty items skipped, so " 7 ,, 9"
// yields 7 and 9. Each id becomes a bracketed record in menu2 and a menu2[]= pair in firstcmd,
// after onpage_r=10.
TEST(FirstStart, ValuesFromIdentifiers) {
    FirstStartValues values = FirstStartDefaults("101,102,103,104,105");
    EXPECT_EQ(values.menu2, "[101][102][103][104][105]");
    EXPECT_EQ(values.onpage, "[10]");
    EXPECT_EQ(values.firstcmd,
              "&onpage_r=10&menu2[]=101&menu2[]=102&menu2[]=103&menu2[]=104&menu2[]=105");
    values = FirstStartDefaults(" 7 ,, 9");
    EXPECT_EQ(values.menu2, "[7][9]");
    EXPECT_EQ(values.firstcmd, "&onpage_r=10&menu2[]=7&menu2[]=9");
}

// Points the settings functions at a fresh in-memory store for each test and detaches it
// afterwards, so no values carry over between tests.
class FirstStartStore : public ::testing::Test {
   protected:
    void SetUp() override { SetSettingsStore(&store_); }
    void TearDown() override { SetSettingsStore(nullptr); }
    MemorySettingsStore store_;
};

// On an empty store the call returns true and writes exactly three values.
TEST_F(FirstStartStore, WrittenOnlyOnAFreshKey) {
    EXPECT_TRUE(WriteFirstStartDefaults());
    FirstStartValues expected = FirstStartDefaults(DefaultSourceIdentifiers());
    EXPECT_EQ(ReadSettingString("[menu2[]]"), expected.menu2);
    EXPECT_EQ(ReadSettingString("[onpage_r]"), "[10]");
    EXPECT_EQ(ReadSettingString("firstcmd"), expected.firstcmd);
    EXPECT_EQ(store_.Values().size(), 3u);

    // Either value alone marks the key as used: nothing is written over the user's choices.
    const char* kept[] = {"[menu2[]]", "firstcmd"};
    for (const char* name : kept) {
        SCOPED_TRACE(name);
        store_.Clear();
        WriteSettingString(name, "[7]");
        EXPECT_FALSE(WriteFirstStartDefaults());
        EXPECT_EQ(store_.Values().size(), 1u);
    }
}

// A new RuntimeRand gives the same fixed sequence every time, so its output can be checked value
// by value.
TEST(InstallId, RuntimeRandSequence) {
    RuntimeRand rand;
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected) EXPECT_EQ(rand.Next(), value);
}

// CtimeBytes yields the 24-character ctime text plus its newline and terminating zero, 26 bytes in
// all. InstallIdFromCtime turns exactly those 26 into an identifier and returns an empty string
// for only the first 25.
TEST(InstallId, FromFixedTime) {
    std::tm t{};
    t.tm_year = 80;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_wday = 3;
    t.tm_hour = 2;
    t.tm_min = 3;
    t.tm_sec = 55;
    std::string bytes = CtimeBytes(t);
    EXPECT_EQ(bytes, std::string("Wed Jan 02 02:03:55 1980\n", 25) + '\0');
    EXPECT_EQ(InstallIdFromCtime(bytes), "b31477fcfa3a220e67bb9678d345d07f");
    EXPECT_EQ(InstallIdFromCtime(bytes.substr(0, 25)), "");

    std::string id = GenerateInstallId(std::time(nullptr));
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// Runs a test body with TZ set, restoring the previous zone afterwards.
class TimeZone {
   public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    explicit TimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", zone, 1);
        // tzset makes the C library read TZ again; without it the time functions could keep the
        // previous zone.
        tzset();
    }
    ~TimeZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

   private:
    // Tells an unset TZ from an empty one, so the destructor unsets it rather than writing an
    // empty zone.
    bool had_ = false;
    std::string old_;
};

// The correction is the offset east of UTC in seconds, while POSIX TZ strings count west as
// positive: EET-2 gives 7200 and EST5 gives -18000.
TEST(UtcCorrection, FollowsTheZone) {
    struct Row {
        const char* zone;
        int32_t correction;
    } rows[] = {
        {"UTC0", 0},
        {"EET-2", 7200},
        {"EST5", -18000},
        // 2001-09-09 is summer time in Riga: the zone's 2 hours, less the daylight hour.
        {"EET-2EEST,M3.5.0/3,M10.5.0/4", 3600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        TimeZone zone(row.zone);
        EXPECT_EQ(UtcCorrection(), row.correction);
    }
}

TEST(StartupRules, OsDescriptor) {
    EXPECT_EQ(OsDescriptor(2, 5, 1), "NT,5,1");
    EXPECT_EQ(OsDescriptor(1, 4, 10), "9X,4,10");
    EXPECT_EQ(OsDescriptor(0, 3, 11), "31,3,11");
    EXPECT_EQ(OsDescriptor(3, 10, 0), "??,10,0");
}

// A missing value means the system proxy. Stored 0 and 3 give none, 1 and 4 the system proxy, 2
// the program's own, and negative values come back unchanged.
TEST(StartupRules, ProxyMode) {
    struct Row {
        bool exists;
        int32_t stored;
        int mode;
    } rows[] = {{false, 0, kProxySystem}, {true, 0, kProxyNone},   {true, 1, kProxySystem},
                {true, 2, kProxyOwn},     {true, 4, kProxySystem}, {true, 3, kProxyNone},
                {true, -1, -1},           {true, -2, -2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.exists << " " << row.stored);
        EXPECT_EQ(ProxyMode(row.exists, row.stored), row.mode);
    }
}

// The text after "http=" is taken up to the next ';', wherever that entry stands. Without such an
// entry the whole list is returned.
TEST(StartupRules, ProxyServerList) {
    struct Row {
        const char* list;
        const char* proxy;
    } rows[] = {
        {"proxy.lan:3128", "proxy.lan:3128"},
        {"http=web:80;https=sec:443;ftp=f:21", "web:80"},
        {"ftp=f:21;http=web:8080", "web:8080"},
        {"https=sec:443", "https=sec:443"},  // no "http=" entry: the list is taken whole
        {"http=", ""},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.list);
        EXPECT_EQ(ProxyFromServerList(row.list), row.proxy);
    }
}

// Font sizes land between 8 and 12, with 10 when nothing is stored, and the int extremes give 12
// and 8.
TEST(StartupRules, StoredValueClamps) {
    struct SizeRow {
        bool exists;
        int32_t stored, base;
    } sizes[] = {{true, 5, 10}, {true, 3, 8},  {true, 9, 12},          {false, 0, 10},
                 {true, 4, 8},  {true, 6, 12}, {true, 2147483647, 12}, {true, -2147483647 - 1, 8}};
    for (const SizeRow& row : sizes) {
        SCOPED_TRACE(testing::Message() << "size " << row.exists << " " << row.stored);
        EXPECT_EQ(BaseFontSize(row.exists, row.stored), row.base);
    }
    // Speed is held to 1..3, with 2 when nothing is stored. Speed 1 gives interval 20 and step 2,
    // speed 2 gives 40 and 1, and speed 3 gives 80 and 1.
    struct SpeedRow {
        bool exists;
        int32_t stored, speed, interval, step;
    } speeds[] = {{true, 0, 1, 20, 2}, {true, -4, 1, 20, 2}, {true, 1, 1, 20, 2},
                  {true, 2, 2, 40, 1}, {true, 3, 3, 80, 1},  {true, 7, 3, 80, 1},
                  {false, 0, 2, 40, 1}};
    for (const SpeedRow& row : speeds) {
        SCOPED_TRACE(testing::Message() << "speed " << row.exists << " " << row.stored);
        int32_t speed = SpeedSetting(row.exists, row.stored);
        EXPECT_EQ(speed, row.speed);
        int32_t interval = 0, step = 0;
        StepForStartupSpeed(speed, &interval, &step);
        EXPECT_EQ(interval, row.interval);
        EXPECT_EQ(step, row.step);
    }
    // The refresh index is clamped to 0..6. Autohide stays 1 only for a stored 1, while 0, 2 and
    // -1 give 0.
    const int32_t refresh[][2] = {{-3, 0}, {0, 0}, {4, 4}, {6, 6}, {9, 6}};
    for (const auto& row : refresh) EXPECT_EQ(ChannelRefreshIndex(row[0]), row[1]) << row[0];
    const int32_t autohide[][2] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
    for (const auto& row : autohide) EXPECT_EQ(AutohideSetting(row[0]), row[1]) << row[0];
}

// With no stored values the strip starts at x 0, spans the screen width, keeps the given height
// and sits 85 pixels above the bottom, so y is 715 on an 800-high screen. Stored values marked
// present replace width and position, even a negative y.
TEST(StartupRules, StripGeometry) {
    StripGeometry g = DefaultStripGeometry(1280, 800, 30, {}, {}, {});
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 800 - 85);
    EXPECT_EQ(g.width, 1280);
    EXPECT_EQ(g.height, 30);
    g = DefaultStripGeometry(1280, 800, 30, {true, 640}, {true, 0}, {true, -10});
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, -10);
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 30);
}

TEST(WebLink, OnlyHttpAndHttps) {
    struct Row {
        const char* address;
        bool web;
    } rows[] = {
        {"http://news.example/a", true},
        {"HTTPS://News.Example/", true},
        {"hTtP://x", true},
        {"https://", true},
        {"file:///c:/windows/calc.exe", false},
        {"c:\\windows\\calc.exe", false},
        {"mailto:a@b.lv", false},
        {" http://x", false},
        {"http:/x", false},
        {"", false},
        {"javascript:alert(1)", false},
        {"httpx://x", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(IsWebLink(row.address), row.web);
    }
}
