// What one row of the record list shows of a stored record, as the list's
// engine answers it: the header's facts, the pair, the summary.
#pragma once

#include <cstdint>
#include <string>

namespace recordlist {

// The header facts a row shows, from the header unpacker. decoded is false
// for an empty entry and for a record whose Unpack failed; the numbers are
// then 0.
struct RowFacts {
    bool decoded = false;
    bool response = false;
    int32_t function = 0;
    int32_t sender = 0;
    int32_t packetMark = 0;
    int32_t errorNo = 0;
    int32_t length = 0;  // the record's size in bytes
};

// A record's request/answer link, by the pairing rule: an answer pairs with
// the most recent earlier request of the same function number, sender mark
// and packet mark that has no answer yet.
struct PairInfo {
    enum class Kind : uint8_t {
        None,      // no pair: not decoded, an answer without request, or its other half was evicted
        Waiting,   // a request with no answer yet, once any answer has paired in the list
        Answered,  // a request; other is its answer
        Answers,   // an answer; other is its request
    };
    Kind kind = Kind::None;
    int32_t other = -1;     // store index of the other half
    int64_t latencyUs = 0;  // the answer's time minus the request's (Answered and Answers)
};

// The Summary cell. Fields: text holds the first fields of the first body
// row as name=value, separated by two blanks, masked values as the mask.
// Error: text is the error text of a record whose error number is not 0.
// What comes from the packet is printable (logformat/PrintableText.h).
// NotDecoded: the header does not decode (the window writes its own text).
// None: decoded, without a body to summarise.
struct Summary {
    enum class Kind : uint8_t { None, Fields, Error, NotDecoded };
    Kind kind = Kind::None;
    std::string text;
};

// The answer to a filter text: ok, or what is wrong and at which column
// (from 1) of the text.
struct FilterOutcome {
    bool ok = true;
    std::string message;
    int32_t column = 0;
};

}  // namespace recordlist
