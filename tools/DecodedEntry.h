// One dump entry as commlog-dump prints it: header values, bodies as tables
// (secrets masked when printed), and a note when it did not decode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logformat/DumpFormat.h"
#include "tools/BodyTable.h"
#include "tools/ByteRange.h"

namespace dumptool {

// The values the header unpacker answers, under the names printed.
struct HeaderValues {
    int32_t FunctionNo = 0;
    int32_t SenderMark = 0;
    int32_t ReturnCode = 0;
    int32_t PacketMark = 0;
    bool IsResponse = false;
    uint8_t Priority = 0;
    uint8_t Language = 0;
    int32_t LivingTime = 0;
    int32_t ErrorNo = 0;
    std::string ErrorInfo;
    std::string ARInfo;
    int32_t SystemNo = 0;
    int32_t HeaderLength = 0;
    int32_t BizLength = 0;
};

// How much of an entry a run needs.
enum class Depth {
    None,    // only the entry's place and length
    Header,  // also the header values
    Bodies,  // also the bodies, and whether the whole packet decodes
};

struct DecodedEntry {
    const logformat::Entry* raw = nullptr;  // the entry's bytes, valid while printing
    Depth depth = Depth::None;              // how far it was decoded
    bool decoded = false;
    std::optional<HeaderValues> header;
    std::optional<BodyTable> body;  // file data gives the one-cell FileSize table
    std::optional<BodyTable> otherBody;
    std::string note;  // why it did not decode, or empty
    // Where the masked values lie in raw, rising, when the decoder was
    // asked for them.
    std::vector<ByteRange> maskedBytes;
    // The body row a filter on body fields found, for the list's summary.
    struct Row {
        bool otherBody = false;
        size_t row = 0;
    };
    std::optional<Row> matchedRow;
};

// The header values as (name, text) pairs in print order; numbers decimal,
// IsResponse true or false.
struct HeaderItem {
    const char* name;
    std::string text;
    bool isText;  // ErrorInfo and ARInfo: texts, the others numbers or bool
};
std::vector<HeaderItem> HeaderItems(const HeaderValues& header);
// The names alone, for column headings.
std::vector<const char*> HeaderNames();

}  // namespace dumptool
