#include "tools/EntryWriter.h"

namespace dumptool {

std::unique_ptr<EntryWriter> MakeWriter(Format format, std::ostream& out, bool hex) {
    switch (format) {
        case Format::Csv: return MakeCsvWriter(out, hex);
        case Format::Json: return MakeJsonWriter(out, hex);
        case Format::Text: break;
    }
    return MakeTextWriter(out, hex);
}

}  // namespace dumptool
