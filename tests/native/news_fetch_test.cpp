// The refresh cycle: the loop's timing counted in turns of an injected sleep, its gates and the
// forced request; one exchange against a loopback peer in the test (first and later passes,
// failures) and the hand-off to server_document.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/config.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "doc/records.h"
#include "net/news_fetch.h"
#include "net/news_request.h"
#include "net/reply_decode.h"

namespace {

// Counts sleeps, runs scripted actions at given sleep counts and records the sleep count at
// which each due pass starts.
class CountingHooks : public NewsFetchHooks {
public:
    // Each loop turn must sleep exactly 11 ms. The count goes up before the scripted action runs,
    // so an action keyed 1000 runs during the 1000th sleep.
    void Sleep(int milliseconds) override {
        EXPECT_EQ(milliseconds, 11);
        ++sleeps;
        auto action = actions.find(sleeps);
        if (action != actions.end()) action->second();
    }
    // Records the number of sleeps at the moment each pass starts. Raising quit_flag after
    // stop_after passes is what ends RunNewsFetchLoop.
    void NewsPass() override {
        passes.push_back(sleeps);
        if (passes.size() == stop_after) quit_flag = 1;
    }
    int sleeps = 0;
    size_t stop_after = 3;
    std::map<int, std::function<void()>> actions;
    // Holds the sleep counts at which passes started, in order.
    std::vector<int> passes;
};

class NewsLoopTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }
};

// The first pass comes at sleep 0. After each pass the count restarts, and a pass is due after the
// first sleep count whose total exceeds the interval. For example, 11 x 273 = 3003 is the first
// count above 3000.
TEST_F(NewsLoopTest, PassesInTurnsOfElevenMilliseconds) {
    struct Scenario {
        const char* name;
        int32_t interval;
        std::map<int, std::function<void()>> actions;
        std::vector<int> passes;
    } scenarios[] = {
        // 11 x 910 = 10010 is the first count above 10000.
        {"ten seconds", 10000, {}, {0, 910, 1820}},
        {"start-up interval", 3000, {}, {0, 273, 546}},
        {"menu open while due", 10000,
         {{1000, [] { menu_open = 1; }}, {2500, [] { menu_open = 0; }}}, {0, 910, 2500}},
        {"organizer open while due", 10000,
         {{1000, [] { organizer_open = 1; }}, {1900, [] { organizer_open = 0; }}},
         {0, 910, 1900}},
        {"strip not cycled", 10000,
         {{1000, [] { strip_cycled = 0; }}, {2000, [] { strip_cycled = 1; }}}, {0, 910, 2000}},
        {"forced request", 10000,
         {{100, [] { elapsed_ms = refresh_interval_ms + 1; }}}, {0, 100, 1010}},
        // The first pass goes out whatever the gates say about the interval.
        {"long interval", 600000, {{5, [] { quit_flag = 1; }}}, {0}},
    };
    // Each scenario resets the shared state, because the previous one left quit_flag raised and
    // perhaps a gate closed.
    for (Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        ResetSharedState();
        refresh_interval_ms = s.interval;
        CountingHooks hooks;
        hooks.actions = s.actions;
        RunNewsFetchLoop(hooks);
        EXPECT_EQ(hooks.passes, s.passes);
    }
}

// FirstPass records the elapsed counter each pass sees. A value of -1 marks the first pass, and 0
// marks a pass after the counter restarts.
TEST_F(NewsLoopTest, FirstPassSeesNegativeCounterAndQuitEndsTheLoop) {
    struct FirstPass : CountingHooks {
        void NewsPass() override {
            counters.push_back(elapsed_ms);
            CountingHooks::NewsPass();
        }
        std::vector<int32_t> counters;
    } hooks;
    // The loop starts by clearing this flag. The hooked passes send nothing that could raise it
    // again.
    first_request_sent = 1;
    elapsed_ms = 5000;  // whatever it held, the thread starts its own cycle
    hooks.stop_after = 2;
    RunNewsFetchLoop(hooks);
    // The second pass comes at sleep 273, the same count as with a 3000 ms interval.
    EXPECT_EQ(hooks.counters, (std::vector<int32_t>{-1, 0}));
    EXPECT_EQ(first_request_sent.load(), 0);
    EXPECT_EQ(hooks.sleeps, 274);  // the sleep after the pass that raised the flag

    // When quit is already raised on entry, the loop ends before even the first pass or sleep.
    quit_flag = 1;
    CountingHooks idle;
    RunNewsFetchLoop(idle);
    EXPECT_TRUE(idle.passes.empty());
    EXPECT_EQ(idle.sleeps, 0);
}

