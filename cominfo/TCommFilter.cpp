#include "cominfo/TCommFilter.h"

#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

std::string DefaultFilterFile() { return platform::ExecutableDirectory() + "filter_log.ini"; }

}  // namespace

TCommFilter::TCommFilter() { LoadFromIni(""); }

TCommFilter::TCommFilter(const std::string& path) { LoadFromIni(path); }

TCommFilter::~TCommFilter() = default;

void TCommFilter::LoadFromIni(const std::string& path) {
    const std::string file = platform::IsBlank(path) ? DefaultFilterFile() : path;
    if (!platform::FileExists(file)) return;
    std::string value;
    try {
        std::optional<platform::IniFile> ini = platform::IniFile::FromFile(file);
        if (ini) value = ini->ReadString("options", "functions").value_or("");
    } catch (...) {
        return;  // the filter file is optional; any failure reading it keeps the list
    }
    LoadFromValue(value);
}

void TCommFilter::LoadFromValue(const std::string& value) {
    if (platform::IsBlank(value)) return;
    FFunctions = logformat::FunctionPatterns();
    try {
        FFunctions = logformat::FunctionPatterns::FromValue(value);
    } catch (...) {
        // Swallowed: the list keeps what it holds, which after the reset is
        // nothing, so a half-built list is never searched.
    }
}

bool TCommFilter::Matches(const std::string& text) const { return FFunctions.Matches(text); }

bool TCommFilter::WildcardEquals(const std::string& entry, const std::string& text) const {
    return logformat::FunctionPatterns::WildcardEquals(entry, text);
}
