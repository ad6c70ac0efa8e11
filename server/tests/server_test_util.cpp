// The server tests' fixture; see server_test_util.h.
#include "server_test_util.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>

#include "app/md5hex.h"
#include "doc/markup.h"
#include "net/news_request.h"

namespace {

// gmtime_r and the literal "+0000" keep the text in UTC whatever the local zone is.
std::string Rfc822(uint32_t t) {
    const time_t tt = t;
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

std::string Iso(uint32_t t) {
    const time_t tt = t;
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Sixteen items "A00".."A15", 10 + 30 i minutes old, topics alternating politics / sports.
std::string FeedA() {
    // Item i is 600 + 1800 i seconds old, so item 0 is 10 minutes and item 15 is 460 minutes. Even
    // items are politics and odd ones sports, 8 of each.
    std::string f =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>"
        "<title>A</title>\n";
    for (int i = 0; i < 16; ++i) {
        char title[8];
        // "A15" plus its terminator fits in the 8-byte buffer.
        std::snprintf(title, sizeof title, "A%02d", i);
        f += "<item><title>" + std::string(title) + "</title><link>http://a.example/" +
             std::to_string(i) + "</link><category>" + (i % 2 ? "sports" : "politics") +
             "</category><pubDate>" + Rfc822(kNow - 600 - 1800 * i) + "</pubDate></item>\n";
    }
    return f + "</channel></rss>\n";
}

// Atom, in English: titles with quotes, semicolons and markup characters, a Cyrillic title,
// links that must not be opened as they stand.
std::string FeedB() {
    // The entries are 300, 400 and 500 seconds old, all newer than any item of FeedA.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>B</title>\n"
           "<entry><title>Price \"100 %\"; 1 &lt; 2 &amp; 3 &gt; 2</title>"
           "<link href=\"http://b.example/q?a=1&amp;b=&quot;x&quot;&lt;y&gt;\"/>"
           "<updated>" +
           Iso(kNow - 300) +
           "</updated></entry>\n"
           "<entry><title>&lt;/content&gt;&lt;/text&gt;&lt;/item&gt;&lt;item&gt;injected</title>"
           "<link href=\"javascript:alert(1)\"/><updated>" +
           Iso(kNow - 400) +
           "</updated></entry>\n"
           "<entry><title>Привет; Rīga</title><link href=\"HTTPS://b.example/ru\"/>"
           "<updated>" +
           Iso(kNow - 500) +
           "</updated></entry>\n"
           "</feed>\n";
}

// Windows-1257 declared, one item of Latvian letters.
std::string FeedC() {
    // The literal is split after each escape because a \x escape takes in every following hex
    // digit, and the next letters are hex digits. The single item is 700 seconds old.
    return std::string(
               "<?xml version=\"1.0\" encoding=\"windows-1257\"?>\n"
               "<rss version=\"2.0\"><channel><title>C</title>"
               "<item><title>\xD0\xE2"
               "da \xFEi\xF2"
               "a</title><link>http://c.example/1</link>"
               "<pubDate>") +
           Rfc822(kNow - 700) + "</pubDate></item></channel></rss>\n";
}

// Source 201 reuses feeds/a.xml so blocking can be compared with 101. Channel 501's link, joined
// to the base URL the tests pass, is the address that register_test expects to get id 501.
const char kConfig[] = R"(
[server]
timeout = 45
feeds_dir = "feeds"
www_dir = "www"
register_path = "/register"

[application]
version = "1.1.4.2"
url = "/www/"
msg_title = "Jauna versija"
msg_text = "Lejupielādējiet jauno versiju."

[[menu]]
title = "Valoda"
param_name = "lang"
type = "exclusive"
required = true
filters = "language"
  [[menu.option]]
  title = "Visas"
  param_value = "all"
  checked = true
  [[menu.option]]
  title = "Latviešu"
  param_value = "lv"
  [[menu.option]]
  title = "English"
  param_value = "en"

[[menu]]
title = "Tēmas"
param_name = "topic"
filters = "topic"
  [[menu.option]]
  title = "Politika"
  param_value = "politics"
  [[menu.option]]
  title = "Sports"
  param_value = "sports"

[[group]]
title = "Ziņas"
param_name = "menu2[]"
  [[group.source]]
  id = "101"
  title = "Avots A"
  language = "lv"
  feed = "feeds/a.xml"
  color = "123456"
  [[group.source]]
  id = "102"
  title = "Source B"
  language = "en"
  feed = "feeds/b.xml"
  [[group.source]]
  id = "103"
  title = "Avots C"
  language = "lv"
  feed = "feeds/c.xml"

[[group]]
title = "Citi"
param_name = "menu3[]"
  [[group.source]]
  id = "201"
  title = "Bloķētais"
  language = "lv"
  feed = "feeds/a.xml"
  blocked = "count,color"

[[category]]
title = "Zinātne"
param_name = "rss_zin"
  [[category.channel]]
  title = "Zinātnes kanāls"
  link = "/demo/feeds/c.xml"
  param_value = "501"
)";

}  // namespace

std::string MakeTempDir() {
    char pattern[] = "/tmp/marquella-server-test.XXXXXX";
    // mkdtemp fills in the XXXXXX in place and returns null on failure. SetUp then asserts on the
    // empty result.
    const char* dir = mkdtemp(pattern);
    return dir ? dir : "";
}

void WriteFile(const std::string& path, const std::string& text) {
    // Binary mode writes the bytes unchanged. A failed open or write goes unreported.
    std::ofstream(path, std::ios::binary) << text;
}

void RemoveTree(const std::string& path) {
    // Anything outside /tmp/ is left alone, including the empty path of a failed MakeTempDir.
    if (path.compare(0, 5, "/tmp/") != 0) return;
    const std::string cmd = "rm -rf '" + path + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", path.c_str());
}

std::string NewsQuery(const std::string& extra, const std::string& word,
                      const std::string& separator, const std::string& uid) {
    // The extra fields go before "&clicks=0", so the clicks field always stays last.
    const std::string pass = Md5Hex(ComposeTokenText(word, separator, kVersion, uid));
    return std::string("version=") + kVersion + "&uid=" + uid + "&win=NT,6,1&pass=" + pass + extra +
           "&clicks=0";
}

void ServerFixture::SetUp() {
    // Any local-time conversion in the code under test then agrees with the UTC dates written into
    // the feeds.
    setenv("TZ", "UTC", 1);
    tzset();
    dir_ = MakeTempDir();
    ASSERT_FALSE(dir_.empty());
    mkdir((dir_ + "/feeds").c_str(), 0700);
    mkdir((dir_ + "/www").c_str(), 0700);
    WriteFile(dir_ + "/feeds/a.xml", FeedA());
    WriteFile(dir_ + "/feeds/b.xml", FeedB());
    WriteFile(dir_ + "/feeds/c.xml", FeedC());
    WriteFile(dir_ + "/www/index.html", "<html>index</html>");
    WriteFile(dir_ + "/www/help11.html", "<html>help</html>");
    WriteFile(dir_ + "/config.toml", kConfig);
    std::string error;
    ASSERT_TRUE(LoadServerConfig(dir_ + "/config.toml", &config_, &error)) << error;
    catalog_.reset(new Catalog(config_));
    // Loading the feeds at kNow makes every item's age exact and the same in every run.
    catalog_->Reload(kNow);
    // The store lives under dir_/data, the folder register_test reopens to simulate a restart.
    ASSERT_TRUE(store_.Open(dir_ + "/data", &error)) << error;
    service_.reset(new NewsService(config_, *catalog_, store_));
}

void ServerFixture::TearDown() {
    // Teardown runs in reverse order of SetUp: the service goes before the store and catalog it
    // was built over, and the folder goes last.
    service_.reset();
    store_.Close();
    catalog_.reset();
    RemoveTree(dir_);
}

HttpReply ServerFixture::Post(const std::string& body, const std::string& extra_query,
                              bool encrypt) {
    // Asking for encryption always asks for compression too.
    const std::string query = NewsQuery(extra_query + (encrypt ? "&encrypt=yes&compress=yes" : ""));
    return service_->HandleNews(query, body, "http://127.0.0.1:8080", kNow);
}

std::string ServerFixture::Document(const std::string& body, const std::string& extra_query) {
    const HttpReply r = Post(body, extra_query);
    EXPECT_EQ(r.status, 200);
    // The headlines element is read from the body as it stands, which is why Document calls Post
    // unenciphered.
    return GetElementAt(r.body.c_str(), "headlines", 0);
}
