// The news server's configuration: where it listens, the token constants it shares with the
// ticker, the menus, source groups, channel categories and version notice it serves. Read once
// at start (TOML) on the main thread and read-only afterwards, so any thread may use it
// without a lock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What a server menu's choice does to the headlines.
enum class MenuRole { kNone, kLanguage, kTopic };

struct MenuOptionConfig {
    std::string title;        // Windows-1257, raw form
    std::string param_value;  // ASCII
    bool checked = false;
    bool disabled = false;
    bool separator = false;
};

struct MenuConfig {
    std::string title;
    std::string param_name;
    bool exclusive = false;
    bool required = false;
    bool menu_disabled = false;
    bool menu_separator = false;
    bool visible = true;
    MenuRole role = MenuRole::kNone;
    std::vector<MenuOptionConfig> options;
};

struct NewsSourceConfig {
    std::string id;                            // param_value, unique over all groups
    std::string title;                         // Windows-1257, raw form (organizer)
    std::string title_markup;                  // Windows-1257, escaped form (headline runs)
    std::string language;                      // "lv", "en", "ru", ...
    std::string feed;                          // absolute file path or http(s) address
    std::string color = "0000FF";              // RRGGBB of colour choice 0
    int count = 3, time = 0, color_index = 0;  // initial choice indexes
    std::string blocked;
    bool disabled = false, separator = false;
};

struct SourceGroupConfig {
    std::string title;
    std::string param_name;
    bool menu_disabled = false, menu_separator = false;
    std::vector<NewsSourceConfig> sources;
};

struct SuggestedChannelConfig {
    std::string title;  // escaped form (the ticker decodes it)
    std::string link;   // absolute, or a path on this server ("/demo/feeds/...")
    std::string param_value;
};

struct ChannelCategoryConfig {
    std::string title;
    std::string param_name;
    std::vector<SuggestedChannelConfig> channels;
};

struct ApplicationConfig {
    std::string version = "1.1.4.1";
    std::string url = "/www/";        // absolute, or a path on this server
    std::string msg_text, msg_title;  // raw form
};

struct ServerConfig {
    std::string listen_host = "127.0.0.1";
    int listen_port = 8080;
    std::string news_path = "/";
    std::string register_path = "/register";
    std::string public_url;   // "http://host:port"; empty: from the request's Host line
    std::string data_dir;     // empty: the default state folder
    int timeout = 60;         // seconds the ticker waits between requests
    int poll_interval = 600;  // seconds between feed reloads
    std::string time_zone;    // TZ name for the time labels; empty: the server's own
    std::string token_word = "marqticks";
    std::string token_separator = "|~";
    std::string www_dir;       // vendor pages, served under /www/
    std::string feeds_dir;     // demo feeds, served under /demo/feeds/
    bool shift_dates = false;  // move the demo feeds' dates up to the present
    int max_items = 200;
    int channel_id_base = 10000;
    int workers = 0;  // 0: from the number of processors
    std::vector<MenuConfig> menus;
    std::vector<SourceGroupConfig> groups;
    std::vector<ChannelCategoryConfig> categories;
    ApplicationConfig application;
};

// Reads a TOML file; relative paths in it are taken from the file's folder. On failure returns
// false with a one-line reason.
bool LoadServerConfig(const std::string& path, ServerConfig* config, std::string* error);
// The bundled demo configuration (found through the source tree).
std::string DemoConfigPath();
// "HOST:PORT" (or ":PORT", or "PORT") into host and port; false when it does not read.
bool ParseListenAddress(const std::string& text, std::string* host, int* port);
// The default folder of the database: $XDG_STATE_HOME/marquella-server, or
// ~/.local/state/marquella-server.
std::string DefaultDataDir();
