// The conventions the developer programs share on their command line: "-h"
// or "--help" alone prints the usage on the standard output and succeeds;
// a command line they cannot use prints it on the error stream and ends with
// exit code 2.
#pragma once

#include <cstdio>
#include <cstring>

constexpr int TOOL_USAGE_ERROR = 2;

// True when the only argument asks for help.
inline bool tool_help_asked(int argc, char** argv)
{
    return argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0);
}

// Prints the usage for a help request: exit code 0.
inline int tool_help(const char* usage)
{
    std::fputs(usage, stdout);
    return 0;
}

// Prints the usage for a command line that cannot be used: exit code 2.
inline int tool_usage_error(const char* usage)
{
    std::fputs(usage, stderr);
    return TOOL_USAGE_ERROR;
}
