#include "tools/Stats.h"

#include <algorithm>
#include <string>
#include <vector>

namespace dumptool {

namespace {

struct Line {
    std::optional<int32_t> function;  // none: the packets without a header
    FunctionStats stats;
};

std::vector<std::string> Cells(const Line& line) {
    const FunctionStats& s = line.stats;
    // Without a function the first cell is empty: WriteText puts a label there, WriteCsv leaves it
    // empty and WriteJson writes null.
    return {line.function ? std::to_string(*line.function) : std::string(),
            std::to_string(s.packets),
            std::to_string(s.bytes),
            std::to_string(s.requests),
            std::to_string(s.responses),
            std::to_string(s.errors)};
}

const char* const kNames[] = {"FunctionNo", "packets", "bytes", "requests", "responses", "errors"};

void WriteText(Output& out, const std::vector<Line>& lines) {
    // All rows are gathered before any is written, because the widths depend on the longest cell
    // of each column.
    std::vector<std::vector<std::string>> rows;
    rows.push_back(std::vector<std::string>(std::begin(kNames), std::end(kNames)));
    FunctionStats total;
    for (const Line& line : lines) {
        rows.push_back(Cells(line));
        if (!line.function) rows.back()[0] = "undecoded";
        total.packets += line.stats.packets;
        total.bytes += line.stats.bytes;
        total.requests += line.stats.requests;
        total.responses += line.stats.responses;
        total.errors += line.stats.errors;
    }
    rows.push_back(Cells({std::nullopt, total}));
    rows.back()[0] = "total";
    std::vector<size_t> widths(std::size(kNames), 0);
    // The headings count as well: "packets" makes its column at least 7 wide, so a count of 120
    // gets four blanks in front.
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
    for (const auto& row : rows) {
        std::string text;
        for (size_t c = 0; c < row.size(); ++c) {
            if (c) text += "  ";
            // The function column reads left to right, the counts right-aligned.
            const std::string pad(widths[c] - row[c].size(), ' ');
            text += c == 0 ? row[c] + pad : pad + row[c];
        }
        out << text << '\n';
    }
}

void WriteCsv(Output& out, const std::vector<Line>& lines) {
    for (size_t c = 0; c < std::size(kNames); ++c) out << (c ? "," : "") << kNames[c];
    out << '\n';
    for (const Line& line : lines) {
        const auto cells = Cells(line);
        for (size_t c = 0; c < cells.size(); ++c) out << (c ? "," : "") << cells[c];
        out << '\n';
    }
}

void WriteJson(Output& out, const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        const auto cells = Cells(line);
        out << '{';
        for (size_t c = 0; c < cells.size(); ++c) {
            // The cells are numbers and need no quotes.
            out << (c ? ",\"" : "\"") << kNames[c]
                << "\":" << (cells[c].empty() ? std::string("null") : cells[c]);
        }
        out << "}\n";
    }
}

}  // namespace

void Stats::Add(const DecodedEntry& entry) {
    // The first packet of a function creates its entry with all counts at zero.
    FunctionStats& s = entry.header ? byFunction_[entry.header->FunctionNo] : undecoded_;
    ++s.packets;
    s.bytes += entry.raw->bytes.size();
    // Increments whichever counter the conditional picks; a packet without a header is neither
    // request nor response.
    if (entry.header) ++(entry.header->IsResponse ? s.responses : s.requests);
    // One packet adds at most one error, even if it has an error number and also fails to decode.
    if (!entry.decoded || (entry.header && entry.header->ErrorNo != 0)) ++s.errors;
}

void Stats::Write(Output& out, Format format) const {
    std::vector<Line> lines;
    for (const auto& [function, stats] : byFunction_) lines.push_back({function, stats});
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.stats.packets > b.stats.packets; });
    if (undecoded_.packets > 0) lines.push_back({std::nullopt, undecoded_});
    switch (format) {
        case Format::Csv:
        case Format::CsvHeader:
        case Format::CsvRows:
            WriteCsv(out, lines);
            break;
        case Format::Json:
            WriteJson(out, lines);
            break;
        case Format::Text:
        case Format::List:
            WriteText(out, lines);
            break;
    }
}

}  // namespace dumptool
