#include "tools/DumpTool.h"

#include "commlog/Version.h"
#include "logformat/DumpFormat.h"
#include "tools/EntryDecoder.h"
#include "tools/EntryFilter.h"
#include "tools/EntryWriter.h"
#include "tools/Options.h"
#include "tools/Stats.h"

namespace dumptool {

namespace {

constexpr const char* kProgram = "commlog-dump: ";

// What the packets that pass the filters go to: a writer, a count or the
// statistics.
class Sink {
public:
    Sink(const Options& options, Output& out, Terminal terminal) : options_(options), out_(out) {
        if (!options.count && !options.stats)
            writer_ = MakeWriter(options.format, out, {options.hex, terminal.columns, options.showSecrets});
    }
    void BeginFile(const std::string& path) {
        if (writer_) writer_->BeginFile(path);
    }
    void Take(const DecodedEntry& entry) {
        if (writer_)
            writer_->Write(entry);
        else if (options_.stats)
            stats_.Add(entry);
        ++count_;
    }
    void Finish() {
        if (options_.count) out_ << count_ << '\n';
        if (options_.stats) stats_.Write(out_, options_.format);
    }
    // What the decoder must read of every packet for the output.
    Depth Needs() const { return options_.count ? Depth::None : Depth::Bodies; }

private:
    const Options& options_;
    Output& out_;
    std::unique_ptr<EntryWriter> writer_;
    Stats stats_;
    uint64_t count_ = 0;
};

struct Reading {
    EntryDecoder& decoder;
    const EntryFilter& filter;
    Depth depth;
};

std::unique_ptr<logformat::FileReader> OpenReader(const std::string& path) {
    if (path == "-") return std::make_unique<logformat::FileReader>(logformat::FileReader::StandardInput{});
    return std::make_unique<logformat::FileReader>(path);
}

// Every complete entry is printed before the file's error is told.
bool DumpFile(const std::string& path, const Reading& reading, Sink& sink, Output& out, std::ostream& err) {
    const auto reader = OpenReader(path);
    if (reader->Failed()) {
        err << kProgram << reader->Error() << '\n';
        return false;
    }
    // A stream shows each entry as it comes, not when a buffer fills.
    reader->SetBeforeWait([&out] { out.Flush(); });
    sink.BeginFile(path);
    logformat::Entry entry;
    while (out.Good() && reader->Next(entry)) {
        if (!reading.filter.PassesBeforeDecoding(entry)) continue;
        const DecodedEntry decoded = reading.decoder.Decode(entry, reading.depth);
        if (reading.filter.Passes(decoded)) sink.Take(decoded);
    }
    if (!reader->Failed()) return true;
    out.Flush();
    err << kProgram << path << ": " << reader->Error() << '\n';
    return false;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Terminal terminal) {
    const ParsedArgs parsed = ParseArgs(args);
    if (!parsed.error.empty()) {
        err << kProgram << parsed.error << '\n' << UsageText();
        return kExitUsage;
    }
    if (parsed.help || parsed.version) {
        if (parsed.help)
            out << UsageText();
        else
            out << "commlog-dump " << commlog::kVersion << '\n';
        return out.flush() ? kExitOk : kExitBadFile;
    }
    const Options& options = parsed.options;
    EntryDecoder decoder(options.showSecrets);
    decoder.ReportMaskedBytes(options.hex && !options.showSecrets);
    const EntryFilter filter(options.filter);
    Output output(out);
    Sink sink(options, output, terminal);
    const Reading reading{decoder, filter, std::max(filter.Needs(), sink.Needs())};
    int status = kExitOk;
    for (const std::string& path : options.files) {
        if (!DumpFile(path, reading, sink, output, err)) status = kExitBadFile;
        if (!output.Good()) break;
    }
    sink.Finish();
    if (!output.Flush() || !out.flush()) {
        err << kProgram << "cannot write the output\n";
        return kExitBadFile;
    }
    return status;
}

}  // namespace dumptool
