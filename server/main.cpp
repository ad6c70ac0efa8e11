// marquella-server: the news server of the Marquella ticker. Reads its configuration (the
// bundled demo when none is given), loads the feeds, opens the database and serves until
// SIGTERM or SIGINT. The main thread runs the event loop; the catalog polls on a thread of
// its own; worker threads answer the requests.
#include <malloc.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include <curl/curl.h>

#include "server/catalog.h"
#include "server/http_front.h"
#include "server/news_service.h"
#include "server/server_config.h"
#include "server/store.h"

namespace {

HttpFront* running_front = nullptr;

void OnSignal(int) {
    if (running_front) running_front->Stop();
}

const char kHelp[] =
    "Usage: marquella-server [options]\n"
    "Serves headlines to the Marquella ticker (HTTP/1.0).\n"
    "\n"
    "  --config FILE          configuration (TOML); default: the bundled demo content\n"
    "  --listen HOST:PORT     address to listen on (default 127.0.0.1:8080)\n"
    "  --data DIR             folder of the database (default $XDG_STATE_HOME/marquella-server)\n"
    "  --token-word WORD      build word of the ticker's token (default from the configuration)\n"
    "  --token-separator SEP  separator of the ticker's token\n"
    "  --timeout SECONDS      seconds the ticker waits between requests\n"
    "  --stats                print headline clicks per installation and day, then exit\n"
    "  --help                 this text\n";

bool Value(int argc, char** argv, int* i, const char* name, std::string* out) {
    const size_t n = std::strlen(name);
    if (std::strncmp(argv[*i], name, n) != 0) return false;
    if (argv[*i][n] == '=') {
        *out = argv[*i] + n + 1;
        return true;
    }
    if (argv[*i][n] != '\0') return false;
    if (*i + 1 >= argc) {
        std::fprintf(stderr, "marquella-server: %s needs a value\n", name);
        std::exit(2);
    }
    *out = argv[++*i];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string config_path, listen, data_dir, word, separator, timeout;
    bool have_word = false, have_separator = false, stats = false;
    for (int i = 1; i < argc; ++i) {
        std::string v;
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (!std::strcmp(argv[i], "--stats")) {
            stats = true;
        } else if (Value(argc, argv, &i, "--config", &v)) {
            config_path = v;
        } else if (Value(argc, argv, &i, "--listen", &v)) {
            listen = v;
        } else if (Value(argc, argv, &i, "--data", &v)) {
            data_dir = v;
        } else if (Value(argc, argv, &i, "--token-word", &v)) {
            word = v, have_word = true;
        } else if (Value(argc, argv, &i, "--token-separator", &v)) {
            separator = v, have_separator = true;
        } else if (Value(argc, argv, &i, "--timeout", &v)) {
            timeout = v;
        } else {
            std::fprintf(stderr, "marquella-server: unknown option %s (see --help)\n", argv[i]);
            return 2;
        }
    }

    ServerConfig config;
    std::string error;
    if (config_path.empty()) config_path = DemoConfigPath();
    if (!LoadServerConfig(config_path, &config, &error)) {
        std::fprintf(stderr, "marquella-server: %s: %s\n", config_path.c_str(), error.c_str());
        return 1;
    }
    if (!listen.empty() && !ParseListenAddress(listen, &config.listen_host, &config.listen_port)) {
        std::fprintf(stderr, "marquella-server: bad --listen %s\n", listen.c_str());
        return 2;
    }
    if (have_word) config.token_word = word;
    if (have_separator) config.token_separator = separator;
    if (!timeout.empty()) config.timeout = std::max(1, std::atoi(timeout.c_str()));
    if (!data_dir.empty()) config.data_dir = data_dir;
    if (config.data_dir.empty()) config.data_dir = DefaultDataDir();
    if (!config.time_zone.empty()) setenv("TZ", config.time_zone.c_str(), 1);
    tzset();

    Store store;
    if (!store.Open(config.data_dir, &error)) {
        std::fprintf(stderr, "marquella-server: %s\n", error.c_str());
        return 1;
    }
    if (stats) {
        std::printf("%-8s  %-10s  %s\n", "uid", "day", "clicks");
        for (const ClickRow& r : store.ClickStats())
            std::printf("%-8s  %-10s  %lld\n", r.uid_prefix.c_str(), r.day.c_str(),
                        static_cast<long long>(r.clicks));
        return 0;
    }

    // zlib's compressor state (about 270 KiB) is made and freed for every reply; above glibc's
    // default threshold each one would be a fresh mapping, zero-filled by the kernel and
    // unmapped with a TLB flush on every core. Keep such blocks in the heap for reuse.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    signal(SIGPIPE, SIG_IGN);
    Catalog catalog(config);
    catalog.Reload(static_cast<uint32_t>(std::time(nullptr)));
    NewsService service(config, catalog, store);
    // A worker waits (at most the idle limit) for a slow body; keep enough of them that a few
    // slow clients do not hold up everyone else.
    const int workers =
        config.workers > 0 ? config.workers
                           : std::max(8, 4 * static_cast<int>(std::thread::hardware_concurrency()));
    HttpFront front(service, workers);
    if (!front.Bind(config.listen_host, config.listen_port, &error)) {
        std::fprintf(stderr, "marquella-server: %s\n", error.c_str());
        return 1;
    }
    running_front = &front;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    catalog.StartPolling();
    std::fprintf(stderr, "marquella-server: listening on %s:%d, data in %s\n",
                 config.listen_host.c_str(), front.port(), config.data_dir.c_str());
    front.Run();
    running_front = nullptr;
    catalog.Stop();
    store.Close();
    curl_global_cleanup();
    std::fprintf(stderr, "marquella-server: stopped\n");
    return 0;
}
