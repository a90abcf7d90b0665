// The host's own INI file (commlog-host.ini): [Section] headers and
// key=value lines. A reader of our own rather than QSettings, which would
// turn values with commas into lists and interpret backslashes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace host {

class IniFile {
public:
    // Parses text; on a malformed line answers nullopt and sets error to
    // "LINE: what was wrong".
    static std::optional<IniFile> Parse(std::string_view text, std::string& error);
    // Reads and parses a file; errors name the file.
    static std::optional<IniFile> Load(const std::string& path, std::string& error);

    // Section and key names ignore ASCII case; the first occurrence wins.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // Every key of a section (lower-cased) with its value.
    const std::map<std::string, std::string>& Section(std::string_view section) const;

private:
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

}  // namespace host
