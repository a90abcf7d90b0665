// "Internationalization": texts from language files lang/CODE.lang.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "i18n.h"

namespace host {

// The texts of one language file: UTF-8 lines "key=value". The key is
// everything before the first "=", blanks included (the module asks for
// "Priority " with its trailing blank); the value is everything after it.
// Empty lines and lines starting with "#" are skipped.
class LanguageFile {
public:
    static std::optional<LanguageFile> Parse(std::string_view text, std::string& error);
    static std::optional<LanguageFile> Load(const std::string& path, std::string& error);

    const std::string* Find(std::string_view key) const;
    size_t Size() const { return texts_.size(); }

private:
    std::map<std::string, std::string, std::less<>> texts_;
};

class Translator final : public ITranslator {
public:
    // Language files are looked up in this folder.
    explicit Translator(std::string languageDir);

    // Answers the current language's text, or defaultText when it has none.
    std::string Translate(std::string_view key, std::string_view defaultText) override;

    // Loads the language's file; on failure keeps the current language.
    bool Load(const std::string& code, std::string& error);
    const std::string& Language() const { return language_; }
    std::string PathOf(const std::string& code) const;

    // A code names a file in the folder, so only letters, digits, "_" and "-".
    static bool IsValidCode(std::string_view code);

private:
    std::string dir_;
    std::string language_;
    LanguageFile texts_;
};

}  // namespace host
