// What the host's INI file and its language files share: a small text file
// read whole, then split into numbered lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Files larger than this are no configuration of ours.
constexpr size_t kMaxConfigFileSize = 1024 * 1024;

// The whole file; on failure nullopt, with error naming the file.
std::optional<std::string> ReadConfigFile(const std::string& path, std::string& error);

// Calls visit(lineNo, line) for each line of text (numbered from 1, without
// its "\n"; a leading UTF-8 byte-order mark is dropped) until visit answers
// false. Answers whether every line was visited.
template <class Visit>
bool ForEachConfigLine(std::string_view text, Visit visit) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNo = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!visit(++lineNo, line)) return false;
    }
    return true;
}

// Reads path and hands its text to Parsed::Parse(text, error); a parse
// error is given as "PATH:LINE: what was wrong".
template <class Parsed>
std::optional<Parsed> LoadConfigFile(const std::string& path, std::string& error) {
    const std::optional<std::string> text = ReadConfigFile(path, error);
    if (!text) return std::nullopt;
    std::string why;
    auto parsed = Parsed::Parse(*text, why);
    if (!parsed) error = path + ":" + why;
    return parsed;
}

}  // namespace host
