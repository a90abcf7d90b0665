#include "host/services/IniFile.h"

#include <QFile>

#include "logformat/AsciiCase.h"

namespace host {

namespace {

// Files larger than this are no configuration of ours.
constexpr qint64 kMaxIniSize = 1024 * 1024;

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Double quotes around a value keep its surrounding blanks.
std::string Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

}  // namespace

std::optional<IniFile> IniFile::Parse(std::string_view text, std::string& error) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    IniFile ini;
    std::map<std::string, std::string>* section = nullptr;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']' || Trim(line.substr(1, line.size() - 2)).empty()) {
                error = std::to_string(lineNo) + ": a section header must look like [Name]";
                return std::nullopt;
            }
            section = &ini.sections_[logformat::AsciiLower(Trim(line.substr(1, line.size() - 2)))];
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || Trim(line.substr(0, eq)).empty()) {
            error = std::to_string(lineNo) + ": expected key=value";
            return std::nullopt;
        }
        if (!section) {
            error = std::to_string(lineNo) + ": key=value before any [Section]";
            return std::nullopt;
        }
        section->emplace(logformat::AsciiLower(Trim(line.substr(0, eq))), Unquote(Trim(line.substr(eq + 1))));
    }
    return ini;
}

std::optional<IniFile> IniFile::Load(const std::string& path, std::string& error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    if (file.size() > kMaxIniSize) {
        error = path + ": larger than " + std::to_string(kMaxIniSize) + " bytes";
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = path + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    std::string why;
    auto ini = Parse(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), why);
    if (!ini) error = path + ":" + why;
    return ini;
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const {
    const auto& keys = Section(section);
    const auto it = keys.find(logformat::AsciiLower(key));
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

const std::map<std::string, std::string>& IniFile::Section(std::string_view section) const {
    static const std::map<std::string, std::string> none;
    const auto it = sections_.find(logformat::AsciiLower(section));
    return it == sections_.end() ? none : it->second;
}

}  // namespace host
