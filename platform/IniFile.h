// Read-only INI profile files, with the semantics settings files have always
// had on the desktop:
// - section and key names match without regard to ASCII letter case, and are
//   compared without their surrounding blanks ("[ options ]", " key =");
// - a value is the text after the first "=", without its surrounding blanks
//   and control characters (codes 0 to 32); one pair of double quotes around
//   the whole value is then removed, and what they enclose is kept as it is;
// - a line whose first non-blank character is ";" or "#" is a comment; the
//   same characters later in a line are part of the value (so "a=1;2" is
//   "1;2");
// - a line starting with "[" opens a section named by the text up to "]" (or
//   to the line's end when "]" is missing); text after "]" is ignored;
// - lines end in LF or CR LF; a UTF-8 byte-order mark at the file's start is
//   skipped; lines that are none of the above are ignored, and so is every
//   key before the first section;
// - the first occurrence wins: a file is searched from the top, so a key
//   written twice gives its first value, and a section written twice is
//   searched in the order its parts appear.
// Any bytes are accepted (NUL included); a lookup is one linear pass.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

class IniFile {
public:
    // Settings files are small; anything larger is refused as a whole rather
    // than read in part, so no value is ever cut short.
    static constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;

    // The contents of a regular file of at most kMaxFileBytes; nullopt when
    // it is missing, unreadable, not a regular file (directory, FIFO, device)
    // or larger. Never blocks on a FIFO.
    static std::optional<IniFile> FromFile(const std::string& path);
    static IniFile FromText(std::string text);

    // The value of key in section, or nullopt when either is absent.
    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;

private:
    explicit IniFile(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// One value from a file; nullopt when the file cannot be read (see FromFile)
// or holds no such key.
std::optional<std::string> ReadProfileString(const std::string& file, std::string_view section,
                                             std::string_view key);

}  // namespace platform
