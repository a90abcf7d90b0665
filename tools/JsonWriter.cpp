// The JSON format: one object per line for each entry (JSON Lines).
#include "tools/EntryWriter.h"
#include "tools/TextEscapes.h"

namespace dumptool {

namespace {

void WriteString(Output& out, std::string_view text) {
    out << '"';
    WriteJsonChars(out, text);
    out << '"';
}

void WriteTable(Output& out, const std::optional<BodyTable>& table) {
    if (!table) {
        out << "null";
        return;
    }
    out << "{\"fields\":[";
    for (size_t c = 0; c < table->FieldCount(); ++c) {
        if (c) out << ',';
        WriteString(out, table->FieldName(c));
    }
    out << "],\"rows\":[";
    // The keys written once, the row's values between them.
    std::vector<std::string> keys;
    for (const std::string& key : table->Keys()) keys.push_back(JsonString(key) + ':');
    std::string scratch;
    for (size_t r = 0; r < table->RowCount(); ++r) {
        out << (r ? ",{" : "{");
        for (size_t c = 0; c < table->FieldCount(); ++c) {
            if (c) out << ',';
            out << keys[c];
            WriteString(out, table->Cell(r, c, scratch));
        }
        out << '}';
    }
    out << "]}";
}

void WriteHeader(Output& out, const std::optional<HeaderValues>& header) {
    if (!header) {
        out << "null";
        return;
    }
    out << '{';
    bool first = true;
    for (const HeaderItem& item : HeaderItems(*header)) {
        if (!first) out << ',';
        first = false;
        // Names, and values not marked isText, go out unescaped, so HeaderItems has to supply
        // names free of special characters and values that are valid JSON by themselves.
        out << '"' << item.name << "\":";
        if (item.isText)
            WriteString(out, item.text);
        else
            out << item.text;
    }
    out << '}';
}

class JsonWriter final : public EntryWriter {
public:
    JsonWriter(Output& out, const WriterSettings& settings) : out_(out), settings_(settings) {}

    // Escaped once per file and reused for each entry. Write adds no quotes around file_, and
    // without a BeginFile before it the "file" key would have no value.
    void BeginFile(const std::string& path) override { file_ = JsonString(path); }

    void Write(const DecodedEntry& entry) override {
        const logformat::Entry& raw = *entry.raw;
        out_ << "{\"file\":" << file_ << ",\"entry\":" << raw.index << ",\"offset\":" << raw.offset
             << ",\"length\":" << uint64_t{raw.bytes.size()} << ",\"header\":";
        WriteHeader(out_, entry.header);
        out_ << ",\"body\":";
        WriteTable(out_, entry.body);
        out_ << ",\"otherBody\":";
        WriteTable(out_, entry.otherBody);
        out_ << (entry.decoded ? ",\"decoded\":true" : ",\"decoded\":false");
        if (!entry.note.empty()) {
            out_ << ",\"note\":";
            WriteString(out_, entry.note);
        }
        switch (BytesOf(entry, settings_)) {
            case EntryBytes::Printed:
                out_ << ",\"hex\":\"";
                WriteHex(out_, entry);
                out_ << '"';
                break;
            case EntryBytes::LeftOut:
                out_ << ",\"leftOut\":";
                WriteString(out_, LeftOutText(entry));
                break;
            case EntryBytes::None:
                break;
        }
        out_ << "}\n";
    }

private:
    Output& out_;
    WriterSettings settings_;
    std::string file_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeJsonWriter(Output& out, const WriterSettings& settings) {
    return std::make_unique<JsonWriter>(out, settings);
}

}  // namespace dumptool
