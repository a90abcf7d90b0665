// The text format: a block per entry, the body as an aligned table.
#include <algorithm>

#include "tools/EntryWriter.h"
#include "tools/TextEscapes.h"

namespace dumptool {

namespace {

std::string Padded(const std::string& text, size_t width) {
    const size_t w = DisplayWidth(text);
    return w >= width ? text : text + std::string(width - w, ' ');
}

std::string Counted(size_t n, const char* noun) {
    return std::to_string(n) + ' ' + noun + (n == 1 ? "" : "s");
}

class TextWriter final : public EntryWriter {
public:
    TextWriter(std::ostream& out, bool hex) : out_(out), hex_(hex) {}

    void BeginFile(const std::string& path) override {
        out_ << "file " << PrintableText(path) << '\n';
    }

    void Write(const DecodedEntry& entry) override {
        const logformat::Entry& raw = *entry.raw;
        out_ << "\nentry " << raw.index << " at offset " << raw.offset << ", length "
             << raw.bytes.size() << '\n';
        if (!entry.note.empty()) out_ << "  not decoded: " << PrintableText(entry.note) << '\n';
        if (entry.header) WriteHeader(*entry.header);
        if (entry.header) {
            WriteTable("body", entry.body);
            WriteTable("other body", entry.otherBody);
        }
        if (hex_ || !entry.decoded) WriteBytes(raw.bytes);
    }

private:
    // In slices, so a large packet never becomes one huge text.
    void WriteBytes(const std::vector<uint8_t>& bytes) {
        constexpr size_t kSlice = 64 * 1024;
        out_ << "  bytes:\n";
        for (size_t at = 0; at < bytes.size(); at += kSlice)
            out_ << HexDump(bytes.data() + at, std::min(kSlice, bytes.size() - at), "    ", at);
    }

    void WriteHeader(const HeaderValues& header) {
        for (const HeaderItem& item : HeaderItems(header)) {
            const std::string value = PrintableText(item.text);
            out_ << "  " << (value.empty() ? item.name : Padded(item.name, 14) + value) << '\n';
        }
    }

    void WriteTable(const char* title, const std::optional<Table>& table) {
        if (!table) {
            out_ << "  " << title << ": none\n";
            return;
        }
        out_ << "  " << title << ": " << Counted(table->fields.size(), "field") << ", "
             << Counted(table->rows.size(), "row") << '\n';
        std::vector<std::vector<std::string>> lines;
        lines.push_back({"No."});
        for (const std::string& name : table->fields) lines.back().push_back(PrintableText(name));
        for (size_t r = 0; r < table->rows.size(); ++r) {
            lines.push_back({std::to_string(r + 1)});
            for (const std::string& cell : table->rows[r])
                lines.back().push_back(PrintableText(cell));
        }
        std::vector<size_t> widths(table->fields.size() + 1, 0);
        for (const auto& line : lines)
            for (size_t c = 0; c < line.size() && c < widths.size(); ++c)
                widths[c] = std::max(widths[c], DisplayWidth(line[c]));
        for (const auto& line : lines) {
            std::string text = "   ";
            for (size_t c = 0; c < line.size(); ++c) {
                const bool last = c + 1 == line.size();
                text += ' ';
                text += last ? line[c] : Padded(line[c], widths[c]) + ' ';
            }
            out_ << text << '\n';
        }
    }

    std::ostream& out_;
    bool hex_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeTextWriter(std::ostream& out, bool hex) {
    return std::make_unique<TextWriter>(out, hex);
}

}  // namespace dumptool
