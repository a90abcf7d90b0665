// The two CSV formats, each with the same columns on every line.
//   csv:         one line per body cell (the tidy, long form)
//   csv-header:  one line per packet with its header values
// Values are printable text (control characters escaped as in the text
// format), quoted per RFC 4180 where needed; lines end with LF.
#include "tools/EntryWriter.h"
#include "tools/TextEscapes.h"

namespace dumptool {

namespace {

// file must already be quoted as a CSV field. The trailing comma lets the caller write the next
// column directly.
void WriteLocation(Output& out, const std::string& file, const logformat::Entry& raw) {
    out << file << ',' << raw.index << ',' << raw.offset << ',' << uint64_t{raw.bytes.size()} << ',';
}

class CsvWriter final : public EntryWriter {
public:
    CsvWriter(Output& out, const WriterSettings& settings) : out_(out), settings_(settings) {}

    void BeginFile(const std::string& path) override {
        if (!headingWritten_) out_ << "file,entry,offset,length,FunctionNo,decoded,body,row,field,value\n";
        headingWritten_ = true;
        file_ = CsvField(path);
    }

    void Write(const DecodedEntry& entry) override {
        // The columns every line of the entry repeats, built once.
        const logformat::Entry& raw = *entry.raw;
        std::string columns = file_;
        for (uint64_t n : {raw.index, raw.offset, uint64_t{raw.bytes.size()}})
            (columns += ',') += std::to_string(n);
        columns += ',';
        if (entry.header) columns += std::to_string(entry.header->FunctionNo);
        columns += entry.decoded ? ",true," : ",false,";

        bool wrote = WriteCells(columns, "body,", entry.body);
        wrote = WriteCells(columns, "otherBody,", entry.otherBody) || wrote;
        switch (BytesOf(entry, settings_)) {
            case EntryBytes::Printed:
                out_ << columns << "bytes,,,";
                WriteHex(out_, entry);
                out_ << '\n';
                wrote = true;
                break;
            case EntryBytes::LeftOut:
                out_ << columns << "bytes,,leftOut,";
                WriteCsvField(out_, LeftOutText(entry));
                out_ << '\n';
                wrote = true;
                break;
            case EntryBytes::None:
                break;
        }
        if (!wrote) out_ << columns << ",,,\n";
    }

private:
    // Answers whether a line was written. A table with fields but no rows writes none and gives
    // false, so Write can fall back to its empty line.
    bool WriteCells(const std::string& columns, std::string_view which,
                    const std::optional<BodyTable>& table) {
        if (!table) return false;
        std::vector<std::string> names;
        // Names are quoted once here, comma included, rather than again for every row.
        for (size_t c = 0; c < table->FieldCount(); ++c) names.push_back(CsvField(table->FieldName(c)) + ',');
        std::string cell;
        for (size_t r = 0; r < table->RowCount(); ++r) {
            const std::string row = std::to_string(r + 1) + ',';
            for (size_t c = 0; c < table->FieldCount(); ++c) {
                out_ << columns << which << row << names[c];
                // The view may point into cell, which the next call reuses, so it is written out
                // at once.
                WriteCsvField(out_, table->Cell(r, c, cell));
                out_ << '\n';
            }
        }
        return table->RowCount() > 0 && table->FieldCount() > 0;
    }

    Output& out_;
    WriterSettings settings_;
    bool headingWritten_ = false;
    std::string file_;
};

class CsvHeaderWriter final : public EntryWriter {
public:
    CsvHeaderWriter(Output& out, const WriterSettings& settings) : out_(out), settings_(settings) {}

    void BeginFile(const std::string& path) override {
        if (!headingWritten_) {
            out_ << "file,entry,offset,length,decoded,note";
            // HeaderNames is built from HeaderItems, which Write uses too, so headings and values
            // keep the same order.
            for (const char* name : HeaderNames()) out_ << ',' << name;
            out_ << ",bodyRows,otherBodyRows,hex\n";
        }
        headingWritten_ = true;
        file_ = CsvField(path);
    }

    void Write(const DecodedEntry& entry) override {
        WriteLocation(out_, file_, *entry.raw);
        out_ << (entry.decoded ? "true," : "false,");
        const EntryBytes bytes = BytesOf(entry, settings_);
        WriteCsvField(out_,
                      bytes == EntryBytes::LeftOut ? entry.note + "; " + LeftOutText(entry) : entry.note);
        if (entry.header) {
            for (const HeaderItem& item : HeaderItems(*entry.header)) {
                out_ << ',';
                WriteCsvField(out_, item.text);
            }
        } else {
            out_ << std::string(HeaderNames().size(), ',');
        }
        out_ << ',';
        if (entry.body) out_ << uint64_t{entry.body->RowCount()};
        out_ << ',';
        if (entry.otherBody) out_ << uint64_t{entry.otherBody->RowCount()};
        out_ << ',';
        if (bytes == EntryBytes::Printed) WriteHex(out_, entry);
        out_ << '\n';
    }

private:
    Output& out_;
    WriterSettings settings_;
    bool headingWritten_ = false;
    std::string file_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeCsvWriter(Output& out, const WriterSettings& settings) {
    return std::make_unique<CsvWriter>(out, settings);
}

std::unique_ptr<EntryWriter> MakeCsvHeaderWriter(Output& out, const WriterSettings& settings) {
    return std::make_unique<CsvHeaderWriter>(out, settings);
}

}  // namespace dumptool
