/*
 * Turns INI text into a map of sections, each a map of keys to values, and answers lookups from
 * it. Load reads the file and passes its text to Parse, which stops at the first malformed line
 * and gives back nothing of what it had gathered. Names are lower-cased both when stored and when
 * looked up, so the two sides must keep using the same folding.
 */
#include "host/services/IniFile.h"

#include "host/services/ConfigText.h"
#include "logformat/AsciiCase.h"

namespace host {

namespace {

std::string_view Trim(std::string_view text) {
    // Counting '\r' as blank lets lines ending in "\r\n" parse like those ending in "\n".
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Double quotes around a value keep its surrounding blanks.
std::string Unquote(std::string_view value) {
    // A lone quote is both front and back, so the size test keeps it as text.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

}  // namespace

std::optional<IniFile> IniFile::Parse(std::string_view text, std::string& error) {
    IniFile ini;
    // Points into ini.sections_; adding further sections to a std::map does not move it.
    std::map<std::string, std::string>* section = nullptr;
    const bool whole = ForEachConfigLine(text, [&](int lineNo, std::string_view raw) {
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') return true;
        if (line.front() == '[') {
            // A lone "[" fails the first test, so size() - 2 is taken only from lines of two or
            // more characters.
            if (line.back() != ']' || Trim(line.substr(1, line.size() - 2)).empty()) {
                error = std::to_string(lineNo) + ": a section header must look like [Name]";
                return false;
            }
            // A repeated header reopens the section already there, and its keys are added to it.
            section = &ini.sections_[logformat::AsciiLower(Trim(line.substr(1, line.size() - 2)))];
            return true;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || Trim(line.substr(0, eq)).empty()) {
            error = std::to_string(lineNo) + ": expected key=value";
            return false;
        }
        if (!section) {
            error = std::to_string(lineNo) + ": key=value before any [Section]";
            return false;
        }
        // emplace leaves an existing key alone, so the first one wins; "A = b=c" stores "b=c"
        // under "a".
        section->emplace(logformat::AsciiLower(Trim(line.substr(0, eq))), Unquote(Trim(line.substr(eq + 1))));
        return true;
    });
    if (!whole) return std::nullopt;
    return ini;
}

std::optional<IniFile> IniFile::Load(const std::string& path, std::string& error) {
    return LoadConfigFile<IniFile>(path, error);
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    const auto& keys = Section(section);
    const auto it = keys.find(logformat::AsciiLower(key));
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

const std::map<std::string, std::string>& IniFile::Section(std::string_view section) const {
    // Static, so the reference returned for an absent section outlives the call.
    static const std::map<std::string, std::string> none;
    const auto it = sections_.find(logformat::AsciiLower(section));
    return it == sections_.end() ? none : it->second;
}

}  // namespace host
