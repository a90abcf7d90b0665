// The csv-rows format, for spreadsheets: one line per body row with the
// fields as columns. Its columns are the union of the field names of every
// packet shown, in the order first seen, so the entries are surveyed
// before the heading is written.
#include <unordered_map>

#include "tools/EntryWriter.h"
#include "tools/TextEscapes.h"

namespace dumptool {

namespace {

class CsvRowsWriter final : public EntryWriter {
public:
    explicit CsvRowsWriter(Output& out) : out_(out) {}

    bool WantsSurvey() const override { return true; }

    void Survey(const DecodedEntry& entry) override {
        for (const std::optional<BodyTable>* table : {&entry.body, &entry.otherBody}) {
            if (!*table) continue;
            for (const std::string& key : (*table)->Keys())
                if (column_.emplace(key, keys_.size()).second) keys_.push_back(key);
        }
    }

    void BeginFile(const std::string& path) override {
        if (!headingWritten_) {
            out_ << "file,entry,FunctionNo,body,row";
            for (const std::string& key : keys_) out_ << ',' << CsvField(key);
            out_ << '\n';
        }
        headingWritten_ = true;
        file_ = CsvField(path);
    }

    void Write(const DecodedEntry& entry) override {
        std::string columns = file_ + ',' + std::to_string(entry.raw->index) + ',';
        if (entry.header) columns += std::to_string(entry.header->FunctionNo);
        WriteRows(columns + ",body,", entry.body);
        WriteRows(columns + ",otherBody,", entry.otherBody);
    }

private:
    void WriteRows(const std::string& columns, const std::optional<BodyTable>& table) {
        if (!table) return;
        // Which of the table's fields fills each column, if any.
        std::vector<size_t> fieldOf(keys_.size(), SIZE_MAX);
        const std::vector<std::string> keys = table->Keys();
        for (size_t f = 0; f < keys.size(); ++f)
            if (const auto it = column_.find(keys[f]); it != column_.end()) fieldOf[it->second] = f;
        std::string scratch;
        for (size_t r = 0; r < table->RowCount(); ++r) {
            out_ << columns << uint64_t{r + 1};
            for (const size_t f : fieldOf) {
                out_ << ',';
                if (f != SIZE_MAX) WriteCsvField(out_, table->Cell(r, f, scratch));
            }
            out_ << '\n';
        }
    }

    Output& out_;
    std::vector<std::string> keys_;
    std::unordered_map<std::string, size_t> column_;
    bool headingWritten_ = false;
    std::string file_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeCsvRowsWriter(Output& out, const WriterSettings& /*settings*/) {
    return std::make_unique<CsvRowsWriter>(out);
}

}  // namespace dumptool
