// What the server answers, independent of the HTTP library: the news request (token check,
// selection, document, enciphered reply), the channel registration, the vendor pages and the
// demo feeds. Called by the request worker threads; holds no state of its own apart from a
// small cache of meta sections (under its mutex). The catalog and the store do their own
// locking.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "server/catalog.h"
#include "server/reply_encoder.h"
#include "server/selection.h"
#include "server/server_config.h"
#include "server/store.h"

struct HttpReply {
    int status = 200;
    std::string content_type = "text/plain";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string uid_prefix;  // for the request log: first 8 characters of "uid", or "-"
};

class NewsService {
   public:
    NewsService(const ServerConfig& config, Catalog& catalog, Store& store);

    // One request. `target` is the request target as sent: origin form ("/path?query") or the
    // absolute form a proxy may forward ("http://host/path?query"). `host` is the Host line.
    HttpReply Handle(const std::string& method, const std::string& target, const std::string& body,
                     const std::string& host, uint32_t now);

    HttpReply HandleNews(const std::string& query, const std::string& body, const std::string& base,
                         uint32_t now);
    HttpReply HandleRegister(const std::string& query, const std::string& base);

    // "http://host:port" this server is reached at for a request with that Host line.
    std::string BaseUrl(const std::string& host) const;
    // The token text for a version and uid (the reply's key; never logged).
    std::string TokenTextFor(const std::string& version, const std::string& uid) const;

   private:
    const std::pair<std::string, std::string>& MetaFor(const std::string& base);

    const ServerConfig& config_;
    Catalog& catalog_;
    Store& store_;
    SelectionNames names_;
    ReplyEncoder encoder_;
    std::mutex meta_mutex_;
    std::map<std::string, std::pair<std::string, std::string>> meta_;  // base -> meta, app
};

// Splits a request target into path and query, dropping the scheme and authority of the
// absolute form. False when the target is neither form.
bool SplitTarget(const std::string& target, std::string* path, std::string* query);
