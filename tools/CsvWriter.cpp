// The CSV format: one line per body row with the entry's values repeated,
// then the row's cells as name, value pairs; an entry without rows gets one
// line with the row columns empty.
#include "tools/EntryWriter.h"
#include "tools/TextEscapes.h"

namespace dumptool {

namespace {

class CsvWriter final : public EntryWriter {
public:
    CsvWriter(std::ostream& out, bool hex) : out_(out), hex_(hex) {}

    void BeginFile(const std::string& path) override {
        if (!headingWritten_) WriteHeading();
        file_ = CsvField(path);
    }

    void Write(const DecodedEntry& entry) override {
        const std::string prefix = EntryColumns(entry);
        bool wroteRow = false;
        const auto writeRows = [&](const char* which, const std::optional<Table>& table) {
            if (!table) return;
            for (size_t r = 0; r < table->rows.size(); ++r) {
                out_ << prefix << ',' << which << ',' << (r + 1);
                for (size_t c = 0; c < table->fields.size(); ++c)
                    out_ << ',' << CsvField(table->fields[c]) << ',' << CsvField(table->rows[r][c]);
                out_ << '\n';
                wroteRow = true;
            }
        };
        writeRows("body", entry.body);
        writeRows("otherBody", entry.otherBody);
        if (!wroteRow) out_ << prefix << ",,\n";
    }

private:
    void WriteHeading() {
        out_ << "file,index,offset,length,decoded,note";
        for (const char* name : HeaderNames()) out_ << ',' << name;
        out_ << ",hex,body,row,name,value\n";
        headingWritten_ = true;
    }

    std::string EntryColumns(const DecodedEntry& entry) const {
        const logformat::Entry& raw = *entry.raw;
        std::string line = file_ + ',' + std::to_string(raw.index) + ',' +
                           std::to_string(raw.offset) + ',' + std::to_string(raw.bytes.size()) +
                           ',' + (entry.decoded ? "true" : "false") + ',' + CsvField(entry.note);
        if (entry.header) {
            for (const HeaderItem& item : HeaderItems(*entry.header)) line += ',' + CsvField(item.text);
        } else {
            line += std::string(HeaderNames().size(), ',');
        }
        line += ',';
        if (hex_ || !entry.decoded) line += HexString(raw.bytes.data(), raw.bytes.size());
        return line;
    }

    std::ostream& out_;
    bool hex_;
    bool headingWritten_ = false;
    std::string file_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeCsvWriter(std::ostream& out, bool hex) {
    return std::make_unique<CsvWriter>(out, hex);
}

}  // namespace dumptool