// ---- one exchange against a loopback peer ----

std::string FromHex(const std::string& hex) {
    // Takes two hex digits per byte. A trailing odd digit is ignored, because the loop needs both
    // digits of a pair.
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The first record of the pipeline vectors: its reply and its document.
std::map<std::string, std::string> FirstVector() {
    // The path is resolved against MARQUELLA_SOURCE_DIR. A missing file yields an empty map, and
    // SetUp's token check then fails.
    std::ifstream in(std::string(MARQUELLA_SOURCE_DIR) + "/tests/vectors/reply_pipeline.txt");
    std::map<std::string, std::string> r;
    std::string line;
    while (std::getline(in, line)) {
        // A blank line ends the record only once some key has been read, so leading blank lines
        // are skipped.
        if (line.empty() && !r.empty()) break;
        size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        // A key ending in _hex is decoded and stored under the name without the suffix.
        if (key.size() > 4 && key.substr(key.size() - 4) == "_hex")
            r[key.substr(0, key.size() - 4)] = FromHex(line.substr(eq + 1));
        else
            r[key] = line.substr(eq + 1);
    }
    return r;
}

// Accepts one connection, reads one request (head and Content-length body), answers and
// closes.
class LoopbackPeer {
public:
    // The zeroed address asks for port 0, so the system picks a free loopback port, and
    // getsockname reads it back. The serving thread starts only after listen, so a client's
    // connect can already be queued.
    explicit LoopbackPeer(std::string reply) : reply_(std::move(reply)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(listener_, 1);
        thread_ = std::thread([this] { Serve(); });
    }
    // Joins before closing the listener, so the thread's accept and recv are never cut short by
    // the close.
    ~LoopbackPeer() {
        if (thread_.joinable()) thread_.join();
        close(listener_);
    }
    uint16_t port() const { return port_; }
    // Joining first guarantees the whole request has been read before it is returned.
    std::string Request() {
        if (thread_.joinable()) thread_.join();
        return request_;
    }

private:
    // Reads until the blank line ending the head, plus as many body bytes as Content-length names.
    // The header is matched with exactly this spelling, 16 characters with the space. An empty
    // reply closes the connection without sending anything.
    void Serve() {
        int peer = accept(listener_, nullptr, nullptr);
        if (peer < 0) return;
        char chunk[4096];
        for (;;) {
            size_t head_end = request_.find("\r\n\r\n");
            if (head_end != std::string::npos) {
                size_t at = request_.find("Content-length: ");
                // stoul stops at the CR after the digits, so it parses only the length.
                size_t body = at == std::string::npos ? 0 : std::stoul(request_.substr(at + 16));
                if (request_.size() >= head_end + 4 + body) break;
            }
            ssize_t n = recv(peer, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            request_.append(chunk, static_cast<size_t>(n));
        }
        // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE in the test
        // process.
        if (!reply_.empty()) send(peer, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        close(peer);
    }

    std::string reply_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::string request_;
};

// A loopback port nothing listens on.
uint16_t ClosedPort() {
    // Binds port 0 to learn a free port, then closes without listening. A connect to that port is
    // then expected to be refused.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// Appends the name of each failure hook as it is called, so the call order can be compared with a
// row's calls string.
class RecordingHooks : public NewsFetchHooks {
public:
    void Sleep(int) override {
        ++sleeps;
        if (on_sleep) on_sleep(sleeps);
    }
    void ReportSocketFailure() override { calls += "socket;"; }
    void RemoveTrayIcon() override { calls += "tray;"; }
    void OfferProxySettings() override { calls += "proxy;"; }
    std::string calls;
    int sleeps = 0;
    std::function<void(int)> on_sleep;
};

class NewsExchangeTest : public ::testing::Test {
protected:
    // The version and uid are set to the ones the vectors were made with. The assertion stops the
    // test early when the vector file and the token composition disagree.
    void SetUp() override {
        ResetSharedState();
        ResetDocumentState();
        SetSettingsStore(&store_);
        saved_hop_ = first_hop;
        saved_uid_ = uid;
        std::copy(own_version, own_version + 4, saved_version_);
        const uint16_t version[4] = {1, 1, 4, 1};
        std::copy(version, version + 4, own_version);
        uid = "0123456789abcdeffedcba9876543210";  // the vectors' token text
        vector_ = FirstVector();
        ASSERT_EQ(vector_["token"], TokenText("1.1.4.1", uid));
    }
    void TearDown() override {
        first_hop = saved_hop_;
        uid = saved_uid_;
        std::copy(saved_version_, saved_version_ + 4, own_version);
        SetSettingsStore(nullptr);
        ResetSharedState();
        ResetDocumentState();
    }
    static void PointAt(uint16_t port) {
        first_hop = Endpoint();
        first_hop.family = 2;
        first_hop.port = port;
        const uint8_t loopback[4] = {127, 0, 0, 1};
        std::copy(loopback, loopback + 4, first_hop.address);
    }
    // Stores a known earlier document, so a test can tell whether a pass kept it, replaced it or
    // cleared it.
    static void StoreOldDocument() {
        server_document_present = true;
        server_document = "<timeout>30</timeout><found>0</found>";
    }

    MemorySettingsStore store_;
    Endpoint saved_hop_;
    std::string saved_uid_;
    uint16_t saved_version_[4];
    std::map<std::string, std::string> vector_;
};

TEST_F(NewsExchangeTest, FirstPassFetchesDecodesAndHandsOff) {
    // The stored firstcmd becomes the body of the first request, and the click count appears as
    // clicks=4.
    WriteSettingString("firstcmd", "&onpage_r=10&menu2[]=101");
    click_counter = 4;
    LoopbackPeer peer(vector_["reply"]);
    PointAt(peer.port());
    // With debugging on and a log directory set, the pass writes request.txt and logfile.txt here.
    std::string dir = ::testing::TempDir() + "/news_fetch_dump";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    SetLogDirectory(dir);
    SetDebugEnabled(true);
    RecordingHooks hooks;
    RunNewsPass(hooks);  // elapsed counter -1: the first pass
    SetDebugEnabled(false);
    SetLogDirectory("");
    std::string request = peer.Request();
    std::ifstream dump(dir + "/request.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(dump), std::istreambuf_iterator<char>()),
              request);  // the dump holds the bytes sent, CR LF line ends and all
    std::ifstream log(dir + "/logfile.txt", std::ios::binary);
    std::string log_text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(log_text.find(" -> called from reaload proc\r\n"), std::string::npos);
    // The token text is the reply's key: it never reaches a file.
    EXPECT_EQ(log_text.find("marqticks"), std::string::npos);
    EXPECT_EQ(request.find("marqticks"), std::string::npos);
    // An rfind anchored at position 0 checks that the request starts with the first-request
    // target.
    EXPECT_EQ(request.rfind("POST /?version=1.1.4.1&startup=yes&uid=", 0), 0u) << request;
    EXPECT_NE(request.find("&clicks=4 HTTP/1.0\r\n"), std::string::npos);
    // The body "&onpage_r=10&menu2[]=101" is 12 + 12 = 24 characters, so it ends the request.
    EXPECT_EQ(request.substr(request.size() - 24), "&onpage_r=10&menu2[]=101");
    EXPECT_EQ(first_request_sent.load(), 1);
    EXPECT_EQ(close_flag.load(), 0);
    EXPECT_TRUE(hooks.calls.empty());
    EXPECT_TRUE(server_document_present);
    EXPECT_EQ(server_document, vector_["document"]);
    EXPECT_EQ(refresh_interval_ms.load(), 60000);  // the parser read the document's timeout
}

TEST_F(NewsExchangeTest, FailuresOfFirstAndLaterPasses) {
    // Each row fixes whether this is the first pass and what the peer does. It then lists the
    // failure hooks expected, the two flags, and the stored document afterwards.
    struct Row {
        const char* name;
        bool first;
        bool listening;     // a peer accepts the connection
        const char* reply;  // what it answers (empty: closes at once)
        const char* calls;
        int32_t close_flag;
        int32_t first_request_sent;
        bool present;           // server_document afterwards
        const char* document;
    } rows[] = {
        {"first pass, connect refused", true, false, "", "tray;proxy;", 1, 0, true,
         "<timeout>30</timeout><found>0</found>"},
        {"later pass, connect refused", false, false, "", "", 0, 0, false, ""},
        {"first pass, nothing received", true, true, "", "", 0, 1, false, ""},
        {"later pass, nothing received", false, true, "", "", 0, 1, false, ""},
        {"later pass, short content", false, true, "<headlines>-</headlines>", "", 0, 1, true,
         kFallbackDocument},
        {"later pass, undecodable content", false, true, "<headlines>not base64!</headlines>",
         "", 0, 1, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetSharedState();
        StoreOldDocument();
        // -1 is the counter value that marks the first pass; 0 marks a later one.
        elapsed_ms = row.first ? -1 : 0;
        // The peer's destructor joins its serving thread at the end of each row.
        std::unique_ptr<LoopbackPeer> peer;
        if (row.listening) {
            peer.reset(new LoopbackPeer(row.reply));
            PointAt(peer->port());
        } else {
            PointAt(ClosedPort());
        }
        RecordingHooks hooks;
        RunNewsPass(hooks);
        EXPECT_EQ(hooks.calls, row.calls);
        EXPECT_EQ(close_flag.load(), row.close_flag);
        EXPECT_EQ(first_request_sent.load(), row.first_request_sent);
        EXPECT_EQ(server_document_present, row.present);
        EXPECT_EQ(server_document, row.document);
    }
}

// HandOffDocument sleeps one turn at a time while channels_current is 0 and rechecks quit_flag and
// close_flag.
TEST_F(NewsExchangeTest, HandOffWaitsForChannelsAndHonoursCloseAndQuit) {
    const std::string document = "<timeout>20</timeout><found>0</found>";
    RecordingHooks hooks;

    // Waits, sleeping 11 ms a turn, until the channel markup is current.
    channels_current = 0;
    hooks.on_sleep = [](int sleeps) {
        // The channels become current during the fifth sleep, so the hand-off follows after 5
        // sleeps.
        if (sleeps == 5) channels_current = 1;
    };
    HandOffDocument(&document, hooks);
    EXPECT_EQ(hooks.sleeps, 5);
    EXPECT_EQ(server_document, document);
    // The document's timeout of 20 s becomes a 20000 ms interval.
    EXPECT_EQ(refresh_interval_ms.load(), 20000);

    // The quit flag ends the wait without a hand-off.
    StoreOldDocument();
    channels_current = 0;
    hooks.sleeps = 0;
    hooks.on_sleep = [](int sleeps) {
        // Quit is raised during the third sleep. The wait stops there, and the old document is
        // neither replaced nor cleared.
        if (sleeps == 3) quit_flag = 1;
    };
    HandOffDocument(nullptr, hooks);
    EXPECT_EQ(hooks.sleeps, 3);
    EXPECT_TRUE(server_document_present);

    // With the close flag set nothing is handed off.
    quit_flag = 0;
    channels_current = 1;
    // Even with the channels current, close_flag blocks the hand-off, and the old document stays
    // as it was.
    close_flag = 1;
    HandOffDocument(nullptr, hooks);
    EXPECT_TRUE(server_document_present);
    EXPECT_EQ(server_document, "<timeout>30</timeout><found>0</found>");
}

}  // namespace
