// The list format: one line per packet to scan, numbers in fixed columns,
// then name=value pairs of the first fields of the body's first row. On a
// terminal a line is cut to its width in display columns.
#include <cstdio>

#include "tools/EntryWriter.h"
#include "tools/TextEscapes.h"

namespace dumptool {

namespace {

constexpr size_t kSummaryFields = 6;
constexpr size_t kSummaryValueWidth = 32;

// Right-aligned in width columns, or "-" when absent.
void Column(std::string& line, const std::optional<std::string>& text, size_t width) {
    // The conditional makes a temporary string in both cases, and binding it to the reference
    // keeps it alive to the end of the function.
    const std::string& shown = text ? *text : std::string("-");
    // Longer text is not cut: a nine-digit index in a column of 8 pushes the rest of its line
    // right.
    if (shown.size() < width) line.append(width - shown.size(), ' ');
    line += shown;
    line += "  ";
}

// Returns an optional so that it can stand beside std::nullopt in a conditional, which a plain
// string could not.
std::optional<std::string> Number(int64_t n) { return std::to_string(n); }

// A value shortened to kSummaryValueWidth columns, "..." marking the cut.
void AppendSummaryValue(std::string& line, std::string_view value) {
    std::string printable;
    // Escapes only the first 4 * 32 + 8 = 136 bytes of a long value. Even at four bytes each that
    // is 34 characters, enough to pass the limit when each takes a column.
    AppendPrintable(printable, value.substr(0, 4 * kSummaryValueWidth + 8));
    if (DisplayWidth(printable) <= kSummaryValueWidth) {
        line += printable;
        return;
    }
    // 29 columns of the value and three dots make up the 32.
    line.append(printable, 0, PrefixOfWidth(printable, kSummaryValueWidth - 3));
    line += "...";
}

std::string Summary(const DecodedEntry& entry) {
    // The reason takes the place of the fields; without a note, the body is still tried.
    if (!entry.decoded && !entry.note.empty()) return "not decoded: " + PrintableText(entry.note);
    std::string line;
    if (!entry.body || entry.body->RowCount() == 0) return line;
    const BodyTable& body = *entry.body;
    std::string scratch;
    for (size_t c = 0; c < body.FieldCount() && c < kSummaryFields; ++c) {
        if (c) line += ' ';
        AppendPrintable(line, body.FieldName(c));
        line += '=';
        AppendSummaryValue(line, body.Cell(0, c, scratch));
    }
    // A body of seven fields shows six pairs and then this mark.
    if (body.FieldCount() > kSummaryFields) line += " ...";
    return line;
}

class ListWriter final : public EntryWriter {
public:
    ListWriter(Output& out, const WriterSettings& settings) : out_(out), columns_(settings.columns) {}

    void BeginFile(const std::string& path) override {
        // The headings pass through Emit too, so they are cut to the same width as the lines
        // below.
        Emit("file " + PrintableText(path));
        Emit("   entry      offset    length    function  dir    error   rows  summary");
    }

    void Write(const DecodedEntry& entry) override {
        const logformat::Entry& raw = *entry.raw;
        std::string line;
        // The widths here and the spacing of the heading in BeginFile have to change together.
        Column(line, std::to_string(raw.index), 8);
        Column(line, std::to_string(raw.offset), 10);
        Column(line, std::to_string(raw.bytes.size()), 8);
        const HeaderValues* h = entry.header ? &*entry.header : nullptr;
        Column(line, h ? Number(h->FunctionNo) : std::nullopt, 10);
        // Each form is four characters wide, which keeps the error column in place.
        line += h ? (h->IsResponse ? "resp" : "req ") : "-   ";
        line += ' ';
        Column(line, h ? Number(h->ErrorNo) : std::nullopt, 7);
        Column(line, entry.body ? Number(static_cast<int64_t>(entry.body->RowCount())) : std::nullopt, 5);
        line += Summary(entry);
        Emit(line);
    }

private:
    void Emit(std::string line) {
        // The cut comes before the trimming, so blanks that end up last because of it are removed
        // as well.
        if (columns_ > 0 && DisplayWidth(line) > columns_) line.resize(PrefixOfWidth(line, columns_));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out_ << line << '\n';
    }

    Output& out_;
    size_t columns_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeListWriter(Output& out, const WriterSettings& settings) {
    return std::make_unique<ListWriter>(out, settings);
}

}  // namespace dumptool
