// Feeds arbitrary bytes to the host's INI reader and language-file reader,
// and checks what a parse promises: an error names a line that exists, and a
// language file that parsed answers every key it holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "host/services/IniFile.h"
#include "host/services/Translator.h"

namespace {

size_t LineCount(std::string_view text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines + 1;
}

void CheckError(const std::string& error, std::string_view text) {
    const size_t colon = error.find(':');
    FUZZ_REQUIRE(colon != std::string::npos && colon > 0);
    const unsigned long line = std::stoul(error.substr(0, colon));
    FUZZ_REQUIRE(line >= 1 && line <= LineCount(text));
}

void CheckLanguageFile(std::string_view text) {
    std::string error;
    const auto file = host::LanguageFile::Parse(text, error);
    if (!file) {
        if (error != "not UTF-8 text") CheckError(error, text);
        return;
    }
    FUZZ_REQUIRE(file->Size() <= LineCount(text));
    size_t from = 0;
    while (from <= text.size()) {
        const size_t end = std::min(text.find('\n', from), text.size());
        std::string_view line = text.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t eq = line.find('=');
        if (line.empty() || line.front() == '#' || eq == std::string_view::npos) continue;
        // A key at the very start may carry the byte-order mark the reader drops.
        if (line.data() == text.data() && line.substr(0, 3) == "\xEF\xBB\xBF") continue;
        FUZZ_REQUIRE(file->Find(line.substr(0, eq)) != nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!host::IniFile::Parse(text, error)) CheckError(error, text);
    CheckLanguageFile(text);
    return 0;
}
