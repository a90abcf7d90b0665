// commlog-dump, in-process, on any bytes as a dump file: every format, with
// options and filter expressions drawn from the first byte. It never crashes, ends with status 0
// or 1, and what it prints is well-formed UTF-8 in which the line break is
// the only control character, whatever the packets hold.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/TempFile.h"
#include "tools/DumpTool.h"

namespace {

// Written apart from the tool's own escaping, as the oracle: RFC 3629 UTF-8,
// and no C0 control but LF, no DEL, no C1 control.
bool CleanUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            if ((b < 0x20 && b != '\n') || b == 0x7F) return false;
            ++i;
            continue;
        }
        size_t n = 0;
        uint32_t code = 0;
        if (b >= 0xC2 && b <= 0xDF)
            n = 2, code = b & 0x1Fu;
        else if (b >= 0xE0 && b <= 0xEF)
            n = 3, code = b & 0x0Fu;
        else if (b >= 0xF0 && b <= 0xF4)
            n = 4, code = b & 0x07u;
        else
            return false;
        if (i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            const auto c = static_cast<uint8_t>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3Fu);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (code >= 0x80 && code <= 0x9F) return false;
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    ++data;
    --size;

    static TempFile file("fuzz_dump_tool");
    std::ofstream(file.path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    static const char* const kFormats[] = {"text", "list", "csv",      "csv-header",
                                           "json", "text", "csv-rows", "json"};
    std::vector<std::string> args = {"--format", kFormats[pick & 0x07]};
    if (pick & 0x08) args.push_back("--hex");
    if (pick & 0x10) args.push_back("--show-secrets");
    if (pick & 0x20) args.insert(args.end(), {"--function", "1?,331100;-?"});
    if (pick & 0x40) args.insert(args.end(), {"--grep", "1", "--field", "a=1"});
    if (pick & 0x80) args.push_back((pick & 0x01) ? "--stats" : "--errors");
    // A filter expression on every part of an entry, inverted at times.
    static const char* const kExpressions[] = {"fn ~ \"1?\" or not decoded", "any.a == 1 and err != 0",
                                               "\"1\" and length > 40",
                                               "other.password or body.x matches \"^1\""};
    if ((pick & 0x24) == 0x24) args.insert(args.end(), {"-Y", kExpressions[(pick >> 3) & 0x03]});
    if ((pick & 0x41) == 0x41) args.push_back("-v");
    args.push_back(file.path);

    std::ostringstream out, err;
    const int status = dumptool::Run(args, out, err, {static_cast<size_t>(pick & 0x02 ? 40 : 0)});
    FUZZ_REQUIRE(status == 0 || status == 1);
    FUZZ_REQUIRE(CleanUtf8(out.str()));
    return 0;
}
