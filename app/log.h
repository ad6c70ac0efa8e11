// The diagnostic log "logfile.txt" and the dump files, in the working directory, written only
// when debugging is on ("-debug"). Each call opens, writes and closes its file; any thread may
// call them without a lock. Line ends are CR LF on every platform, as Windows text mode
// writes them.
#pragma once
#include <ctime>
#include <string>

void SetDebugEnabled(bool on);
bool DebugEnabled();

// Directory the files are written to; empty (the default) means the working directory.
void SetLogDirectory(const std::string& directory);

// Appends "MM/DD/YY HH:MM:SS -> message" to "logfile.txt". A null message is written as
// "[NULL]"; one longer than 64 characters as "..." + its first 64 characters + "...".
void WriteLogLine(const char* message);
inline void WriteLogLine(const std::string& message) { WriteLogLine(message.c_str()); }

// Replaces the named file with the text (an empty file when text is null); line feeds are
// written as CR LF.
void WriteDumpFile(const char* file_name, const char* text);
inline void WriteDumpFile(const char* file_name, const std::string& text) {
    WriteDumpFile(file_name, text.c_str());
}

// The bytes WriteLogLine appends for a message at the given local time (tests).
std::string FormatLogLine(const char* message, const std::tm& local_time);
// Text-mode translation: every "\n" becomes "\r\n".
std::string ToCrLf(const std::string& text);
