/*
 * Parses UTF-8 language files into key-to-text maps and answers lookups from the one currently
 * loaded. Translator::Load checks the code, builds the path and parses the file into a separate
 * object, and replaces the current texts only once that has succeeded. Until the first successful
 * load the map is empty, so every lookup yields its default text.
 */
#include "host/services/Translator.h"

#include <QStringDecoder>

#include "host/services/ConfigText.h"

namespace host {

namespace {

bool IsUtf8(std::string_view text) {
    // Stateless makes a sequence cut off at the end of the text count as an error, instead of
    // being held back for a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

}  // namespace

std::optional<LanguageFile> LanguageFile::Parse(std::string_view text, std::string& error) {
    // Checked on the whole text before it is split, so this error carries no line number.
    if (!IsUtf8(text)) {
        error = "not UTF-8 text";
        return std::nullopt;
    }
    LanguageFile file;
    const bool whole = ForEachConfigLine(text, [&](int lineNo, std::string_view line) {
        // Only the '\r' of a "\r\n" ending is cut, since blanks count in keys and texts.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') return true;
        const size_t eq = line.find('=');
        // An empty text is allowed: "a=" stores "", which Translate then returns in place of the
        // default.
        if (eq == std::string_view::npos || eq == 0) {
            error = std::to_string(lineNo) + ": expected key=text";
            return false;
        }
        const std::string_view key = line.substr(0, eq);
        // Unlike in the INI reader, a repeated key fails the whole file.
        if (!file.texts_.emplace(std::string(key), std::string(line.substr(eq + 1))).second) {
            error = std::to_string(lineNo) + ": key \"" + std::string(key) + "\" given twice";
            return false;
        }
        return true;
    });
    if (!whole) return std::nullopt;
    return file;
}

std::optional<LanguageFile> LanguageFile::Load(const std::string& path, std::string& error) {
    return LoadConfigFile<LanguageFile>(path, error);
}

// The pointer leads into the map, so it holds only until the texts are replaced.
const std::string* LanguageFile::Find(std::string_view key) const {
    const auto it = texts_.find(key);
    return it == texts_.end() ? nullptr : &it->second;
}

Translator::Translator(std::string languageDir) : dir_(std::move(languageDir)) {}

std::string Translator::Translate(std::string_view key, std::string_view defaultText) {
    const std::string* text = texts_.Find(key);
    return text ? *text : std::string(defaultText);
}

bool Translator::Load(const std::string& code, std::string& error) {
    if (!IsValidCode(code)) {
        error = "\"" + code + "\" is no language code (letters, digits, _ and - only)";
        return false;
    }
    auto file = LanguageFile::Load(PathOf(code), error);
    if (!file) return false;
    texts_ = std::move(*file);
    language_ = code;
    return true;
}

std::string Translator::PathOf(const std::string& code) const {
    std::string path = dir_;
    // An empty folder gets no slash, which keeps the path relative: "de" gives "de.lang".
    if (!path.empty() && path.back() != '/') path += '/';
    return path + code + ".lang";
}

bool Translator::IsValidCode(std::string_view code) {
    if (code.empty() || code.size() > 16) return false;
    for (char c : code) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace host
