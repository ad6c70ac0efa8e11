// The server's database (SQLite, WAL mode): registered user channels and headline clicks per
// installation and day. One connection, used by every request thread under the store's own
// mutex; only prepared statements with bound values touch it.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

struct ClickRow {
    std::string uid_prefix;  // first 8 characters of the installation id
    std::string day;         // YYYY-MM-DD
    int64_t clicks = 0;
};

class Store {
   public:
    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creating when needed) DIR/marquella-server.sqlite; false with a reason.
    bool Open(const std::string& dir, std::string* error);
    void Close();

    // The id of the channel registered under exactly this address (the bytes as received),
    // registering it first when it is new; -1 on a database failure.
    int64_t RegisterChannel(const std::string& url, const std::string& category,
                            const std::string& title);
    bool AddClicks(const std::string& uid, const std::string& day, int clicks);
    std::vector<ClickRow> ClickStats();

   private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_channel_ = nullptr;
    sqlite3_stmt* find_channel_ = nullptr;
    sqlite3_stmt* add_clicks_ = nullptr;
    std::mutex mutex_;
};
