/*
 * Looks up one key in an INI text held in memory. A file is read whole, within a size limit, and
 * each lookup scans the text from the top, tracking whether the current section is the wanted one.
 * The first match wins, and names are compared without regard to case.
 */
#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "logformat/AsciiCase.h"
#include "platform/Text.h"

namespace platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads until end of file; fails if more than limit bytes arrive, since the
// file may have grown after it was measured.
bool ReadAll(int fd, std::size_t limit, std::string& out) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        // Tested before appending, so out stays within the limit; a file of exactly limit bytes is
        // accepted.
        if (out.size() + static_cast<std::size_t>(n) > limit) return false;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK so that opening a FIFO returns at once; it is refused below.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) return std::nullopt;
    struct stat st {};
    // Checks the opened file rather than the path, so what is tested is what gets read.
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit) return std::nullopt;
    std::string contents;
    contents.reserve(static_cast<std::size_t>(st.st_size));
    if (!ReadAll(file.get(), limit, contents)) return std::nullopt;
    return contents;
}

// Splits off the next line; its LF and a CR before it are not part of it.
std::string_view NextLine(std::string_view& rest) {
    std::size_t end = rest.find('\n');
    // Without a further LF, end is npos: the line takes everything left and rest becomes empty,
    // which ends the caller's loop. "a\r\nb" gives "a", then "b".
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::string_view SectionName(std::string_view header) {
    // The header must start with "[". Text after the bracket is ignored, so "[Log] x" gives "Log";
    // with no closing bracket the whole remainder is the name.
    header.remove_prefix(1);  // "["
    return TrimBlanks(header.substr(0, header.find(']')));
}

std::string_view Unquoted(std::string_view value) {
    // The length test keeps a single quote mark from counting as both ends. Only one pair is
    // removed.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::optional<IniFile> IniFile::FromFile(const std::string& path) {
    std::optional<std::string> contents = ReadRegularFile(path, kMaxFileBytes);
    if (!contents) return std::nullopt;
    return IniFile(std::move(*contents));
}

IniFile IniFile::FromText(std::string text) { return IniFile(std::move(text)); }

std::optional<std::string> IniFile::ReadString(std::string_view section, std::string_view key) const {
    std::string_view rest = text_;
    // Left in place, the mark would hide a "[" or comment sign at the start of the first line.
    if (rest.starts_with(kByteOrderMark)) rest.remove_prefix(kByteOrderMark.size());
    bool inSection = false;
    while (!rest.empty()) {
        std::string_view line = TrimBlanks(NextLine(rest));
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // Set anew at each header, so a section that appears twice is searched in both places.
            // Keys before the first header belong to no section and are skipped.
            inSection = logformat::EqualsIgnoreCase(SectionName(line), section);
            continue;
        }
        // The first equals sign divides the line: "a=b=c" has key "a" and value "b=c".
        std::size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos) continue;
        if (!logformat::EqualsIgnoreCase(TrimBlanks(line.substr(0, equals)), key)) continue;
        // Trimming comes before unquoting, so blanks inside the quotes survive. "key=" yields an
        // empty string, distinct from the nullopt of a missing key.
        return std::string(Unquoted(TrimBlanks(line.substr(equals + 1))));
    }
    return std::nullopt;
}

std::optional<std::string> ReadProfileString(const std::string& file, std::string_view section,
                                             std::string_view key) {
    // The file is read again on each call. The result does not tell an unreadable file from a
    // missing key.
    std::optional<IniFile> ini = IniFile::FromFile(file);
    if (!ini) return std::nullopt;
    return ini->ReadString(section, key);
}

}  // namespace platform
