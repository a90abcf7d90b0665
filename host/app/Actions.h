// The --do actions, parsed before anything starts so that a typo stops the
// run at once.
#pragma once

#include <QKeyCombination>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct Action {
    enum class Kind {
        Feed,
        Show,
        Click,
        Text,
        Select,
        Copy,
        Key,
        Lang,
        Capture,
        Capacity,
        Answer,
        Message,
        List,
        Filter,
        Mark
    };
    Kind kind = Kind::Feed;
    std::string text;         // as given, for messages
    std::string control;      // click, text, key
    std::string value;        // text: the new text; lang: the code; answer: the path; filter: the expression
    int top = 0, bottom = 0;  // select: grid rows
    bool on = false;          // capture
    int32_t number = 0;       // capacity
    bool cancel = false;      // answer:cancel
    QKeyCombination key;      // key
};

std::optional<Action> ParseAction(std::string_view text, std::string& error);

// A whole decimal integer: an optional leading "-", digits, nothing else.
std::optional<int64_t> ParseInteger(std::string_view text);

}  // namespace host
