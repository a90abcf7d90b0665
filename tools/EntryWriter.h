// The output formats of commlog-dump. Writers see one entry at a time and
// write it in slices, so an entry's output never sits whole in memory.
#pragma once

#include <memory>
#include <string>

#include "tools/DecodedEntry.h"
#include "tools/Options.h"
#include "tools/Output.h"

namespace dumptool {

class EntryWriter {
public:
    virtual ~EntryWriter() = default;
    virtual void BeginFile(const std::string& path) = 0;
    virtual void Write(const DecodedEntry& entry) = 0;
    // A writer whose heading depends on every entry it will write sees
    // them all first, through Survey(), in a pass of their own.
    virtual bool WantsSurvey() const { return false; }
    virtual void Survey(const DecodedEntry& /*entry*/) {}
};

struct WriterSettings {
    bool hex = false;    // add the packet bytes to every entry (undecoded ones carry them always)
    size_t columns = 0;  // list lines are cut to this display width; 0: whole
    bool showSecrets = false;
    size_t fileColumn = 0;  // with several files, the list's file column is this wide
};

// What becomes of an entry's bytes: not printed, printed (masked values
// as **), or left out because the entry did not decode whole, so the
// decoder could not tell where its passwords lie.
enum class EntryBytes { None, Printed, LeftOut };
EntryBytes BytesOf(const DecodedEntry& entry, const WriterSettings& settings);
// Says how many bytes were left out and why.
std::string LeftOutText(const DecodedEntry& entry);

std::unique_ptr<EntryWriter> MakeTextWriter(Output& out, const WriterSettings& settings);
std::unique_ptr<EntryWriter> MakeListWriter(Output& out, const WriterSettings& settings);
std::unique_ptr<EntryWriter> MakeCsvWriter(Output& out, const WriterSettings& settings);
std::unique_ptr<EntryWriter> MakeCsvHeaderWriter(Output& out, const WriterSettings& settings);
std::unique_ptr<EntryWriter> MakeCsvRowsWriter(Output& out, const WriterSettings& settings);
std::unique_ptr<EntryWriter> MakeJsonWriter(Output& out, const WriterSettings& settings);
std::unique_ptr<EntryWriter> MakeWriter(Format format, Output& out, const WriterSettings& settings);

// Shared by the writers: escaped text and hex written in slices.
void WritePrintable(Output& out, std::string_view text);
void WriteJsonChars(Output& out, std::string_view text);
void WriteCsvField(Output& out, std::string_view text);
// The entry's bytes as hex, its masked values as **.
void WriteHex(Output& out, const DecodedEntry& entry);

}  // namespace dumptool
