// The texts a search looks through, as printed: every header value, then
// every cell of the body and of the other body, escaped, masked cells as
// the mask. --grep and the filter language's bare texts search these.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "tools/DecodedEntry.h"
#include "tools/TextEscapes.h"

namespace dumptool {

// True at the first printed text for which holds(text) is true. With only,
// the bodies' texts are those of that one row.
template <class Holds>
bool AnyPrintedText(const DecodedEntry& entry, Holds&& holds,
                    std::optional<DecodedEntry::Row> only = std::nullopt) {
    std::string printed, scratch;
    const auto test = [&](std::string_view value) {
        printed.clear();
        AppendPrintable(printed, value);
        return holds(std::string_view(printed));
    };
    if (entry.header)
        for (const HeaderItem& item : HeaderItems(*entry.header))
            if (test(item.text)) return true;
    for (const bool other : {false, true}) {
        const std::optional<BodyTable>& table = other ? entry.otherBody : entry.body;
        if (!table || (only && only->otherBody != other)) continue;
        const size_t end = only ? std::min(only->row + 1, table->RowCount()) : table->RowCount();
        for (size_t r = only ? only->row : 0; r < end; ++r)
            for (size_t c = 0; c < table->FieldCount(); ++c)
                if (test(table->Cell(r, c, scratch))) return true;
    }
    return false;
}

}  // namespace dumptool
