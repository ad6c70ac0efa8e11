// The headlines the server can serve: every configured source's items, newest first, and the
// demo feeds as served under /demo/feeds/. The loader (start-up, then the poll thread)
// builds a new snapshot and swaps it in under a short mutex; request threads take the current
// snapshot (a shared pointer) and read it without any lock, so a reload never blocks them.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/feeds.h"
#include "server/server_config.h"

struct CatalogSnapshot {
    // Items of every source, in the order of the sources over all groups (flat index).
    std::vector<std::vector<FeedItem>> items;
    // Served files: "/demo/feeds/<name>" and "/www/..." paths to their bytes.
    std::map<std::string, std::string> files;
    uint64_t generation = 0;
};

class Catalog {
   public:
    explicit Catalog(const ServerConfig& config);
    ~Catalog();

    // Loads every feed and page now (local files are read again, remote feeds fetched).
    void Reload(uint32_t now);
    std::shared_ptr<const CatalogSnapshot> Current() const;
    // Flat index of a source id, or -1.
    int SourceIndex(const std::string& id) const;
    const NewsSourceConfig& Source(int index) const { return *sources_[index]; }
    int SourceCount() const { return static_cast<int>(sources_.size()); }

    // Reloads every poll_interval seconds on a thread of its own until Stop.
    void StartPolling();
    void Stop();

   private:
    void PollLoop();

    const ServerConfig& config_;
    std::vector<const NewsSourceConfig*> sources_;
    std::map<std::string, int> index_of_;
    mutable std::mutex mutex_;  // guards current_ and stop_
    std::shared_ptr<const CatalogSnapshot> current_;
    uint64_t generation_ = 0;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread poller_;
};
