// Feed parsing, date reading and shifting, and remote fetching. pugixml reports failures by
// result values; libcurl by codes; nothing here throws.
#include "server/feeds.h"

#include <curl/curl.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "doc/text_decode.h"
#include "server/markup_text.h"

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The encoding named in the XML declaration, lower-case; empty when there is none.
std::string DeclaredEncoding(const std::string& bytes) {
    // Only a declaration at the very start counts, optionally after a UTF-8 byte order mark.
    // "encoding" must occur before the first "?>". For example, <?xml version="1.0"
    // encoding="ISO-8859-1"?> yields "iso-8859-1".
    if (bytes.compare(0, 5, "<?xml") != 0 && bytes.compare(0, 8, "\xEF\xBB\xBF<?xml") != 0)
        return std::string();
    const size_t end = bytes.find("?>");
    const size_t at = bytes.find("encoding", 0);
    if (end == std::string::npos || at == std::string::npos || at > end) return std::string();
    size_t q = bytes.find_first_of("\"'", at);
    if (q == std::string::npos || q > end) return std::string();
    // The closing quote must be the same character as the opening one, and both must lie before
    // "?>"; otherwise the result is empty, which is read as UTF-8.
    const size_t q2 = bytes.find(bytes[q], q + 1);
    if (q2 == std::string::npos || q2 > end) return std::string();
    return Lower(bytes.substr(q + 1, q2 - q - 1));
}

// Feed bytes as UTF-8, so that pugixml can be told the encoding and need not understand the
// declaration.
bool ToUtf8(const std::string& bytes, std::string* utf8) {
    const std::string enc = DeclaredEncoding(bytes);
    // With no declaration, or with a UTF-8 or ASCII name, the bytes pass through unchanged. Names
    // over 40 characters fail outright. Otherwise the conversion is tried with the target set
    // spelled two ways, and a return of 1 counts as success.
    if (enc.empty() || enc == "utf-8" || enc == "utf8" || enc == "us-ascii" || enc == "ascii") {
        *utf8 = bytes;
        return true;
    }
    if (enc.size() > 40) return false;
    return ConvertCharset(bytes.data(), bytes.size(), utf8, enc.c_str(), "utf-8") == 1 ||
           ConvertCharset(bytes.data(), bytes.size(), utf8, enc.c_str(), "UTF-8") == 1;
}

// Joins only the node's direct text and CDATA children; text inside nested elements is left out,
// so <title>a<b>x</b></title> gives "a".
std::string Text(const pugi::xml_node& node) {
    std::string s;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
    }
    return s;
}

