#include "tools/EntryWriter.h"

#include <algorithm>

#include "tools/TextEscapes.h"

namespace dumptool {

std::unique_ptr<EntryWriter> MakeWriter(Format format, Output& out, const WriterSettings& settings) {
    switch (format) {
        case Format::List:
            return MakeListWriter(out, settings);
        case Format::Csv:
            return MakeCsvWriter(out, settings);
        case Format::CsvHeader:
            return MakeCsvHeaderWriter(out, settings);
        case Format::CsvRows:
            return MakeCsvRowsWriter(out, settings);
        case Format::Json:
            return MakeJsonWriter(out, settings);
        case Format::Text:
            break;
    }
    return MakeTextWriter(out, settings);
}

void WritePrintable(Output& out, std::string_view text) {
    ForEachSlice(text, [&](std::string_view slice) {
        AppendPrintable(out.Buffer(), slice);
        out.Drain();
    });
}

void WriteJsonChars(Output& out, std::string_view text) {
    ForEachSlice(text, [&](std::string_view slice) {
        AppendJsonChars(out.Buffer(), slice);
        out.Drain();
    });
}

void WriteCsvField(Output& out, std::string_view text) {
    // Decided on the whole text, since the character that needs quotes may sit in a later slice.
    const bool quote = CsvNeedsQuotes(text);
    if (quote) out << '"';
    ForEachSlice(text, [&](std::string_view slice) {
        AppendCsvChars(out.Buffer(), slice);
        out.Drain();
    });
    if (quote) out << '"';
}

EntryBytes BytesOf(const DecodedEntry& entry, const WriterSettings& settings) {
    if (!entry.decoded) return settings.showSecrets ? EntryBytes::Printed : EntryBytes::LeftOut;
    return settings.hex ? EntryBytes::Printed : EntryBytes::None;
}

std::string LeftOutText(const DecodedEntry& entry) {
    return std::to_string(entry.raw->bytes.size()) +
           " bytes left out: a packet that does not decode may hold passwords; --show-secrets prints them";
}

void WriteHex(Output& out, const DecodedEntry& entry) {
    const std::vector<uint8_t>& bytes = entry.raw->bytes;
    for (size_t at = 0; at < bytes.size(); at += Output::kSlice) {
        AppendHex(out.Buffer(), bytes.data() + at, std::min(Output::kSlice, bytes.size() - at), at,
                  entry.maskedBytes);
        out.Drain();
    }
}

}  // namespace dumptool
