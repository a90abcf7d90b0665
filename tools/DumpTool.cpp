#include "tools/DumpTool.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commlog/Version.h"
#include "logformat/DumpFormat.h"
#include "tools/EntryDecoder.h"
#include "tools/EntryFilter.h"
#include "tools/EntryWriter.h"
#include "tools/Options.h"
#include "tools/Stats.h"
#include "tools/TextEscapes.h"

namespace dumptool {

namespace {

constexpr const char* kProgram = "commlog-dump: ";

// The width of the list's file column: the widest name, printed.
size_t FileColumn(const std::vector<std::string>& files) {
    size_t width = 0;
    if (files.size() > 1)
        for (const std::string& file : files)
            width = std::max(width, std::max<size_t>(4, PrintableWidth(file)));
    return width;
}

// What the packets that pass the filters go to: a writer, a count or the
// statistics.
class Sink {
public:
    Sink(const Options& options, Output& out, Terminal terminal)
        : options_(options), out_(out), severalFiles_(options.files.size() > 1) {
        if (!options.count && !options.stats)
            writer_ =
                MakeWriter(options.format, out,
                           {options.hex, terminal.columns, options.showSecrets, FileColumn(options.files)});
    }
    void BeginFile(const std::string& path) {
        if (writer_) writer_->BeginFile(path);
        fileCount_ = 0;
    }
    void Take(const DecodedEntry& entry) {
        if (writer_)
            writer_->Write(entry);
        else if (options_.stats)
            stats_.Add(entry);
        ++fileCount_;
        ++count_;
    }
    // With several files, as grep -c counts them: FILE:N a line.
    void EndFile(const std::string& path) {
        if (options_.count && severalFiles_) {
            WritePrintable(out_, path);
            out_ << ':' << fileCount_ << '\n';
        }
    }
    void Finish() {
        if (options_.count) {
            if (severalFiles_) out_ << "total:";
            out_ << count_ << '\n';
        }
        if (options_.stats) stats_.Write(out_, options_.format);
    }
    EntryWriter* Writer() const { return writer_.get(); }
    // What the decoder must read of every packet for the output.
    Depth Needs() const { return options_.count ? Depth::None : Depth::Bodies; }

private:
    const Options& options_;
    Output& out_;
    std::unique_ptr<EntryWriter> writer_;
    bool severalFiles_;
    Stats stats_;
    uint64_t count_ = 0;
    uint64_t fileCount_ = 0;
};

// A packet is decoded as far as the filter reads it, and further only when
// it is taken: a header filter decodes no body of a packet it leaves out.
struct Reading {
    EntryDecoder& decoder;
    const EntryFilter& filter;
    Depth filtered;  // what the filter needs
    Depth output;    // what a taken packet needs
};

std::unique_ptr<logformat::FileReader> OpenReader(const std::string& path) {
    if (path == "-") return std::make_unique<logformat::FileReader>(logformat::FileReader::StandardInput{});
    return std::make_unique<logformat::FileReader>(path);
}

// Hands every entry that the filter picks to take, and every entry read to
// copy when given; false when the file did not end cleanly.
template <class Take>
bool ReadEntries(logformat::FileReader& reader, const Reading& reading, Output& out, Take&& take,
                 std::FILE* copy = nullptr) {
    // A stream shows each entry as it comes, not when a buffer fills.
    reader.SetBeforeWait([&out] { out.Flush(); });
    const bool inverted = reading.filter.Inverted();
    logformat::Entry entry;
    std::vector<uint8_t> copied;
    while (out.Good() && reader.Next(entry)) {
        if (copy) {
            copied.clear();
            logformat::AppendEntry(copied, entry.bytes.data(), static_cast<uint32_t>(entry.bytes.size()));
            if (std::fwrite(copied.data(), 1, copied.size(), copy) != copied.size()) return false;
        }
        bool passes = reading.filter.PassesBeforeDecoding(entry);
        if (!passes && !inverted) continue;
        DecodedEntry decoded = reading.decoder.Decode(entry, reading.filtered);
        passes = passes && reading.filter.Passes(decoded, reading.decoder);
        if (passes == inverted) continue;
        reading.decoder.Deepen(decoded, reading.output);
        take(decoded);
    }
    return !reader.Failed();
}

// A stream (standard input, a pipe named as a file) cannot be read twice:
// for a writer that surveys the entries first, the survey keeps a copy of
// it (an unnamed temporary file, readable by its owner only), which the
// output pass reads instead, and the stream's fault, told after that
// pass's entries.
struct InputCopy {
    bool used = false;
    std::FILE* file = nullptr;
    std::string error;

