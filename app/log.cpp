/*
 * Writes the debug log and dump files only while the atomic debug flag is on. Each file name is
 * prefixed with the directory, which is read under its own mutex. A log line takes its local time
 * under a second lock, its line feeds become CR LF, and its file is opened in binary mode so the C
 * library adds no further translation.
 */
#include "app/log.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {
std::atomic<bool> g_debug{false};
std::mutex g_directory_mutex;
std::string g_directory;

std::string PathOf(const char* file_name) {
    std::lock_guard<std::mutex> lock(g_directory_mutex);
    if (g_directory.empty()) return file_name;
    return g_directory + "/" + file_name;
}

// localtime returns a pointer to shared static storage. The lock serializes only the callers here,
// and a null result yields all-zero fields.
std::tm LocalNow() {
    static std::mutex localtime_mutex;  // localtime's result is shared
    std::lock_guard<std::mutex> lock(localtime_mutex);
    std::time_t now = std::time(nullptr);
    std::tm* tm = std::localtime(&now);
    return tm ? *tm : std::tm{};
}
}  // namespace

void SetDebugEnabled(bool on) { g_debug = on; }
bool DebugEnabled() { return g_debug; }

void SetLogDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> lock(g_directory_mutex);
    g_directory = directory;
}

// tm_mon counts from 0, hence the + 1; tm_year counts from 1900, so % 100 leaves two digits, e.g.
// tm_year 124 prints "24".
std::string FormatLogLine(const char* message, const std::tm& t) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday,
                  t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec);
    std::string line = stamp;
    line += " -> ";
    if (!message) {
        line += "[NULL]";
    } else if (std::strlen(message) > 64) {
        line += "...";
        line.append(message, 64);
        line += "...";
    } else {
        line += message;
    }
    line += "\r\n";
    return line;
}

std::string ToCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void WriteLogLine(const char* message) {
    if (!g_debug) return;
    std::string line = FormatLogLine(message, LocalNow());
    // A message's own line feeds are translated as text mode would; the line end is already CR LF.
    std::string body = ToCrLf(line.substr(0, line.size() - 2)) + "\r\n";
    // Binary append: the CR LF already in body is written as is.
    FILE* file = std::fopen(PathOf("logfile.txt").c_str(), "ab");
    if (!file) return;
    std::fwrite(body.data(), 1, body.size(), file);
    std::fclose(file);
}

void WriteDumpFile(const char* file_name, const char* text) {
    if (!g_debug) return;
    // "wb" truncates, so each dump replaces the previous file.
    FILE* file = std::fopen(PathOf(file_name).c_str(), "wb");
    if (!file) return;
    if (text) {
        std::string body = ToCrLf(text);
        std::fwrite(body.data(), 1, body.size(), file);
    }
    std::fclose(file);
}
