/*
 * Lists the header values in one place, so that names, texts and print order cannot drift apart
 * between headings and rows.
 */
#include "tools/DecodedEntry.h"

namespace dumptool {

std::vector<HeaderItem> HeaderItems(const HeaderValues& h) {
    using std::to_string;
    // A new entry here also adds a column to the csv-header format, in the same position.
    return {
        {"FunctionNo", to_string(h.FunctionNo), false},
        {"SenderMark", to_string(h.SenderMark), false},
        {"ReturnCode", to_string(h.ReturnCode), false},
        {"PacketMark", to_string(h.PacketMark), false},
        {"IsResponse", h.IsResponse ? "true" : "false", false},
        {"Priority", to_string(unsigned{h.Priority}), false},
        {"Language", to_string(unsigned{h.Language}), false},
        {"LivingTime", to_string(h.LivingTime), false},
        {"ErrorNo", to_string(h.ErrorNo), false},
        {"ErrorInfo", h.ErrorInfo, true},
        {"ARInfo", h.ARInfo, true},
        {"SystemNo", to_string(h.SystemNo), false},
        {"HeaderLength", to_string(h.HeaderLength), false},
        {"BizLength", to_string(h.BizLength), false},
    };
}

std::vector<const char*> HeaderNames() {
    std::vector<const char*> names;
    // Default values do, as only the names are kept. They point to string literals and so outlive
    // the temporary items.
    for (const HeaderItem& item : HeaderItems(HeaderValues{})) names.push_back(item.name);
    return names;
}

}  // namespace dumptool
