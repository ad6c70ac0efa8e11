// Reads the server's TOML configuration (toml11). Runs once on the main thread before any
// other thread starts. toml11 reports errors by exception; they are caught here and become a
// false result, so nothing escapes.
#include "server/server_config.h"

#include <toml.hpp>

#include <cstdlib>
#include <set>

#include "server/markup_text.h"

namespace {

// Folder of the configuration file: "conf/a.toml" gives "conf", "a.toml" gives ".", and "/a.toml"
// gives an empty string, so resolved paths start at the root.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// An empty path stays empty, so an unset directory stays unset. Absolute paths and lower-case
// http(s) addresses are kept as they are. Anything else is taken relative to the configuration's
// folder.
std::string Resolve(const std::string& folder, const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    if (path.compare(0, 7, "http://") == 0 || path.compare(0, 8, "https://") == 0) return path;
    return folder + "/" + path;
}

// Names and values go into the request unencoded and into the settings as "[name]" texts;
// keep them to characters that survive both.
bool PlainName(const std::string& s) {
    // Allows 1 to 64 printable ASCII characters, without blanks and without the separators used by
    // forms, settings texts and picks.
    if (s.empty() || s.size() > 64) return false;
    for (unsigned char c : s)
        if (c <= 0x20 || c >= 0x7F || c == '&' || c == '=' || c == '<' || c == '>' || c == ',' ||
            c == '%' || c == '+' || c == '#' || c == '?' || c == ';')
            return false;
    return true;
}

// Keeps the message of the failing read for LoadInner to pass on; a missing key reads as an empty
// text.
struct Reader {
    std::string error;
    bool Raw(const toml::value& v, const char* key, std::string* out) {
        const std::string utf8 = toml::find_or<std::string>(v, key, "");
        if (!RawText(utf8, out)) {
            error = std::string("'<' or '>' in ") + key + " \"" + utf8 + "\"";
            return false;
        }
        return true;
    }
    // With required false, an empty or missing value is accepted; a non-empty one must still be a
    // plain name.
    bool Name(const toml::value& v, const char* key, std::string* out, bool required = true) {
        *out = toml::find_or<std::string>(v, key, "");
        if (out->empty() && !required) return true;
        if (!PlainName(*out)) {
            error = std::string("bad ") + key + " \"" + *out + "\"";
            return false;
        }
        return true;
    }
};

// A missing key gives the fallback; the TOML integer is cast to int.
int Int(const toml::value& v, const char* key, int fallback) {
    return static_cast<int>(toml::find_or<toml::integer>(v, key, toml::integer(fallback)));
}

// Exactly six hex digits in either case, with no '#'.
bool IsColor(const std::string& s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool LoadInner(const std::string& path, ServerConfig* c, std::string* error) {
    // toml::parse throws on an unreadable file or bad syntax, and LoadServerConfig turns that into
    // the error text.
    const toml::value data = toml::parse(path);
    const std::string folder = FolderOf(path);
    Reader r;

    // The [server] table is optional. Fields it omits keep the ServerConfig defaults, except the
    // three directories, which become empty when absent.
    if (data.contains("server")) {
        const auto& s = toml::find(data, "server");
        const std::string listen = toml::find_or<std::string>(s, "listen", "");
        if (!listen.empty() && !ParseListenAddress(listen, &c->listen_host, &c->listen_port)) {
            *error = "bad listen address \"" + listen + "\"";
            return false;
        }
        c->news_path = toml::find_or<std::string>(s, "path", c->news_path);
        c->register_path = toml::find_or<std::string>(s, "register_path", c->register_path);
        c->public_url = toml::find_or<std::string>(s, "public_url", c->public_url);
        c->data_dir = Resolve(folder, toml::find_or<std::string>(s, "data_dir", ""));
        c->timeout = Int(s, "timeout", c->timeout);
        c->poll_interval = Int(s, "poll_interval", c->poll_interval);
        c->time_zone = toml::find_or<std::string>(s, "time_zone", c->time_zone);
        c->www_dir = Resolve(folder, toml::find_or<std::string>(s, "www_dir", ""));
        c->feeds_dir = Resolve(folder, toml::find_or<std::string>(s, "feeds_dir", ""));
        c->shift_dates = toml::find_or<bool>(s, "shift_dates", c->shift_dates);
        c->max_items = Int(s, "max_items", c->max_items);
        c->channel_id_base = Int(s, "channel_id_base", c->channel_id_base);
        c->workers = Int(s, "workers", c->workers);
    }
    // Checked even without a [server] table, against the defaults. The two paths must differ
    // because Handle tells the news request and the registration apart by path alone.
    if (c->news_path.empty() || c->news_path[0] != '/' || c->register_path.empty() ||
        c->register_path[0] != '/' || c->register_path == c->news_path) {
        *error = "path and register_path must be two different paths starting with '/'";
        return false;
    }
    // Clamped rather than refused: a timeout under 1, a poll interval under 10 or max_items under
    // 1 is raised to that minimum.
    if (c->timeout < 1) c->timeout = 1;
    if (c->poll_interval < 10) c->poll_interval = 10;
    if (c->max_items < 1) c->max_items = 1;

    if (data.contains("token")) {
        const auto& t = toml::find(data, "token");
        c->token_word = toml::find_or<std::string>(t, "word", c->token_word);
        c->token_separator = toml::find_or<std::string>(t, "separator", c->token_separator);
    }
    if (data.contains("application")) {
        const auto& a = toml::find(data, "application");
        c->application.version = toml::find_or<std::string>(a, "version", c->application.version);
        c->application.url = toml::find_or<std::string>(a, "url", c->application.url);
        // The notice texts are read raw, so '<' or '>' in either fails the load.
        if (!r.Raw(a, "msg_text", &c->application.msg_text) ||
            !r.Raw(a, "msg_title", &c->application.msg_title)) {
            *error = r.error;
            return false;
        }
    }

    if (data.contains("menu")) {
        for (const auto& m : toml::find<toml::array>(data, "menu")) {
            MenuConfig menu;
            if (!r.Raw(m, "title", &menu.title) || !r.Name(m, "param_name", &menu.param_name)) {
                *error = r.error;
                return false;
            }
            // Any type other than "exclusive", or none, gives a non-exclusive menu. A "filters"
            // value other than the two known roles gives no role.
            menu.exclusive = toml::find_or<std::string>(m, "type", "") == "exclusive";
            menu.required = toml::find_or<bool>(m, "required", false);
            menu.menu_disabled = toml::find_or<bool>(m, "menu_disabled", false);
            menu.menu_separator = toml::find_or<bool>(m, "menu_separator", false);
            menu.visible = toml::find_or<bool>(m, "visible", true);
            const std::string role = toml::find_or<std::string>(m, "filters", "");
            menu.role = role == "language" ? MenuRole::kLanguage
                        : role == "topic"  ? MenuRole::kTopic
                                           : MenuRole::kNone;
            if (m.contains("option")) {
                for (const auto& o : toml::find<toml::array>(m, "option")) {
                    MenuOptionConfig option;
                    // Separator is read first because it makes param_value optional: a separator
                    // option may have none.
                    option.separator = toml::find_or<bool>(o, "separator", false);
                    if (!r.Raw(o, "title", &option.title) ||
                        !r.Name(o, "param_value", &option.param_value, !option.separator)) {
                        *error = r.error;
                        return false;
                    }
                    option.checked = toml::find_or<bool>(o, "checked", false);
                    option.disabled = toml::find_or<bool>(o, "disabled", false);
                    menu.options.push_back(option);
                }
            }
            c->menus.push_back(menu);
        }
    }

    // The set is shared across all groups, so a source id must be unique in the whole
    // configuration.
    std::set<std::string> ids;
    if (data.contains("group")) {
        for (const auto& g : toml::find<toml::array>(data, "group")) {
            SourceGroupConfig group;
            if (!r.Raw(g, "title", &group.title) || !r.Name(g, "param_name", &group.param_name)) {
                *error = r.error;
                return false;
            }
            group.menu_disabled = toml::find_or<bool>(g, "menu_disabled", false);
            group.menu_separator = toml::find_or<bool>(g, "menu_separator", false);
            if (g.contains("source")) {
                for (const auto& s : toml::find<toml::array>(g, "source")) {
                    NewsSourceConfig src;
                    if (!r.Raw(s, "title", &src.title) || !r.Name(s, "id", &src.id)) {
                        *error = r.error;
                        return false;
                    }
                    if (!ids.insert(src.id).second) {
                        *error = "source id " + src.id + " appears twice";
                        return false;
                    }
                    // The title is read twice: raw for the menus, and as markup, where characters
                    // the code page lacks survive as references.
                    src.title_markup = MarkupText(toml::find_or<std::string>(s, "title", ""));
                    src.language = toml::find_or<std::string>(s, "language", "");
                    src.feed = Resolve(folder, toml::find_or<std::string>(s, "feed", ""));
                    // When the key is absent the struct's default colour applies, and it too must
                    // pass IsColor.
                    src.color = toml::find_or<std::string>(s, "color", src.color);
                    if (!IsColor(src.color)) {
                        *error = "source " + src.id + ": color must be RRGGBB";
                        return false;
                    }
                    src.count = Int(s, "count", src.count);
                    src.time = Int(s, "time", src.time);
                    src.color_index = Int(s, "color_index", src.color_index);
                    src.blocked = toml::find_or<std::string>(s, "blocked", "");
                    src.disabled = toml::find_or<bool>(s, "disabled", false);
                    src.separator = toml::find_or<bool>(s, "separator", false);
                    group.sources.push_back(src);
                }
            }
            c->groups.push_back(group);
        }
    }

    if (data.contains("category")) {
        for (const auto& k : toml::find<toml::array>(data, "category")) {
            ChannelCategoryConfig category;
            if (!r.Raw(k, "title", &category.title) ||
                !r.Name(k, "param_name", &category.param_name)) {
                *error = r.error;
                return false;
            }
            if (k.contains("channel")) {
                for (const auto& ch : toml::find<toml::array>(k, "channel")) {
                    SuggestedChannelConfig channel;
                    // Channel titles are kept only as markup, so they are not checked for '<' or
                    // '>'. The link is taken as written and is what HandleRegister compares
                    // against.
                    channel.title = MarkupText(toml::find_or<std::string>(ch, "title", ""));
                    channel.link = toml::find_or<std::string>(ch, "link", "");
                    if (!r.Name(ch, "param_value", &channel.param_value)) {
                        *error = r.error;
                        return false;
                    }
                    category.channels.push_back(channel);
                }
            }
            c->categories.push_back(category);
        }
    }
    return true;
}

}  // namespace

// Fills a local ServerConfig, so *config changes only on success. Any exception becomes a false
// result carrying only the first line of its message.
bool LoadServerConfig(const std::string& path, ServerConfig* config, std::string* error) {
    try {
        ServerConfig c;
        if (!LoadInner(path, &c, error)) return false;
        *config = std::move(c);
        return true;
    } catch (const std::exception& e) {
        *error = e.what();
        const size_t nl = error->find('\n');
        if (nl != std::string::npos) *error = error->substr(0, nl);
        return false;
    }
}

// The demo folder is fixed at build time by the MARQUELLA_SERVER_DEMO_DIR macro.
std::string DemoConfigPath() {
    return std::string(MARQUELLA_SERVER_DEMO_DIR) + "/config.toml";
}

bool ParseListenAddress(const std::string& text, std::string* host, int* port) {
    std::string h = "127.0.0.1", p = text;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        h = text.substr(0, colon);
        p = text.substr(colon + 1);
        if (h.empty()) h = "0.0.0.0";
    }
    if (p.empty() || p.size() > 5) return false;
    for (char c : p)
        if (c < '0' || c > '9') return false;
    const int n = std::atoi(p.c_str());
    if (n < 0 || n > 65535) return false;
    *host = h;
    *port = n;
    return true;
}

std::string DefaultDataDir() {
    // XDG_STATE_HOME wins when it is set and non-empty. Otherwise the folder goes under HOME's
    // .local/state, or under the current folder when HOME is unset or empty.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state) return std::string(state) + "/marquella-server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/marquella-server";
}
