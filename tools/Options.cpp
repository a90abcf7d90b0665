#include "tools/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <utility>

#include "tools/TextEscapes.h"

namespace dumptool {

namespace {

std::optional<Format> FormatNamed(const std::string& name) {
    if (name == "text") return Format::Text;
    if (name == "list") return Format::List;
    if (name == "csv") return Format::Csv;
    if (name == "csv-header") return Format::CsvHeader;
    if (name == "csv-rows") return Format::CsvRows;
    if (name == "json") return Format::Json;
    return std::nullopt;
}

std::optional<uint64_t> ParseIndex(std::string_view text) {
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character that is no digit, so the end test is what refuses
    // "12x". A sign or a leading blank gives no number, and a value beyond 64 bits sets ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// Digits, "?" and a minus sign, separated as in a functions= line.
std::string CheckFunctions(const std::string& value) {
    // Separators alone, such as ",;", pass the character test but name no function, and any
    // catches that. Only characters are judged here; splitting them into patterns is left to
    // FunctionPatterns.
    bool any = false;
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if ((c >= '0' && c <= '9') || c == '?')
            any = true;
        else if (c != '-' && c != ',' && c != ';' && !(u >= 1 && u <= 32))
            return "'" + value +
                   "' is not a list of function numbers (digits, ? for one digit, separated by , or ;)";
    }
    return any ? std::string() : "no function number in '" + value + "'";
}

std::string CheckField(const std::string& value) {
    const size_t eq = value.find('=');
    // Only an empty name is refused. "NAME=" is accepted and asks for an empty value.
    if (eq == std::string::npos || eq == 0) return "expected NAME=VALUE, not '" + value + "'";
    return {};
}

std::string CheckEntries(const std::string& value) {
    return ParseEntryRange(value) ? std::string()
                                  : "expected A-B, A, A- or -B with A <= B, not '" + value + "'";
}

std::string CheckFormat(const std::string& value) {
    return FormatNamed(value)
               ? std::string()
               : "unknown format '" + value + "': use text, list, csv, csv-header, csv-rows or json";
}

// The option library's errors in our own words; the checks above already
// speak them, after the option's name.
std::string UsageError(const CLI::ParseError& error) {
    std::string what = error.what();
    if (dynamic_cast<const CLI::ValidationError*>(&error)) return what;
    const size_t colon = what.find(':');
    const std::string option = colon == std::string::npos ? std::string() : what.substr(0, colon);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) && option.rfind("--", 0) == 0)
        return "option '" + option + "' needs a value";
    return "cannot read the command line";
}

// A flag takes no value, as in GNU tools: the option library would read
// --count=0 as the flag turned off and --count=x as a fault of its own. The
// flag so written, or empty; the value of an option (--grep --count=1) is
// no flag.
std::string FlagGivenAValue(const CLI::App& app, const std::vector<std::string>& args) {
    bool value = false;
    for (const std::string& arg : args) {
        if (std::exchange(value, false) || arg.rfind('-', 0) != 0) continue;
        if (arg == "--") break;
        const size_t eq = arg.find('=');
        std::string name = arg.substr(0, eq);
        const CLI::Option* option = app.get_option_no_throw(name);
        if (!option) continue;
        if (option->get_items_expected_max() > 0)
            value = eq == std::string::npos;
        else if (eq != std::string::npos)
            return name;
    }
    return {};
}

}  // namespace

std::optional<EntryRange> ParseEntryRange(const std::string& text) {
    // Splits at the first dash: "3-7" gives 3 and 7, and "-5" gives an empty first part and so the
    // range 0 to 5. In "1-2-3" the second part is "2-3", which ParseIndex refuses.
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        const auto n = ParseIndex(text);
        if (!n) return std::nullopt;
        return EntryRange{*n, *n};
    }
    const std::string_view first = std::string_view(text).substr(0, dash);
    const std::string_view last = std::string_view(text).substr(dash + 1);
    // A lone "-" would otherwise select every entry.
    if (first.empty() && last.empty()) return std::nullopt;
    // A side left out keeps its default, 0 or UINT64_MAX, so "10-" runs from 10 to the end.
    EntryRange range;
    if (!first.empty()) {
        const auto n = ParseIndex(first);
        if (!n) return std::nullopt;
        range.first = *n;
    }
    if (!last.empty()) {
        const auto n = ParseIndex(last);
        if (!n) return std::nullopt;
        range.last = *n;
    }
    if (range.first > range.last) return std::nullopt;
    return range;
}

