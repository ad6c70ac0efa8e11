// Loading and polling of the feeds and pages (see catalog.h for the locking). File reads are
// limited to the configured folders' own entries, listed once per reload; no request text is
// ever used to form a path.
#include "server/catalog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

// Reads a whole regular file into `out`. A failed stat, anything that is not a regular file, or a
// size over `max_bytes` (8u << 20, so 8 MiB by default) returns false. In those cases `out` is
// never assigned, so callers can treat false simply as "skip this entry".
bool ReadFile(const std::string& path, std::string* out, size_t max_bytes = 8u << 20) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<size_t>(st.st_size) > max_bytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// Plain file names of a folder (no sub-folders, no hidden files).
std::vector<std::string> ListFolder(const std::string& dir) {
    std::vector<std::string> names;
    if (dir.empty()) return names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    // readdir returns entries in no set order. Every name starting with '.' is skipped, which
    // covers "." and "..". Sub-folders are not filtered here; they drop out later because ReadFile
    // accepts only regular files.
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        names.push_back(e->d_name);
    }
    closedir(d);
    return names;
}

// compare with a count past the end of a short string compares only the characters that exist, so
// a feed shorter than the scheme just returns false.
bool IsRemote(const std::string& feed) {
    return feed.compare(0, 7, "http://") == 0 || feed.compare(0, 8, "https://") == 0;
}

}  // namespace

// sources_ keeps pointers into config_.groups, so the configuration must outlive the catalog and
// its vectors must not be resized afterwards. A repeated id maps to the later source's index. The
// initial empty snapshot means Current never returns null before the first Reload.
Catalog::Catalog(const ServerConfig& config) : config_(config) {
    for (const auto& g : config_.groups)
        for (const auto& s : g.sources) {
            index_of_[s.id] = static_cast<int>(sources_.size());
            sources_.push_back(&s);
        }
    current_ = std::make_shared<CatalogSnapshot>();
}

Catalog::~Catalog() {
    Stop();
}

int Catalog::SourceIndex(const std::string& id) const {
    auto it = index_of_.find(id);
    return it == index_of_.end() ? -1 : it->second;
}

std::shared_ptr<const CatalogSnapshot> Catalog::Current() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_;
}

// The whole next snapshot is built without holding mutex_, so request threads keep reading the
// previous one. Only the generation bump and the pointer swap at the end take the lock.
void Catalog::Reload(uint32_t now) {
    auto next = std::make_shared<CatalogSnapshot>();

    // Demo feeds: served as files and usable as sources by their path.
    std::map<std::string, std::string> local;  // absolute path -> (shifted) text
    // Demo feeds are read first so that a source whose feed equals a path built here (folder + "/"
    // + name, character for character) reuses the already shifted text instead of reading and
    // shifting the file again.
    for (const std::string& name : ListFolder(config_.feeds_dir)) {
        const std::string path = config_.feeds_dir + "/" + name;
        std::string text;
        if (!ReadFile(path, &text)) continue;
        if (config_.shift_dates) text = ShiftFeedDates(text, now);
        next->files["/demo/feeds/" + name] = text;
        local[path] = text;
    }
    for (const std::string& name : ListFolder(config_.www_dir)) {
        std::string text;
        if (ReadFile(config_.www_dir + "/" + name, &text)) next->files["/www/" + name] = text;
    }

    // One slot per source in flat index order, the same order SourceIndex maps to; a slot left
    // empty means the source has no items in this snapshot.
    next->items.resize(sources_.size());
    for (size_t i = 0; i < sources_.size(); ++i) {
        const std::string& feed = sources_[i]->feed;
        std::string text;
        bool got = false;
        if (IsRemote(feed)) {
            got = FetchFeed(feed, &text);
        } else if (!feed.empty()) {
            auto it = local.find(feed);
            if (it != local.end()) {
                text = it->second, got = true;
            } else if (ReadFile(feed, &text)) {
                if (config_.shift_dates) text = ShiftFeedDates(text, now);
                got = true;
            }
        }
        std::vector<FeedItem> items;
        if (got && ParseFeed(text, now, &items)) {
            next->items[i] = std::move(items);
        } else {
            std::fprintf(stderr, "marquella-server: source %s: feed %s not read\n",
                         sources_[i]->id.c_str(), feed.c_str());
            // Keep what the source had, so one failed poll does not empty it.
            auto previous = Current();
            // The previous snapshot may have fewer slots than there are sources; the initial one
            // has none, so on the first failed load the slot stays empty.
            if (i < previous->items.size()) next->items[i] = previous->items[i];
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // generation_ only ever changes here, under the lock, so each published snapshot carries a
    // larger number than the one before it.
    next->generation = ++generation_;
    current_ = std::move(next);
}

void Catalog::StartPolling() {
    // A second call while the thread exists does nothing. After Stop, stop_ stays true, so a loop
    // started again would return at its first wait.
    if (poller_.joinable()) return;
    poller_ = std::thread([this] { PollLoop(); });
}

void Catalog::Stop() {
    {
        // stop_ is set under mutex_ so the poll thread cannot test the predicate and then miss the
        // notify. The join then also waits for any Reload already running.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (poller_.joinable()) poller_.join();
}

void Catalog::PollLoop() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // wait_for with a predicate returns true only once stop_ is set, which ends the loop.
            // On timeout it returns false, the lock is released when the block ends, and the
            // reload runs unlocked so Current callers are not held up by fetching.
            if (wake_.wait_for(lock, std::chrono::seconds(config_.poll_interval),
                               [this] { return stop_; }))
                return;
        }
        Reload(static_cast<uint32_t>(std::time(nullptr)));
    }
}
