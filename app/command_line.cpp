// Command-line option search for start-up (main thread only; no shared state).
#include "app/command_line.h"

#include <cstdlib>

bool HasOption(const std::string& command_line, const std::string& option) {
    return command_line.find(option) != std::string::npos;
}

// Only the first occurrence counts, and the value may be empty: "-server= x" sets "" and returns
// true. For "app -server=host:81 -debug", begin points behind "=" and end at the blank, giving
// "host:81".
bool OptionValue(const std::string& command_line, const std::string& option, std::string* value) {
    size_t at = command_line.find(option);
    if (at == std::string::npos) return false;
    size_t begin = at + option.size();
    size_t end = command_line.find_first_of(" \t", begin);
    if (end == std::string::npos) end = command_line.size();
    *value = command_line.substr(begin, end - begin);
    if (value->size() > kMaxOptionValue) value->resize(kMaxOptionValue);
    return true;
}

CommandLineOptions ParseCommandLine(const std::string& command_line) {
    CommandLineOptions options;
    options.close = HasOption(command_line, "-close");
    options.multi = HasOption(command_line, "-multi=yes") || HasOption(command_line, "-multi=1");
    options.debug = HasOption(command_line, "-debug");
    options.has_server = OptionValue(command_line, "-server=", &options.server);
    options.has_path = OptionValue(command_line, "-path=", &options.path);
    std::string port_text;
    if (OptionValue(command_line, "-port=", &port_text)) {
        char* end = nullptr;
        long port = std::strtol(port_text.c_str(), &end, 10);
        // end must reach the terminating zero and the number must lie in 1..65535. So "80x", "",
        // "0" and "65536" all leave has_port false.
        if (end != port_text.c_str() && *end == '\0' && port > 0 && port <= 65535) {
            options.has_port = true;
            options.port = static_cast<int>(port);
        }
    }
    return options;
}