const char* UsageText() {
    return "usage: commlog-dump [OPTION]... FILE...\n"
           "Prints the packets of dump files (.dat), decoded; FILE - reads standard input.\n"
           "  --format F        text (default: a block per packet), list (a line per\n"
           "                    packet), csv (a line per body cell), csv-header (a line\n"
           "                    per packet), csv-rows (a line per body row, the fields\n"
           "                    as columns) or json (an object per line per packet)\n"
           "  --show-secrets    print password-like fields instead of ******, and the\n"
           "                    bytes of packets that do not decode\n"
           "  -x, --hex         add the raw bytes of every packet, masked values (and\n"
           "                    sections other than the other body) as **\n"
           "Filters (a packet is printed when it passes every one given):\n"
           "  --function LIST   function numbers as in filter_log.ini: separated by , or ;\n"
           "                    with ? for any one digit, e.g. 331100,1000?; repeated\n"
           "                    lists join\n"
           "  --field NAME=VALUE  a row of the body or other body has that value in that\n"
           "                    field (name in any case); repeat for more; masked fields\n"
           "                    match only with --show-secrets\n"
           "  --grep TEXT       a header value or cell, as printed, contains TEXT; repeat\n"
           "                    for more, each must occur\n"
           "  -i, --ignore-case  --grep without regard to the case of A to Z\n"
           "  --entries RANGE   entry indexes A-B, A, A- or -B (from 0, per file)\n"
           "  --errors          packets with an error number or that do not decode\n"
           "  -Y, --filter EXPR  the packets that EXPR matches, in the filter language\n"
           "                    (fn == 331100 and body.amount > 100); repeat for more,\n"
           "                    each must match; masked fields match only with\n"
           "                    --show-secrets. The options above are shorthands:\n"
           "                    --function L is fn ~ \"L\", --field N=V is any.N == \"V\",\n"
           "                    --grep T is \"T\", --errors is ErrorNo or not decoded\n"
           "  -v, --invert      the packets that do not pass the filters instead\n"
           "Summaries instead of packets:\n"
           "  -c, --count       the number of packets that pass the filters (per file\n"
           "                    and in total with several files)\n"
           "  --stats           per function number: packets, bytes, requests,\n"
           "                    responses, errors (as text, csv or json)\n"
           "  -h, --help        print this text\n"
           "  -V, --version     print the version\n"
           "Exit status: 0 all files read, 1 a file could not be read or is malformed,\n"
           "2 usage error.\n";
}

ParsedArgs ParseArgs(const std::vector<std::string>& args) {
    ParsedArgs parsed;
    Options& o = parsed.options;
    CLI::App app{"", "commlog-dump"};
    app.set_help_flag();
    app.allow_extras();
    std::string format = "text";
    std::string entries;
    std::vector<std::string> fields;
    FilterSpec& filter = o.filter;
    // Given twice, the last one holds, as in most tools.
    app.add_option("--format", format)
        ->check(CheckFormat)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--show-secrets", o.showSecrets);
    app.add_flag("-x,--hex", o.hex);
    app.add_option("--function", filter.functions)->allow_extra_args(false)->check(CheckFunctions);
    app.add_option("--field", fields)->allow_extra_args(false)->check(CheckField);
    app.add_option("--grep", filter.greps)->allow_extra_args(false);
    app.add_flag("-i,--ignore-case", filter.ignoreCase);
    auto* entriesOption = app.add_option("--entries", entries)
                              ->check(CheckEntries)
                              ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--errors", filter.errors);
    std::vector<std::string> expressions;
    app.add_option("-Y,--filter", expressions)->allow_extra_args(false);
    app.add_flag("-v,--invert", filter.invert);
    app.add_flag("-c,--count", o.count);
    app.add_flag("--stats", o.stats);
    app.add_flag("-h,--help", parsed.help);
    app.add_flag("-V,--version", parsed.version);
    app.add_option("files", o.files);

    if (const std::string flag = FlagGivenAValue(app, args); !flag.empty()) {
        parsed.error = "option '" + flag + "' takes no value";
        return parsed;
    }
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        parsed.error = UsageError(e);
        return parsed;
    }
    for (const std::string& extra : app.remaining()) {
        if (extra == "--") continue;
        parsed.error = "unknown option '" + extra + "'";
        return parsed;
    }
    if (parsed.help || parsed.version) return parsed;

    for (const std::string& text : expressions) {
        logformat::FilterParse parse = logformat::ParseFilter(text);
        if (!parse.filter) {
            parsed.error = "bad filter: " + parse.error.Text();
            // Under the character on a terminal, wide ones taking two columns.
            parsed.errorDetail = parse.error.CaretLines(text, DisplayWidth);
            return parsed;
        }
        filter.expressions.push_back(std::move(*parse.filter));
    }
    o.format = *FormatNamed(format);
    if (!entriesOption->empty()) filter.entries = ParseEntryRange(entries);
    for (const std::string& field : fields) {
        const size_t eq = field.find('=');
        o.filter.fields.push_back({field.substr(0, eq), field.substr(eq + 1)});
    }
    if (o.count && o.stats)
        parsed.error = "--count and --stats exclude each other";
    else if (o.files.empty())
        parsed.error = "no dump file given";
    return parsed;
}

}  // namespace dumptool
