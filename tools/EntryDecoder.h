// Decodes dump entries with the reference packet format's own decoders,
// reading the entry's bytes in place: the header as the header unpacker
// answers it, the bodies as the body unpackers index them.
#pragma once

#include <string>
#include <unordered_map>

#include "tools/DecodedEntry.h"

namespace dumptool {

class EntryDecoder {
public:
    explicit EntryDecoder(bool showSecrets) : showSecrets_(showSecrets) {}
    // Whether Decode() fills maskedBytes, for output that prints bytes.
    void ReportMaskedBytes(bool report) { reportMasked_ = report; }

    // The result borrows entry until the entry is read again.
    DecodedEntry Decode(const logformat::Entry& entry, Depth depth = Depth::Bodies);
    // Decodes entry again to depth when it is not that deep yet, keeping
    // the row a filter found.
    void Deepen(DecodedEntry& entry, Depth depth);

private:
    // A table, or nullopt with the reason in note.
    std::optional<BodyTable> DecodeBody(const uint8_t* data, int32_t length, const char* which,
                                        DecodedEntry& out);
    bool MaskedName(const std::string& name);

    bool showSecrets_;
    bool reportMasked_ = false;
    // The mask test by field name: dumps repeat the same few names.
    std::unordered_map<std::string, bool> masked_;
};

}  // namespace dumptool
