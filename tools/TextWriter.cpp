// The text format: a block per entry, the body as a table aligned by
// display width. The table is walked twice, once for the column widths and
// once to print, so no cell is held.
#include <algorithm>

#include "tools/EntryWriter.h"
#include "tools/TextEscapes.h"

namespace dumptool {

namespace {

// Text already at or past width gets no blanks; the test also keeps the unsigned subtraction from
// wrapping.
void Pad(Output& out, size_t used, size_t width) {
    if (used < width) out.Buffer().append(width - used, ' ');
}

// Only for nouns whose plural adds an s: 1 gives "1 row", 0 gives "0 rows".
std::string Counted(size_t n, const char* noun) {
    return std::to_string(n) + ' ' + noun + (n == 1 ? "" : "s");
}

class TextWriter final : public EntryWriter {
public:
    TextWriter(Output& out, const WriterSettings& settings) : out_(out), settings_(settings) {}

    void BeginFile(const std::string& path) override {
        out_ << "file ";
        WritePrintable(out_, path);
        out_ << '\n';
    }

    void Write(const DecodedEntry& entry) override {
        const logformat::Entry& raw = *entry.raw;
        out_ << "\nentry " << raw.index << " at offset " << raw.offset << ", length "
             << uint64_t{raw.bytes.size()} << '\n';
        if (!entry.note.empty()) {
            out_ << "  not decoded: ";
            WritePrintable(out_, entry.note);
            out_ << '\n';
        }
        if (entry.header) {
            WriteHeader(*entry.header);
            WriteTable("body", entry.body);
            WriteTable("other body", entry.otherBody);
        }
        switch (BytesOf(entry, settings_)) {
            case EntryBytes::Printed:
                WriteBytes(entry);
                break;
            case EntryBytes::LeftOut:
                out_ << "  " << LeftOutText(entry) << '\n';
                break;
            case EntryBytes::None:
                break;
        }
    }

private:
    void WriteBytes(const DecodedEntry& entry) {
        const std::vector<uint8_t>& bytes = entry.raw->bytes;
        out_ << "  bytes:\n";
        for (size_t at = 0; at < bytes.size(); at += Output::kSlice / 8)
            out_ << HexDump(bytes.data() + at, std::min(Output::kSlice / 8, bytes.size() - at), "    ", at,
                            entry.maskedBytes);
    }

    void WriteHeader(const HeaderValues& header) {
        for (const HeaderItem& item : HeaderItems(header)) {
            out_ << "  " << item.name;
            // An item without text ends after its name, with no trailing blanks.
            if (!item.text.empty()) {
                Pad(out_, std::string_view(item.name).size(), 14);
                WritePrintable(out_, item.text);
            }
            out_ << '\n';
        }
    }

    void WriteTable(const char* title, const std::optional<BodyTable>& table) {
        if (!table) {
            out_ << "  " << title << ": none\n";
            return;
        }
        const size_t fields = table->FieldCount();
        const size_t rows = table->RowCount();
        out_ << "  " << title << ": " << Counted(fields, "field") << ", " << Counted(rows, "row") << '\n';

        // Index 0 is the number column and field c is at c + 1.
        std::vector<size_t> widths(fields + 1, 3);  // "No."
        // 250 rows keep the width of "No.", 1000 rows need 4.
        widths[0] = std::max<size_t>(3, std::to_string(rows).size());
        for (size_t c = 0; c < fields; ++c) widths[c + 1] = PrintableWidth(table->FieldName(c));
        // Shared by all Cell calls. A returned view may point into it, so each cell is used up
        // before the next is fetched.
        std::string scratch;
        for (size_t r = 0; r < rows; ++r)
            for (size_t c = 0; c < fields; ++c)
                widths[c + 1] = std::max(widths[c + 1], PrintableWidth(table->Cell(r, c, scratch)));

        const auto writeLine = [&](std::string_view number, auto&& cellOf) {
            out_ << "    " << number;
            size_t used = number.size();
            for (size_t c = 0; c < fields; ++c) {
                // Blanks go in before a cell, not after it, so the last one has none trailing.
                // widths[c] is the column to the left: number "1" in a column of 3 is followed by
                // 4 blanks.
                Pad(out_, used, widths[c] + 2);
                const std::string_view cell = cellOf(c);
                WritePrintable(out_, cell);
                // Measures the cell as escaped, matching what WritePrintable puts out. The last
                // cell is not measured, as nothing is padded after it.
                used = c + 1 < fields ? PrintableWidth(cell) : 0;
            }
            out_ << '\n';
        };
        writeLine("No.", [&](size_t c) { return std::string_view(table->FieldName(c)); });
        for (size_t r = 0; r < rows; ++r) {
            const std::string number = std::to_string(r + 1);
            writeLine(number, [&](size_t c) { return table->Cell(r, c, scratch); });
        }
    }

    Output& out_;
    WriterSettings settings_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeTextWriter(Output& out, const WriterSettings& settings) {
    return std::make_unique<TextWriter>(out, settings);
}

}  // namespace dumptool
