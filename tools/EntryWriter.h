// The three output formats of commlog-dump. Writers see one entry at a time.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "tools/DecodedEntry.h"
#include "tools/Options.h"

namespace dumptool {

class EntryWriter {
public:
    virtual ~EntryWriter() = default;
    virtual void BeginFile(const std::string& path) = 0;
    virtual void Write(const DecodedEntry& entry) = 0;
};

// hex: add the packet bytes to every entry; entries that did not decode
// carry them always.
std::unique_ptr<EntryWriter> MakeTextWriter(std::ostream& out, bool hex);
std::unique_ptr<EntryWriter> MakeCsvWriter(std::ostream& out, bool hex);
std::unique_ptr<EntryWriter> MakeJsonWriter(std::ostream& out, bool hex);
std::unique_ptr<EntryWriter> MakeWriter(Format format, std::ostream& out, bool hex);

}  // namespace dumptool
