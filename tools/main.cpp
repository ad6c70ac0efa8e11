// marquella-tool: small commands for the people who run a news server for the ticker. The
// first argument names the subcommand; each subcommand lives in a file of its own.
#include <cstdio>
#include <cstring>

#include "tools/commands.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* usage;
};

const Command kCommands[] = {
    {"check-document", CheckDocumentCommand,
     "check-document FILE [--json] [--version a.b.c.d]\n"
     "      parse a headline document as the ticker does on its first request cycle and\n"
     "      print what the strip would hold, with warnings for the format's traps"},
};

int Usage(FILE* out) {
    std::fprintf(out, "usage: marquella-tool COMMAND [ARGS]\ncommands:\n");
    for (const Command& command : kCommands) std::fprintf(out, "  %s\n", command.usage);
    return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage(stderr);
    if (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) return Usage(stdout);
    for (const Command& command : kCommands) {
        if (!std::strcmp(argv[1], command.name)) return command.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "marquella-tool: unknown command '%s'\n", argv[1]);
    return Usage(stderr);
}
