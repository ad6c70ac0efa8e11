// The ticker's command line. Options are found by a plain substring search anywhere in the
// line, so "-multi=1" also matches "-multi=10"; a value runs from behind its "=" to the next
// blank or the end. Used once by start-up on the main thread; pure functions, no shared state.
#pragma once
#include <string>

// Longest "-server=" / "-path=" value kept; a longer value is cut to this length.
constexpr size_t kMaxOptionValue = 1023;

struct CommandLineOptions {
    bool close = false;  // "-close": end the running instance and exit
    bool multi = false;  // "-multi=yes" or "-multi=1": skip the single-instance test
    bool debug = false;  // "-debug": log and dump files
    bool has_server = false;
    std::string server;  // "-server=" value, host[:port]
    bool has_path = false;
    std::string path;  // "-path=" value
    // "-port=" is accepted when its value reads as a positive number; nothing uses it yet.
    bool has_port = false;
    int port = 0;
};

// True when `option` occurs anywhere in the line.
bool HasOption(const std::string& command_line, const std::string& option);
// When `option` (ending in "=") occurs, sets *value to the text behind it up to the next blank
// (space or tab), cut to kMaxOptionValue characters, and returns true.
bool OptionValue(const std::string& command_line, const std::string& option, std::string* value);

CommandLineOptions ParseCommandLine(const std::string& command_line);
