// Endpoint text rules and the endpoint cache, with a fake host look-up that knows two names and
// counts its calls. Single-threaded; each test starts from an empty cache.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/endpoint.h"

namespace {

std::vector<std::string> g_looked_up;

bool FakeLookup(const std::string& host, uint8_t address[4]) {
    g_looked_up.push_back(host);
    static const uint8_t kNewsLv[4] = {10, 0, 0, 5};
    static const uint8_t kExample[4] = {192, 0, 2, 7};
    if (host == "news.lv") {
        std::memcpy(address, kNewsLv, 4);
        return true;
    }
    if (host == "example.org") {
        std::memcpy(address, kExample, 4);
        return true;
    }
    return false;
}

class EndpointTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ClearEndpointCache();
        SetHostLookup(FakeLookup);
        g_looked_up.clear();
    }
    void TearDown() override {
        SetHostLookup(nullptr);
        ClearEndpointCache();
    }
};

bool IsAllZero(const Endpoint& e) {
    return e.family == 0 && e.port == 0 && e.address[0] == 0 && e.address[1] == 0 &&
           e.address[2] == 0 && e.address[3] == 0;
}

std::string Dotted(const Endpoint& e) {
    return std::to_string(e.address[0]) + "." + std::to_string(e.address[1]) + "." +
           std::to_string(e.address[2]) + "." + std::to_string(e.address[3]);
}

}  // namespace