// Titles may carry HTML (escaped, or inside CDATA); the ticker shows plain text.
std::string PlainTitle(const std::string& raw) {
    // Tags are stripped only if some '<' is followed by a letter, '/' or '!'; a title such as "a <
    // b" keeps its '<'. StripTags then runs once over the whole string.
    std::string s = raw;
    for (size_t at = s.find('<'); at != std::string::npos; at = s.find('<', at + 1)) {
        const char next = at + 1 < s.size() ? s[at + 1] : ' ';
        if (std::isalpha(static_cast<unsigned char>(next)) || next == '/' || next == '!') {
            StripTags(&s);
            break;
        }
    }
    if (s.find('&') != std::string::npos) {
        // Named references of HTML in titles; numeric ones stay as they are and reach the
        // document escaped, where the ticker decodes them once.
        static const struct {
            const char* ref;
            const char* text;
        } named[] = {{"&amp;", "&"},  {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"},
                     {"&nbsp;", " "}, {"&lt;", "<"},    {"&gt;", ">"}};
        for (const auto& n : named) {
            size_t at = 0;
            // Scanning resumes after the inserted text, so an entry never re-reads its own output
            // within this pass.
            while ((at = s.find(n.ref, at)) != std::string::npos) {
                s.replace(at, std::strlen(n.ref), n.text);
                at += std::strlen(n.text);
            }
        }
    }
    return s;
}

// Names are matched as written, prefix included, so these lists decide which elements ShiftNode
// rewrites and NewestDate reads; a date under another prefix is ignored.
bool IsAtomDateName(const char* name) {
    return !std::strcmp(name, "updated") || !std::strcmp(name, "published");
}
bool IsRssDateName(const char* name) {
    return !std::strcmp(name, "pubDate") || !std::strcmp(name, "lastBuildDate") ||
           !std::strcmp(name, "dc:date");
}

uint32_t ItemTime(const pugi::xml_node& item, uint32_t now) {
    // The first of these children with a readable date wins, and future dates are clamped to now:
    // with now 1000 and a date of 1500, the item gets 1000. With no readable date the item gets
    // now and so sorts first.
    for (const char* name : {"pubDate", "dc:date", "published", "updated"}) {
        const pugi::xml_node n = item.child(name);
        if (n) {
            const uint32_t t = ParseFeedDate(Text(n));
            if (t) return t > now ? now : t;
        }
    }
    return now;
}

// Items whose title is empty after tag stripping and MarkupText are dropped. Atom takes the first
// link with no rel or rel="alternate". RSS takes the link text, else the guid text unless
// isPermaLink is exactly "false"; a missing attribute reads as "" and so counts. Atom categories
// come from the term attribute and RSS ones from the element text; both are lower-cased, and empty
// ones are skipped.
void AddItem(const pugi::xml_node& item, bool atom, uint32_t now, std::vector<FeedItem>* items) {
    FeedItem out;
    out.title = MarkupText(PlainTitle(Text(item.child("title"))), 300);
    if (out.title.empty()) return;
    std::string link;
    if (atom) {
        for (pugi::xml_node l = item.child("link"); l; l = l.next_sibling("link")) {
            const std::string rel = l.attribute("rel").value();
            if (rel.empty() || rel == "alternate") {
                link = l.attribute("href").value();
                break;
            }
        }
    } else {
        link = Text(item.child("link"));
        if (link.empty()) {
            const pugi::xml_node guid = item.child("guid");
            if (std::strcmp(guid.attribute("isPermaLink").value(), "false") != 0) link = Text(guid);
        }
    }
    out.link = SafeLink(link);
    out.time = ItemTime(item, now);
    for (pugi::xml_node c = item.child("category"); c; c = c.next_sibling("category")) {
        std::string topic = atom ? std::string(c.attribute("term").value()) : Text(c);
        topic = Lower(topic);
        if (!topic.empty()) out.topics.push_back(topic);
    }
    items->push_back(std::move(out));
}

// Walks every descendant element and rewrites date elements in place without descending into them.
// Unreadable dates stay as they were. Atom dates are written as RFC 3339 UTC and RSS ones with a
// +0000 zone; ParseFeedDate reads both forms back.
void ShiftNode(pugi::xml_node node, int64_t offset, bool atom) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const bool date = atom ? IsAtomDateName(c.name()) : IsRssDateName(c.name());
        if (date) {
            const uint32_t t = ParseFeedDate(Text(c));
            if (!t) continue;
            // The offset may be negative, so the sum is done in 64 bits before the conversion to
            // time_t.
            const time_t shifted = static_cast<time_t>(int64_t(t) + offset);
            std::tm tm{};
            gmtime_r(&shifted, &tm);
            char buf[64];
            if (atom)
                std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
            else
                std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
            c.text().set(buf);
        } else {
            ShiftNode(c, offset, atom);
        }
    }
}

// Returns the largest readable date anywhere below `node`, or 0 when there is none; unreadable
// dates read as 0 and so never lower the maximum.
uint32_t NewestDate(const pugi::xml_node& node, bool atom) {
    uint32_t newest = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (atom ? IsAtomDateName(c.name()) : IsRssDateName(c.name()))
            newest = std::max(newest, ParseFeedDate(Text(c)));
        else
            newest = std::max(newest, NewestDate(c, atom));
    }
    return newest;
}

// The bytes are converted first and pugixml is told the buffer is UTF-8, so it does not act on the
// encoding the declaration names. A failed conversion counts as a failed load.
bool Load(const std::string& bytes, pugi::xml_document* doc) {
    std::string utf8;
    if (!ToUtf8(bytes, &utf8)) return false;
    const pugi::xml_parse_result ok =
        doc->load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    return static_cast<bool>(ok);
}

// Reads exactly n digits starting at `at`; a short string or any non-digit gives -1. For example,
// Number("2004-04", 0, 4) is 2004.
int Number(const std::string& s, size_t at, size_t n) {
    if (at + n > s.size()) return -1;
    int v = 0;
    for (size_t i = at; i < at + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

uint32_t ParseRfc3339(const std::string& s) {
    // YYYY-MM-DDTHH:MM:SS[.frac](Z|+hh:mm|-hh:mm)
    const int y = Number(s, 0, 4), mo = Number(s, 5, 2), d = Number(s, 8, 2);
    // The time part is optional, so a bare date reads as midnight UTC. Seconds are optional,
    // fraction digits are skipped, and "Z" or a missing zone leaves the offset at 0. Example:
    // "2004-04-05T13:03:02+03:00" gives a zone of +10800, which is subtracted, yielding 10:03:02
    // UTC.
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || s[4] != '-' || s[7] != '-') return 0;
    int h = 0, mi = 0, sec = 0;
    size_t at = 10;
    int64_t zone = 0;
    if (s.size() > 10 && (s[10] == 'T' || s[10] == 't' || s[10] == ' ')) {
        h = Number(s, 11, 2), mi = Number(s, 14, 2);
        if (h < 0 || mi < 0 || s[13] != ':') return 0;
        at = 16;
        if (at < s.size() && s[at] == ':') {
            sec = Number(s, 17, 2);
            if (sec < 0) return 0;
            at = 19;
        }
        if (at < s.size() && s[at] == '.')
            while (++at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
            }
        if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
            const int zh = Number(s, at + 1, 2), zm = Number(s, at + 4, 2);
            if (zh < 0 || zm < 0) return 0;
            zone = (s[at] == '+' ? 1 : -1) * (zh * 3600 + zm * 60);
        }
    }
    std::tm tm{};
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d;
    tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = sec;
    const int64_t t = static_cast<int64_t>(timegm(&tm)) - zone;
    // Results outside the open range from 0 to 0xFFFFFFFF become 0, which callers treat as "no
    // readable date".
    return t > 0 && t < 0xFFFFFFFFll ? static_cast<uint32_t>(t) : 0;
}

