// The server's answers; see news_service.h.
#include "server/news_service.h"

#include <openssl/crypto.h>

#include <ctime>

#include "app/md5hex.h"
#include "net/news_request.h"
#include "server/document.h"

namespace {

// Host lines are taken into the addresses the meta section names; only a plain host name or
// address with an optional port qualifies.
bool PlainHost(const std::string& host) {
    // Accepts up to 255 bytes of letters, digits, '.', '-', ':' and brackets. A bracketed IPv6
    // address with a port passes. A Host line holding '/', '@', blanks or quotes is refused, and
    // BaseUrl then falls back to the listen address.
    if (host.empty() || host.size() > 255) return false;
    for (unsigned char c : host)
        if (!std::isalnum(c) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']')
            return false;
    return true;
}

// Log prefix of at most eight characters, with anything but letters and digits turned into '_':
// "ab-12.cdXYZ" gives "ab_12_cd". An empty uid gives "-".
std::string Prefix(const std::string& uid) {
    std::string p = uid.substr(0, 8);
    for (char& c : p)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return p.empty() ? "-" : p;
}

// Calendar day of `now` in the server's local time zone, as year-month-day, handed to the store
// with the clicks.
std::string Today(uint32_t now) {
    const time_t t = static_cast<time_t>(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

HttpReply Text(int status, const std::string& body) {
    HttpReply r;
    r.status = status;
    r.body = body;
    return r;
}

// Takes the text after the last '.' in the whole path, so "/www/index.html" gives text/html. A
// path without a dot, or whose only dot is in a folder name, gets the plain-text type.
const char* ContentTypeOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    if (ext == "html" || ext == "htm") return "text/html; charset=utf-8";
    if (ext == "xml" || ext == "rss") return "application/rss+xml; charset=utf-8";
    if (ext == "css") return "text/css";
    if (ext == "png") return "image/png";
    if (ext == "svg") return "image/svg+xml";
    if (ext == "ico") return "image/x-icon";
    return "text/plain; charset=utf-8";
}

}  // namespace

// Origin-form targets pass through unchanged. An absolute form must name http or https in
// all-lower or all-upper letters, and it loses everything up to the first '/' or '?' after "://".
// With nothing after the authority the path is "/", and a '?' right after it gets "/" put in
// front, so the query survives. The query is everything after the first '?', without the '?'.
bool SplitTarget(const std::string& target, std::string* path, std::string* query) {
    std::string rest = target;
    const size_t scheme = rest.find("://");
    if (!rest.empty() && rest[0] != '/') {
        if (scheme == std::string::npos) return false;
        const std::string name = rest.substr(0, scheme);
        if (name != "http" && name != "https" && name != "HTTP" && name != "HTTPS") return false;
        const size_t slash = rest.find_first_of("/?", scheme + 3);
        rest = slash == std::string::npos ? "/" : rest.substr(slash);
        if (rest[0] == '?') rest = "/" + rest;
    }
    if (rest.empty() || rest[0] != '/') return false;
    const size_t q = rest.find('?');
    *path = rest.substr(0, q);
    *query = q == std::string::npos ? std::string() : rest.substr(q + 1);
    return true;
}

NewsService::NewsService(const ServerConfig& config, Catalog& catalog, Store& store)
    : config_(config), catalog_(catalog), store_(store) {
    for (const auto& g : config_.groups) names_.source_params.push_back(g.param_name);
    for (const auto& c : config_.categories) names_.channel_params.push_back(c.param_name);
}

// Preference order: the configured public address, then the Host line when PlainHost accepts it,
// then the listen host and port.
std::string NewsService::BaseUrl(const std::string& host) const {
    if (!config_.public_url.empty()) return config_.public_url;
    if (PlainHost(host)) return "http://" + host;
    return "http://" + config_.listen_host + ":" + std::to_string(config_.listen_port);
}

std::string NewsService::TokenTextFor(const std::string& version, const std::string& uid) const {
    return ComposeTokenText(config_.token_word, config_.token_separator, version, uid);
}

// Keyed by base address because both parts are built from it. At 16 entries the whole cache is
// emptied before the new pair is built.
const std::pair<std::string, std::string>& NewsService::MetaFor(const std::string& base) {
    std::lock_guard<std::mutex> lock(meta_mutex_);
    auto it = meta_.find(base);
    if (it != meta_.end()) return it->second;
    // Host lines vary only by how the ticker was told the address; a handful is plenty.
    if (meta_.size() >= 16) meta_.clear();
    return meta_[base] = {BuildMeta(config_, base), BuildApplication(config_, base)};
}

HttpReply NewsService::HandleNews(const std::string& query, const std::string& body,
                                  const std::string& base, uint32_t now) {
    NewsSelection selection;
    std::string reason;
    // The reason text is dropped; the client only sees a 400.
    if (!ReadNewsSelection(query, body, names_, &selection, &reason)) {
        HttpReply r = Text(400, "bad request\n");
        return r;
    }
    const std::string token = TokenTextFor(selection.version, selection.uid);
    // The expected pass is Md5Hex of the token text. ReadNewsSelection has already required
    // exactly 32 characters of pass, so the 32-byte constant-time comparison reads within the
    // string.
    const std::string pass = Md5Hex(token);
    if (CRYPTO_memcmp(pass.data(), selection.pass.data(), 32) != 0) {
        // Ten characters or fewer and no "headlines": the ticker falls back to its own
        // ten-second empty document.
        HttpReply r = Text(403, "forbidden\n");
        r.uid_prefix = Prefix(selection.uid);
        return r;
    }
    // Clicks are only counted for requests whose pass matched, filed under the current day.
    if (selection.clicks > 0) store_.AddClicks(selection.uid, Today(now), selection.clicks);

    // The snapshot is taken once and used for the whole document build.
    const auto snapshot = catalog_.Current();
    const auto& meta = MetaFor(base);
    const std::string document =
        BuildNewsDocument(config_, catalog_, *snapshot, selection, meta.first, meta.second, now);
    HttpReply r;
    r.uid_prefix = Prefix(selection.uid);
    r.content_type = "application/vnd.marquella.headlines";
    // In both branches "xml-size" is the length of "<headlines>" + document + "</headlines>":
    // Encipher reports it before compression, and the plain branch measures its own body. The
    // enciphered branch puts the base64 lines between separate tag lines, and "xml-zlib" marks a
    // compressed payload.
    if (selection.encrypt) {
        long size = 0;
        const std::string content = encoder_.Encipher(document, token, selection.compress, &size);
        r.headers.emplace_back("xml-size", std::to_string(size));
        if (selection.compress) r.headers.emplace_back("xml-zlib", "yes");
        // The 32 spare bytes cover the 12 and 14 characters of the two tag lines.
        r.body.reserve(content.size() + 32);
        r.body = "<headlines>\n";
        r.body += content;
        r.body += "\n</headlines>\n";
    } else {
        r.body = "<headlines>" + document + "</headlines>";
        r.headers.emplace_back("xml-size", std::to_string(r.body.size()));
    }
    return r;
}

HttpReply NewsService::HandleRegister(const std::string& query, const std::string& base) {
    FormFields fields;
    if (!ParseForm(query, &fields)) return Text(400, "bad request\n");
    std::string cat, url, tit;
    // When a field repeats, its last value wins.
    for (const auto& f : fields) {
        if (f.first == "cat") cat = f.second;
        if (f.first == "url") url = f.second;
        if (f.first == "tit") tit = f.second;
    }
    if (url.empty() || url.size() > 2048 || cat.size() > 512 || tit.size() > 1024)
        return Text(400, "bad request\n");
    // An address the server itself suggests keeps the suggestion's id.
    for (const auto& c : config_.categories)
        for (const auto& ch : c.channels) {
            // Suggested links starting with '/' point at this server, so they are made absolute
            // with the request's base before comparing with the submitted address. A match answers
            // with the suggestion's param_value, and nothing is stored.
            const std::string link =
                !ch.link.empty() && ch.link[0] == '/' ? base + ch.link : ch.link;
            if (link == url) {
                HttpReply r = Text(200, "<srcid>" + ch.param_value + "</srcid>\n");
                r.content_type = "text/xml";
                return r;
            }
        }
    // A negative id means the store could not register the channel. A stored id is offset by
    // channel_id_base in the answer.
    const int64_t id = store_.RegisterChannel(url, cat, tit);
    if (id < 0) return Text(500, "error\n");
    HttpReply r =
        Text(200, "<srcid>" + std::to_string(config_.channel_id_base + id) + "</srcid>\n");
    r.content_type = "text/xml";
    return r;
}

HttpReply NewsService::Handle(const std::string& method, const std::string& target,
                              const std::string& body, const std::string& host, uint32_t now) {
    std::string path, query;
    if (!SplitTarget(target, &path, &query)) return Text(400, "bad request\n");
    const std::string base = BaseUrl(host);
    // HEAD is routed exactly like GET.
    const bool get = method == "GET" || method == "HEAD";
    // The news request is accepted only by POST, and registration only by GET or HEAD. Any other
    // method or path ends in 404.
    if (method == "POST" && path == config_.news_path) return HandleNews(query, body, base, now);
    if (get && path == config_.register_path) return HandleRegister(query, base);
    if (get) {
        std::string file = path;
        // Aliases let the bare folder and "help11" without an extension reach their html files in
        // the snapshot's file map.
        if (file == "/www" || file == "/www/") file = "/www/index.html";
        if (file == "/www/help11") file = "/www/help11.html";
        const auto snapshot = catalog_.Current();
        auto it = snapshot->files.find(file);
        if (it != snapshot->files.end()) {
            HttpReply r = Text(200, it->second);
            r.content_type = ContentTypeOf(file);
            return r;
        }
        // The root has no file of its own and redirects to the pages folder under the base
        // address.
        if (path == "/") {
            HttpReply r = Text(302, "");
            r.headers.emplace_back("Location", base + "/www/");
            return r;
        }
    }
    return Text(404, "not found\n");
}