TEST_F(EndpointTest, TextRules) {
    struct Case {
        const char* text;
        int result;
        int port;
        const char* address;
        const char* looked_up;  // the host handed to the look-up; "" when none is made
    };
    const Case cases[] = {
        // Dotted IPv4 addresses are used as they stand, whether or not a name belongs to them.
        {"127.0.0.1:8080", 1, 8080, "127.0.0.1", ""},
        {"192.0.2.200", 1, 80, "192.0.2.200", ""},
        {"http://10.1.2.3:99/feed.xml", 1, 99, "10.1.2.3", ""},
        {"1.2.3.256", 0, 0, "", "1.2.3.256"},
        {"1.2.3", 0, 0, "", "1.2.3"},
        // Ports.
        {"news.lv", 1, 80, "10.0.0.5", "news.lv"},
        {"news.lv:8080", 1, 8080, "10.0.0.5", "news.lv"},
        {"news.lv:0", 1, 80, "10.0.0.5", "news.lv"},
        {"news.lv:", 1, 80, "10.0.0.5", "news.lv"},
        {"news.lv:65535", 1, 65535, "10.0.0.5", "news.lv"},
        {"news.lv:65536", 0, 0, "", ""},
        {"news.lv:-5", 0, 0, "", ""},
        {"news.lv:99999999999999999999", 0, 0, "", ""},
        // Schemes and their default ports.
        {"https://news.lv", 1, 443, "10.0.0.5", "news.lv"},
        {"https://news.lv/rss", 1, 443, "10.0.0.5", "news.lv"},
        {"https://news.lv:/rss", 1, 80, "10.0.0.5", "news.lv"},
        {"https://news.lv:8443/rss", 1, 8443, "10.0.0.5", "news.lv"},
        {"http://news.lv", 1, 80, "10.0.0.5", "news.lv"},
        {"ftp://news.lv/file", 1, 21, "10.0.0.5", "news.lv"},
        {"ftps://news.lv/file", 1, 22, "10.0.0.5", "news.lv"},
        {"http://news.lv:8080:9090/", 1, 8080, "10.0.0.5", "news.lv"},
        // Paths are ignored; a colon in the path after a scheme is the port colon.
        {"http://news.lv/a/b/feed.xml?x=1", 1, 80, "10.0.0.5", "news.lv"},
        {"news.lv/a/feed.xml", 1, 80, "10.0.0.5", "news.lv"},
        {"http://news.lv/feed?time=a:b", 1, 80, "10.0.0.5", "news.lv"},
        {"http://news.lv/p:81", 1, 81, "10.0.0.5", "news.lv"},
        // Letter case does not matter to the rules; the look-up gets the lower-cased host.
        {"HTTPS://NEWS.LV/RSS", 1, 443, "10.0.0.5", "news.lv"},
        {"Example.Org:81", 1, 81, "192.0.2.7", "example.org"},
        // Failures leave the endpoint all zero.
        {"unknown.example", 0, 0, "", "unknown.example"},
        {"", 0, 0, "", ""},
        {"http://", 0, 0, "", ""},
        {"http:///path", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ClearEndpointCache();
        g_looked_up.clear();
        Endpoint endpoint;
        endpoint.port = 1234;  // must be cleared on failure too
        ASSERT_EQ(ResolveEndpoint(c.text, &endpoint), c.result);
        if (c.result) {
            EXPECT_EQ(endpoint.family, kEndpointFamilyInet);
            EXPECT_EQ(endpoint.port, c.port);
            EXPECT_EQ(Dotted(endpoint), c.address);
        } else {
            EXPECT_TRUE(IsAllZero(endpoint));
        }
        std::vector<std::string> expected_lookups;
        if (*c.looked_up) expected_lookups.push_back(c.looked_up);
        EXPECT_EQ(g_looked_up, expected_lookups);
    }
}

TEST_F(EndpointTest, CacheIsKeyedByTheExactText) {
    Endpoint endpoint;
    ASSERT_EQ(ResolveEndpoint("News.lv:8080", &endpoint), 1);
    ASSERT_EQ(ResolveEndpoint("News.lv:8080", &endpoint), 1);
    EXPECT_EQ(g_looked_up.size(), 1u);
    EXPECT_EQ(endpoint.port, 8080);

    // Other letter case: a second look-up and a second entry; both are then served cached.
    ASSERT_EQ(ResolveEndpoint("news.lv:8080", &endpoint), 1);
    EXPECT_EQ(g_looked_up.size(), 2u);
    ASSERT_EQ(ResolveEndpoint("News.lv:8080", &endpoint), 1);
    ASSERT_EQ(ResolveEndpoint("news.lv:8080", &endpoint), 1);
    EXPECT_EQ(g_looked_up.size(), 2u);
    EXPECT_EQ(Dotted(endpoint), "10.0.0.5");

    // The cache answers even when the look-up would now fail.
    SetHostLookup([](const std::string&, uint8_t*) { return false; });
    ASSERT_EQ(ResolveEndpoint("News.lv:8080", &endpoint), 1);
    EXPECT_EQ(endpoint.port, 8080);
    SetHostLookup(FakeLookup);

    ClearEndpointCache();
    ASSERT_EQ(ResolveEndpoint("News.lv:8080", &endpoint), 1);
    EXPECT_EQ(g_looked_up.size(), 3u);
}

TEST_F(EndpointTest, FailureCachesNothing) {
    Endpoint endpoint;
    EXPECT_EQ(ResolveEndpoint("later.lv", &endpoint), 0);
    EXPECT_EQ(ResolveEndpoint("later.lv", &endpoint), 0);
    EXPECT_EQ(g_looked_up.size(), 2u);

    // Once the name resolves, it is found and cached.
    SetHostLookup([](const std::string&, uint8_t* address) {
        std::memset(address, 9, 4);
        return true;
    });
    EXPECT_EQ(ResolveEndpoint("later.lv", &endpoint), 1);
    EXPECT_EQ(Dotted(endpoint), "9.9.9.9");
}

TEST(DefaultHostLookupTest, ResolvesLocalhostAndRefusesEmpty) {
    uint8_t address[4] = {0, 0, 0, 0};
    EXPECT_TRUE(DefaultHostLookup("localhost", address));
    EXPECT_EQ(address[0], 127);
    EXPECT_FALSE(DefaultHostLookup("", address));
}