    ~InputCopy() {
        if (file) std::fclose(file);
    }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fileno(file)); }
};

void Survey(const std::vector<std::string>& paths, const Reading& reading, EntryWriter& writer, Output& out,
            std::vector<InputCopy>& copies) {
    for (size_t i = 0; i < paths.size(); ++i) {
        const auto reader = OpenReader(paths[i]);
        if (reader->Failed()) continue;  // the output pass tells it
        struct stat status {};
        copies[i].used = paths[i] == "-" || stat(paths[i].c_str(), &status) != 0 || !S_ISREG(status.st_mode);
        std::FILE* copy = nullptr;
        if (copies[i].used) copy = copies[i].file = std::tmpfile();
        if (copies[i].used && !copy) {
            copies[i].error = std::string("cannot keep a copy of the stream: ") + std::strerror(errno);
            continue;
        }
        ReadEntries(
            *reader, reading, out, [&](const DecodedEntry& entry) { writer.Survey(entry); }, copy);
        if (copy && (std::fflush(copy) != 0 || std::ferror(copy)))
            copies[i].error = std::string("cannot keep a copy of the stream: ") + std::strerror(errno);
        else if (reader->Failed())
            copies[i].error = reader->Error();
    }
}

// Every complete entry is printed before the file's error is told.
bool DumpFile(const std::string& path, const InputCopy* copy, const Reading& reading, Sink& sink, Output& out,
              std::ostream& err) {
    if (copy && !copy->file) {
        err << kProgram << path << ": " << copy->error << '\n';
        return false;
    }
    const auto reader = copy ? std::make_unique<logformat::FileReader>(copy->Path()) : OpenReader(path);
    if (reader->Failed()) {
        err << kProgram << reader->Error() << '\n';
        return false;
    }
    sink.BeginFile(path);
    ReadEntries(*reader, reading, out, [&](const DecodedEntry& entry) { sink.Take(entry); });
    sink.EndFile(path);
    const std::string& error = copy && !reader->Failed() ? copy->error : reader->Error();
    if (error.empty()) return true;
    out.Flush();
    err << kProgram << path << ": " << error << '\n';
    return false;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Terminal terminal) {
    const ParsedArgs parsed = ParseArgs(args);
    if (!parsed.error.empty()) {
        err << kProgram << parsed.error << '\n'
            << (parsed.errorDetail.empty() ? "Try 'commlog-dump --help'.\n" : parsed.errorDetail);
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
    const EntryFilter filter(options.filter, options.showSecrets,
                             options.format == Format::List && !options.count && !options.stats);
    Output output(out);
    Sink sink(options, output, terminal);
    const Reading reading{decoder, filter, filter.Needs(), sink.Needs()};
    std::vector<InputCopy> copies(options.files.size());
    const bool surveyed = sink.Writer() && sink.Writer()->WantsSurvey();
    if (surveyed) Survey(options.files, reading, *sink.Writer(), output, copies);
    int status = kExitOk;
    for (size_t i = 0; i < options.files.size(); ++i) {
        const std::string& path = options.files[i];
        const InputCopy* copy = copies[i].used ? &copies[i] : nullptr;
        if (!DumpFile(path, copy, reading, sink, output, err)) status = kExitBadFile;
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
