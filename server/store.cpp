// SQLite store; see store.h. Every statement is prepared once at Open and reset after use.
#include "server/store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

// WAL mode and synchronous=NORMAL are set on every open, but the tables are created only when
// absent, so reopening an existing file keeps its rows. The UNIQUE url is what RegisterChannel's
// ON CONFLICT depends on, and the (uid, day) key is what AddClicks' upsert depends on. The BLOB
// columns hold the address bytes exactly as they were bound.
const char kSchema[] =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS channels("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  url BLOB NOT NULL UNIQUE,"
    "  category BLOB NOT NULL,"
    "  title BLOB NOT NULL,"
    "  created INTEGER NOT NULL DEFAULT (strftime('%s','now')));"
    "CREATE TABLE IF NOT EXISTS clicks("
    "  uid TEXT NOT NULL,"
    "  day TEXT NOT NULL,"
    "  clicks INTEGER NOT NULL,"
    "  PRIMARY KEY(uid, day));";

// Creates each prefix of the path in turn. For "/a/b", the empty prefix before the first slash is
// skipped, then "/a" and then "/a/b" are made with owner-only mode 0700. A folder that already
// exists counts as success.
bool MakeFolders(const std::string& dir) {
    std::string path;
    size_t start = 0;
    while (start <= dir.size()) {
        size_t slash = dir.find('/', start);
        if (slash == std::string::npos) slash = dir.size();
        path = dir.substr(0, slash);
        if (!path.empty() && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
        start = slash + 1;
    }
    return true;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go away as soon as the
// bind returns.
void Bind(sqlite3_stmt* st, int i, const std::string& bytes) {
    sqlite3_bind_blob(st, i, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

}  // namespace

Store::~Store() {
    Close();
}

bool Store::Open(const std::string& dir, std::string* error) {
    // Releases any earlier connection, so calling Open twice does not leak. Each failure path
    // below also calls Close, which leaves every handle null so later calls return -1, false or no
    // rows.
    Close();
    if (!MakeFolders(dir)) {
        *error = "cannot create the data folder " + dir;
        return false;
    }
    const std::string path = dir + "/marquella-server.sqlite";
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        *error = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "no memory");
        Close();
        return false;
    }
    // Waits up to 5 s for a lock held by another connection to the same file before a statement
    // fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    char* message = nullptr;
    if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        *error = std::string("database set-up failed: ") + (message ? message : "");
        sqlite3_free(message);
        Close();
        return false;
    }
    // Pairs each member with its SQL so that one loop prepares all of them. A statement added here
    // must also be added to Close's list.
    const struct {
        sqlite3_stmt** st;
        const char* sql;
    } statements[] = {
        {&insert_channel_,
         "INSERT INTO channels(url, category, title) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(url) DO NOTHING"},
        {&find_channel_, "SELECT id FROM channels WHERE url = ?1"},
        {&add_clicks_,
         "INSERT INTO clicks(uid, day, clicks) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(uid, day) DO UPDATE SET clicks = clicks + excluded.clicks"},
    };
    for (const auto& s : statements) {
        if (sqlite3_prepare_v2(db_, s.sql, -1, s.st, nullptr) != SQLITE_OK) {
            *error = std::string("cannot prepare a statement: ") + sqlite3_errmsg(db_);
            Close();
            return false;
        }
    }
    return true;
}

void Store::Close() {
    // Finalizing a null statement does nothing, so Close works after a partial Open and when
    // called twice. The statements are finalized before the connection is closed.
    for (sqlite3_stmt** st : {&insert_channel_, &find_channel_, &add_clicks_}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

int64_t Store::RegisterChannel(const std::string& url, const std::string& category,
                               const std::string& title) {
    // Both statements run under one lock, so no other thread can run between the insert and the
    // lookup. Registering the same url twice returns the same id and keeps the first category and
    // title.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return -1;
    Bind(insert_channel_, 1, url);
    Bind(insert_channel_, 2, category);
    Bind(insert_channel_, 3, title);
    const int rc = sqlite3_step(insert_channel_);
    // The statement is reset and its bindings cleared straight after the step, so it can be reused
    // even when this call returns -1.
    sqlite3_reset(insert_channel_);
    sqlite3_clear_bindings(insert_channel_);
    if (rc != SQLITE_DONE) return -1;
    Bind(find_channel_, 1, url);
    int64_t id = -1;
    if (sqlite3_step(find_channel_) == SQLITE_ROW) id = sqlite3_column_int64(find_channel_, 0);
    sqlite3_reset(find_channel_);
    sqlite3_clear_bindings(find_channel_);
    return id;
}

bool Store::AddClicks(const std::string& uid, const std::string& day, int clicks) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return false;
    sqlite3_bind_text(add_clicks_, 1, uid.data(), static_cast<int>(uid.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(add_clicks_, 2, day.data(), static_cast<int>(day.size()), SQLITE_TRANSIENT);
    // On a repeat (uid, day) the clicks are added to the stored count. For example, 3 and then 2
    // store 5.
    sqlite3_bind_int(add_clicks_, 3, clicks);
    const int rc = sqlite3_step(add_clicks_);
    sqlite3_reset(add_clicks_);
    sqlite3_clear_bindings(add_clicks_);
    return rc == SQLITE_DONE;
}

std::vector<ClickRow> Store::ClickStats() {
    std::vector<ClickRow> rows;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!db_) return rows;
    sqlite3_stmt* st = nullptr;
    // Prepared on each call rather than at Open. Installations whose ids share their first 8
    // characters are summed into one row. A failed prepare gives the same empty result as an empty
    // table.
    if (sqlite3_prepare_v2(db_,
                           "SELECT substr(uid, 1, 8), day, SUM(clicks) FROM clicks "
                           "GROUP BY 1, 2 ORDER BY 2, 1",
                           -1, &st, nullptr) != SQLITE_OK)
        return rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ClickRow r;
        // uid and day are NOT NULL in the schema, so these text pointers come from stored values.
        r.uid_prefix = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        r.day = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        r.clicks = sqlite3_column_int64(st, 2);
        rows.push_back(r);
    }
    sqlite3_finalize(st);
    return rows;
}
