#include "cominfo/TCommFilter.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "logformat/AsciiCase.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace {

constexpr char kSeparator = '\x01';

// Lowered and compared as unsigned bytes, so UTF-8 sorts after ASCII.
unsigned char Folded(char c) { return static_cast<unsigned char>(logformat::LowerAscii(c)); }

bool CaseLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Folded(x) < Folded(y); });
}

bool IsSplitByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// Commas and semicolons both separate; spaces are dropped, so "10 01" is one
// pattern, while tabs and line breaks still separate.
std::string Prepared(std::string value) {
    std::replace(value.begin(), value.end(), ',', kSeparator);
    std::replace(value.begin(), value.end(), ';', kSeparator);
    value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
    return value;
}

std::vector<std::string> SplitRuns(std::string_view text) {
    std::vector<std::string> runs;
    auto it = text.begin();
    while (it != text.end()) {
        it = std::find_if_not(it, text.end(), IsSplitByte);
        auto end = std::find_if(it, text.end(), IsSplitByte);
        if (it != end) runs.emplace_back(it, end);
        it = end;
    }
    return runs;
}

// The same list as inserting each run in turn into a sorted list that
// refuses case-insensitive duplicates, in O(n log n): the stable sort keeps
// the first spelling of each group in front, and unique keeps that one.
void SortUnique(std::vector<std::string>& entries) {
    std::stable_sort(entries.begin(), entries.end(), CaseLess);
    auto same = [](const std::string& a, const std::string& b) {
        return logformat::EqualsIgnoreCase(a, b);
    };
    entries.erase(std::unique(entries.begin(), entries.end(), same), entries.end());
}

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
    FFunctions.clear();
    FShortKeys.clear();
    FLongKeys.clear();
    FWildcards.clear();
    try {
        std::vector<std::string> entries = SplitRuns(Prepared(value));
        SortUnique(entries);
        Index(entries);
        FFunctions = std::move(entries);
    } catch (...) {
        // Swallowed: the list keeps what it holds, which after the clear is
        // nothing, so a half-built list is never searched.
    }
}

std::optional<TCommFilter::ShortKey> TCommFilter::ShortKeyOf(std::string_view lowered) {
    if (lowered.size() > sizeof(ShortKey) || lowered.find('\0') != std::string_view::npos) return std::nullopt;
    ShortKey key = 0;
    for (size_t i = 0; i < sizeof(ShortKey); ++i)
        key = (key << 8) | (i < lowered.size() ? static_cast<unsigned char>(lowered[i]) : 0);
    return key;
}

void TCommFilter::Index(const std::vector<std::string>& entries) {
    std::vector<ShortKey> shortKeys;
    std::vector<std::string> longKeys;
    std::vector<std::string> wildcards;
    shortKeys.reserve(entries.size());
    for (const std::string& entry : entries) {
        std::string lowered = logformat::AsciiLower(entry);
        if (auto key = ShortKeyOf(lowered))
            shortKeys.push_back(*key);
        else
            longKeys.push_back(std::move(lowered));
        if (entry.find('?') != std::string::npos) wildcards.push_back(entry);
    }
    // Already in order: the list is sorted by its lowered bytes, and zero
    // padding keeps that order for texts without a NUL.
    FShortKeys.swap(shortKeys);
    FLongKeys.swap(longKeys);
    FWildcards.swap(wildcards);
}

bool TCommFilter::HasExact(const std::string& text) const {
    const std::string lowered = logformat::AsciiLower(text);
    const std::optional<ShortKey> key = ShortKeyOf(lowered);
    if (!key) return std::binary_search(FLongKeys.begin(), FLongKeys.end(), lowered);
    // Binary search without branches on the comparison: it narrows to the
    // last key not above the text, then tests for equality.
    const ShortKey* base = FShortKeys.data();
    size_t n = FShortKeys.size();
    if (n == 0) return false;
    while (n > 1) {
        const size_t half = n / 2;
        base = base[half] <= *key ? base + half : base;
        n -= half;
    }
    return *base == *key;
}

// The exact lookup is a binary search over the lowered entries. An entry
// without "?" matches by the wildcard rule only when it equals the text, and
// then the exact lookup has answered already.
bool TCommFilter::Matches(const std::string& text) const {
    if (HasExact(text)) return true;
    return std::any_of(FWildcards.begin(), FWildcards.end(),
                       [&](const std::string& entry) { return WildcardEquals(entry, text); });
}

bool TCommFilter::WildcardEquals(const std::string& entry, const std::string& text) const {
    if (entry.size() != text.size()) return false;
    for (std::size_t i = 0; i < entry.size(); ++i)
        if (entry[i] != '?' && entry[i] != text[i]) return false;
    return true;
}
