// Feeds arbitrary bytes to the INI reader as a whole file, and both the value
// it finds and the raw bytes to the filter's list building, then checks what
// the filter promises about its list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cominfo/TCommFilter.h"
#include "logformat/AsciiCase.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace {

// A trap ends the process at once, so the fuzzer keeps the input that broke the rule. Unlike
// assert, it also works in builds that define NDEBUG.
void Require(bool condition) {
    if (!condition) __builtin_trap();
}

unsigned char Folded(char c) { return static_cast<unsigned char>(logformat::LowerAscii(c)); }

// Compares folded bytes as unsigned values, so bytes from 0x80 sort after ASCII. Names that differ
// only in case come out as not before each other, so CheckList rejects such duplicates as well as
// a wrong order.
bool StrictlyBefore(const std::string& a, const std::string& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (Folded(a[i]) != Folded(b[i])) return Folded(a[i]) < Folded(b[i]);
    return a.size() < b.size();
}

// NUL is not in the set, so a listed name may contain one.
bool IsSeparator(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 1 && u <= 32) || c == ',' || c == ';';
}

void CheckList(const TCommFilter& filter) {
    const std::vector<std::string>& list = filter.Functions();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Require(!list[i].empty());
        for (char c : list[i]) Require(!IsSeparator(c));
        if (i > 0) Require(StrictlyBefore(list[i - 1], list[i]));
        Require(filter.Matches(list[i]));
    }
}

void Load(TCommFilter& filter, const std::string& value) {
    // Copied before the load, because a blank value must leave the earlier list as it was.
    const std::vector<std::string> before = filter.Functions();
    filter.LoadFromValue(value);
    if (platform::IsBlank(value)) Require(filter.Functions() == before);
    CheckList(filter);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One filter serves all inputs, so the list a blank value must keep can come from an earlier
    // input.
    static TCommFilter filter("/nonexistent/filter_log.ini");
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const platform::IniFile ini = platform::IniFile::FromText(bytes);
    if (auto value = ini.ReadString("options", "functions")) {
        Require(value->size() <= size);
        Load(filter, *value);
    }
    (void)ini.ReadString("", "");

    Load(filter, bytes);
    for (const char* text : {"0", "1000", "-1", "?", ""}) (void)filter.Matches(text);
    return 0;
}
