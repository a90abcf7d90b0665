// The list format: one line per packet to scan, numbers in fixed columns,
// then name=value pairs of the first fields of the body's first row (or of
// the row a field filter found). On a terminal a line is cut to its width
// in display columns, the cut marked with an ellipsis.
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
    if (!entry.decoded && !entry.note.empty()) return "not decoded: " + PrintableText(entry.note);
    std::string line;
    const DecodedEntry::Row shown = entry.matchedRow.value_or(DecodedEntry::Row{});
    const std::optional<BodyTable>& table = shown.otherBody ? entry.otherBody : entry.body;
    if (!table || table->RowCount() <= shown.row) return line;
    if (entry.matchedRow)
        line += (shown.otherBody ? "other body row " : "row ") + std::to_string(shown.row + 1) + ": ";
    std::string scratch;
    for (size_t c = 0; c < table->FieldCount() && c < kSummaryFields; ++c) {
        if (c) line += ' ';
        AppendPrintable(line, table->FieldName(c));
        line += '=';
        AppendSummaryValue(line, table->Cell(shown.row, c, scratch));
    }
    if (table->FieldCount() > kSummaryFields) line += " ...";
    return line;
}

constexpr std::string_view kEllipsis = "\u2026";

class ListWriter final : public EntryWriter {
public:
    ListWriter(Output& out, const WriterSettings& settings)
        : out_(out), columns_(settings.columns), fileWidth_(settings.fileColumn) {}

    // With several files each line names its file, under one heading.
    void BeginFile(const std::string& path) override {
        constexpr std::string_view kHeading =
            "   entry      offset    length  FunctionNo  dir  ErrorNo   rows  summary";
        file_ = PrintableText(path);
        if (fileWidth_ == 0) {
            Emit("file " + file_);
            Emit(std::string(kHeading));
            return;
        }
        file_.append(fileWidth_ - std::min(fileWidth_, DisplayWidth(file_)), ' ');
        if (!headingWritten_)
            Emit("file" + std::string(fileWidth_ - std::min<size_t>(fileWidth_, 4), ' ') + "  " +
                 std::string(kHeading));
        headingWritten_ = true;
    }

    void Write(const DecodedEntry& entry) override {
        const logformat::Entry& raw = *entry.raw;
        std::string line;
        if (fileWidth_ > 0) line += file_ + "  ";
        Column(line, std::to_string(raw.index), 8);
        Column(line, std::to_string(raw.offset), 10);
        Column(line, std::to_string(raw.bytes.size()), 8);
        const HeaderValues* h = entry.header ? &*entry.header : nullptr;
        Column(line, h ? Number(h->FunctionNo) : std::nullopt, 10);
        line += h ? (h->IsResponse ? "resp" : "req ") : "-   ";
        line += ' ';
        Column(line, h ? Number(h->ErrorNo) : std::nullopt, 7);
        Column(line, entry.body ? Number(static_cast<int64_t>(entry.body->RowCount())) : std::nullopt, 5);
        line += Summary(entry);
        Emit(line);
    }

private:
    void Emit(std::string line) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (columns_ > 0 && DisplayWidth(line) > columns_) {
            line.resize(PrefixOfWidth(line, columns_ - 1));
            while (!line.empty() && line.back() == ' ') line.pop_back();
            line += kEllipsis;
        }
        out_ << line << '\n';
    }

    Output& out_;
    size_t columns_;
    size_t fileWidth_;
    bool headingWritten_ = false;
    std::string file_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeListWriter(Output& out, const WriterSettings& settings) {
    return std::make_unique<ListWriter>(out, settings);
}

}  // namespace dumptool