// `user` is the pair of target string and byte cap set up by FetchFeed. Returning anything other
// than size * n makes libcurl stop the transfer with an error, so an oversized body makes the
// fetch fail instead of being cut short.
size_t CollectBody(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<std::pair<std::string*, size_t>*>(user);
    if (sink->first->size() + size * n > sink->second) return 0;  // ends the transfer
    sink->first->append(data, size * n);
    return size * n;
}

}  // namespace

uint32_t ParseFeedDate(const std::string& text) {
    std::string s = text;
    s.erase(0, s.find_first_not_of(" \t\r\n"));
    s.erase(s.find_last_not_of(" \t\r\n") + 1);
    if (s.empty()) return 0;
    // Surrounding whitespace is trimmed first. A leading digit with '-' at index 4 selects the RFC
    // 3339 reader, and the size check makes index 4 safe to read. Everything else goes to
    // curl_getdate, whose result gets the same range check.
    if (s.size() >= 10 && std::isdigit(static_cast<unsigned char>(s[0])) && s[4] == '-')
        return ParseRfc3339(s);
    const time_t t = curl_getdate(s.c_str(), nullptr);
    return t > 0 && int64_t(t) < 0xFFFFFFFFll ? static_cast<uint32_t>(t) : 0;
}

bool ParseFeed(const std::string& bytes, uint32_t now, std::vector<FeedItem>* items) {
    // items is cleared first, so a false return always leaves it empty.
    items->clear();
    pugi::xml_document doc;
    if (!Load(bytes, &doc)) return false;
    const pugi::xml_node root = doc.document_element();
    const std::string name = root.name();
    if (name == "rss") {
        // RSS 2.0 items sit under channel, RSS 1.0 items are direct children of the rdf:RDF root,
        // and Atom uses entry elements under feed.
        for (pugi::xml_node i = root.child("channel").child("item"); i; i = i.next_sibling("item"))
            AddItem(i, false, now, items);
    } else if (name == "rdf:RDF") {
        for (pugi::xml_node i = root.child("item"); i; i = i.next_sibling("item"))
            AddItem(i, false, now, items);
    } else if (name == "feed") {
        for (pugi::xml_node e = root.child("entry"); e; e = e.next_sibling("entry"))
            AddItem(e, true, now, items);
    } else {
        return false;
    }
    // Sorted newest first; a stable sort keeps the feed's own order for equal times, which matters
    // because undated items all share now.
    std::stable_sort(items->begin(), items->end(),
                     [](const FeedItem& a, const FeedItem& b) { return a.time > b.time; });
    return true;
}

std::string ShiftFeedDates(const std::string& bytes, uint32_t now, uint32_t lead) {
    pugi::xml_document doc;
    if (!Load(bytes, &doc)) return bytes;
    const bool atom = std::strcmp(doc.document_element().name(), "feed") == 0;
    const uint32_t newest = NewestDate(doc.document_element(), atom);
    if (!newest) return bytes;
    // Example: now 100000, lead 300 and newest 50000 give an offset of 49700. Every date moves by
    // that amount, so the newest lands at 99700. Both a parse failure and a feed without dates
    // return the input bytes unchanged.
    const int64_t offset = int64_t(now) - int64_t(lead) - int64_t(newest);
    ShiftNode(doc.document_element(), offset, atom);
    // Written with an explicit UTF-8 declaration: the ticker converts by the declared set.
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_declaration) n.attribute("encoding").set_value("utf-8");
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    } writer;
    doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    return writer.out;
}

// body is cleared first, but a failed transfer may leave part of a response in it, so only the
// return value tells success. Protocols are limited for the first request and for redirects alike.
// NOSIGNAL keeps libcurl from using signals, as it runs on the poll thread. An empty
// Accept-Encoding asks for any encoding libcurl can decode, and CollectBody then caps the decoded
// bytes.
bool FetchFeed(const std::string& url, std::string* body, size_t max_bytes, long timeout_s) {
    body->clear();
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    std::pair<std::string*, size_t> sink(body, max_bytes);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_s);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "marquella-server");
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // The status is read even when perform failed. It stays 0 when no response arrived, and that
    // also fails the 2xx test.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK && status >= 200 && status < 300;
}
