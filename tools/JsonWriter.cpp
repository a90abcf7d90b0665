// The JSON format: one object per line for each entry (JSON Lines).
#include "tools/EntryWriter.h"
#include "tools/TextEscapes.h"

namespace dumptool {

namespace {

void AppendTable(std::string& out, const std::optional<Table>& table) {
    if (!table) {
        out += "null";
        return;
    }
    out += "{\"fields\":[";
    for (size_t i = 0; i < table->fields.size(); ++i) {
        if (i) out += ',';
        AppendJsonString(out, table->fields[i]);
    }
    out += "],\"rows\":[";
    for (size_t r = 0; r < table->rows.size(); ++r) {
        if (r) out += ',';
        out += '[';
        for (size_t c = 0; c < table->rows[r].size(); ++c) {
            if (c) out += ',';
            AppendJsonString(out, table->rows[r][c]);
        }
        out += ']';
    }
    out += "]}";
}

void AppendHeader(std::string& out, const std::optional<HeaderValues>& header) {
    if (!header) {
        out += "null";
        return;
    }
    out += '{';
    bool first = true;
    for (const HeaderItem& item : HeaderItems(*header)) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, item.name);
        out += ':';
        if (item.isText) AppendJsonString(out, item.text);
        else out += item.text;
    }
    out += '}';
}

class JsonWriter final : public EntryWriter {
public:
    JsonWriter(std::ostream& out, bool hex) : out_(out), hex_(hex) {}

    void BeginFile(const std::string& path) override { file_ = JsonString(path); }

    void Write(const DecodedEntry& entry) override {
        const logformat::Entry& raw = *entry.raw;
        std::string line = "{\"file\":" + file_;
        line += ",\"index\":" + std::to_string(raw.index);
        line += ",\"offset\":" + std::to_string(raw.offset);
        line += ",\"length\":" + std::to_string(raw.bytes.size());
        line += ",\"header\":";
        AppendHeader(line, entry.header);
        line += ",\"body\":";
        AppendTable(line, entry.body);
        line += ",\"otherBody\":";
        AppendTable(line, entry.otherBody);
        line += ",\"decoded\":";
        line += entry.decoded ? "true" : "false";
        if (!entry.note.empty()) {
            line += ",\"note\":";
            AppendJsonString(line, entry.note);
        }
        if (hex_ || !entry.decoded) {
            line += ",\"hex\":\"" + HexString(raw.bytes.data(), raw.bytes.size()) + '"';
        }
        line += "}\n";
        out_ << line;
    }

private:
    std::ostream& out_;
    bool hex_;
    std::string file_;
};

}  // namespace

std::unique_ptr<EntryWriter> MakeJsonWriter(std::ostream& out, bool hex) {
    return std::make_unique<JsonWriter>(out, hex);
}

}  // namespace dumptool
