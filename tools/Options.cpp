#include "tools/Options.h"

namespace dumptool {

namespace {

bool ParseFormat(const std::string& name, Format& format) {
    if (name == "text") format = Format::Text;
    else if (name == "csv") format = Format::Csv;
    else if (name == "json") format = Format::Json;
    else return false;
    return true;
}

}  // namespace

const char* UsageText() {
    return "usage: commlog-dump [--format text|csv|json] [--show-secrets] [--hex] FILE...\n"
           "Prints the packets of dump files (.dat), decoded.\n"
           "  --format F       text (default), csv (one line per body row) or json (one\n"
           "                   object per line for each entry)\n"
           "  --show-secrets   print password-like fields instead of ******\n"
           "  --hex            add the raw bytes of every packet\n"
           "  --help           print this text\n"
           "Exit status: 0 all files read, 1 a file could not be read or is malformed,\n"
           "2 usage error.\n";
}

ParsedArgs ParseArgs(const std::vector<std::string>& args) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            parsed.options.files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            parsed.help = true;
        } else if (arg == "--show-secrets") {
            parsed.options.showSecrets = true;
        } else if (arg == "--hex") {
            parsed.options.hex = true;
        } else if (arg == "--format" || arg.rfind("--format=", 0) == 0) {
            std::string value;
            if (arg == "--format") {
                if (i + 1 == args.size()) {
                    parsed.error = "--format needs a value: text, csv or json";
                    return parsed;
                }
                value = args[++i];
            } else {
                value = arg.substr(9);
            }
            if (!ParseFormat(value, parsed.options.format)) {
                parsed.error = "unknown format '" + value + "': use text, csv or json";
                return parsed;
            }
        } else {
            parsed.error = "unknown option '" + arg + "'";
            return parsed;
        }
    }
    if (!parsed.help && parsed.options.files.empty()) parsed.error = "no dump file given";
    return parsed;
}

}  // namespace dumptool
