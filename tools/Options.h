// The command line of commlog-dump.
#pragma once

#include <string>
#include <vector>

namespace dumptool {

enum class Format { Text, Csv, Json };

struct Options {
    Format format = Format::Text;
    bool showSecrets = false;
    bool hex = false;
    std::vector<std::string> files;
};

struct ParsedArgs {
    Options options;
    bool help = false;
    std::string error;  // a usage error when not empty
};

// args without the program name.
ParsedArgs ParseArgs(const std::vector<std::string>& args);

const char* UsageText();

}  // namespace dumptool
