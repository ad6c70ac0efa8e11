// The subcommands of marquella-tool, one function each: argv[0] is the subcommand's name and
// the rest its arguments. Each returns the process exit code and writes to stdout/stderr.
#pragma once

int CheckDocumentCommand(int argc, char** argv);
