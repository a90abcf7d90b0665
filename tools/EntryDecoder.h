// Decodes dump entries with the reference unpackers.
#pragma once

#include <memory>

#include "CollectObject.h"
#include "X7CommObject.h"
#include "tools/DecodedEntry.h"

namespace dumptool {

class EntryDecoder {
public:
    explicit EntryDecoder(bool showSecrets);
    ~EntryDecoder();
    EntryDecoder(const EntryDecoder&) = delete;
    EntryDecoder& operator=(const EntryDecoder&) = delete;

    // The result borrows entry and the unpackers' memory until the next call.
    DecodedEntry Decode(const logformat::Entry& entry);

private:
    IBizUnpacker* BodyUnpackerFor(uint8_t firstByte) const;
    // A table, or nullopt with the reason in note.
    std::optional<Table> DecodeBody(const uint8_t* data, int32_t length, const char* which,
                                    std::string& note);

    bool showSecrets_;
    std::unique_ptr<IPoolObject> header_;
    std::unique_ptr<IPoolObject> biz1_;
    std::unique_ptr<IPoolObject> biz2_;
};

}  // namespace dumptool
