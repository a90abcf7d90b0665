#include "tools/DumpTool.h"

#include "logformat/DumpFormat.h"
#include "tools/EntryDecoder.h"
#include "tools/EntryWriter.h"
#include "tools/Options.h"

namespace dumptool {

namespace {

constexpr const char* kProgram = "commlog-dump: ";

// Every complete entry is printed before the file's error is told.
bool DumpFile(const std::string& path, EntryDecoder& decoder, EntryWriter& writer,
              std::ostream& out, std::ostream& err) {
    logformat::FileReader reader(path);
    if (reader.Failed()) {
        err << kProgram << reader.Error() << '\n';
        return false;
    }
    writer.BeginFile(path);
    logformat::Entry entry;
    while (out && reader.Next(entry)) writer.Write(decoder.Decode(entry));
    if (!reader.Failed()) return true;
    out.flush();
    err << kProgram << path << ": " << reader.Error() << '\n';
    return false;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParsedArgs parsed = ParseArgs(args);
    if (!parsed.error.empty()) {
        err << kProgram << parsed.error << '\n' << UsageText();
        return kExitUsage;
    }
    if (parsed.help) {
        out << UsageText();
        return out.flush() ? kExitOk : kExitBadFile;
    }
    const Options& options = parsed.options;
    EntryDecoder decoder(options.showSecrets);
    const auto writer = MakeWriter(options.format, out, options.hex);
    int status = kExitOk;
    for (const std::string& path : options.files) {
        if (!DumpFile(path, decoder, *writer, out, err)) status = kExitBadFile;
        if (!out) break;
    }
    if (!out.flush()) {
        err << kProgram << "cannot write the output\n";
        return kExitBadFile;
    }
    return status;
}

}  // namespace dumptool
