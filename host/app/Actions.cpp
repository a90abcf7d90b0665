/*
 * Turns the text of one action, such as "select:3-7", into an Action or into a message saying why
 * it is refused. ParseAction cuts the text at its first colon and compares the name with the known
 * words; the branch that matches checks the argument, fills the fields its kind uses and returns.
 * No window is consulted here, so a wrong control name passes and is reported only when Automation
 * runs the action.
 */
#include "host/app/Actions.h"

#include <QKeySequence>
#include <charconv>
#include <limits>
#include <utility>

namespace host {

namespace {

// Only the first separator cuts: "text:Edit1=a:b" gives "text" and "Edit1=a:b". Both views point
// into the caller's text.
std::pair<std::string_view, std::string_view> SplitAt(std::string_view text, char sep) {
    const size_t at = text.find(sep);
    if (at == std::string_view::npos) return {text, {}};
    return {text.substr(0, at), text.substr(at + 1)};
}

// Refuses "click" and "click:" alike, and writes the error only when it refuses.
bool NeedsArgument(std::string_view name, std::string_view arg, bool hasColon, std::string& error) {
    if (hasColon && !arg.empty()) return true;
    error = "action \"" + std::string(name) + "\" needs an argument";
    return false;
}

std::optional<QKeyCombination> ParseCombo(std::string_view combo) {
    const QKeySequence seq = QKeySequence::fromString(
        QString::fromUtf8(combo.data(), static_cast<qsizetype>(combo.size())), QKeySequence::PortableText);
    // A key sequence can hold several strokes: "Ctrl+K, Ctrl+C" has count 2 and is refused. The
    // count comes first because seq[0] needs an entry to exist.
    if (seq.count() != 1 || seq[0].key() == Qt::Key_unknown || seq[0].key() == 0) return std::nullopt;
    return seq[0];
}

}  // namespace

std::optional<int64_t> ParseInteger(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12x" leaves p short of end and
    // fails; "+5" and " 5" fail too. A number too large for 64 bits fails through ec.
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return value;
}

std::optional<Action> ParseAction(std::string_view text, std::string& error) {
    const bool hasColon = text.find(':') != std::string_view::npos;
    const auto [name, arg] = SplitAt(text, ':');
    Action a;
    a.text = std::string(text);
    using K = Action::Kind;

    static const std::pair<std::string_view, K> bare[] = {{"feed", K::Feed}, {"show", K::Show},
                                                          {"copy", K::Copy}, {"message", K::Message},
                                                          {"list", K::List}, {"mark", K::Mark}};
    for (const auto& [word, kind] : bare) {
        if (name != word) continue;
        // The colon alone is enough to refuse: "feed:" fails although its argument is empty.
        if (hasColon) {
            error = "action \"" + std::string(name) + "\" takes no argument";
            return std::nullopt;
        }
        a.kind = kind;
        return a;
    }
    if (name == "filter") {
        // An empty expression shows every record again.
        if (!hasColon) {
            error = "action \"filter\" needs an argument (filter: shows every record)";
            return std::nullopt;
        }
        a.kind = K::Filter;
        a.value = std::string(arg);
        return a;
    }
    if (name == "click") {
        if (!NeedsArgument(name, arg, hasColon, error)) return std::nullopt;
        a.kind = K::Click;
        a.control = std::string(arg);
        return a;
    }
    if (name == "text" || name == "key") {
        if (!NeedsArgument(name, arg, hasColon, error)) return std::nullopt;
        // The first "=" ends the control name, so a value may hold more of them. For text the
        // value may also be empty: "text:Edit1=" clears the box.
        const size_t eq = arg.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            error = "action \"" + a.text + "\": expected " + std::string(name) +
                    ":NAME=" + (name == "text" ? "VALUE" : "COMBO");
            return std::nullopt;
        }
        a.control = std::string(arg.substr(0, eq));
        a.value = std::string(arg.substr(eq + 1));
        if (name == "text") {
            a.kind = K::Text;
            return a;
        }
        a.kind = K::Key;
        const auto combo = ParseCombo(a.value);
        if (!combo) {
            error = "action \"" + a.text + "\": \"" + a.value + "\" is no key such as Ctrl+Shift+C";
            return std::nullopt;
        }
        a.key = *combo;
        return a;
    }
    if (name == "select") {
        if (!NeedsArgument(name, arg, hasColon, error)) return std::nullopt;
        // The search skips the first character so that a leading minus stays with the number:
        // "-1-5" splits into -1 and 5 and fails the range test below, while "3-7" splits into 3
        // and 7.
        const size_t dash = arg.find('-', 1);
        const auto top = ParseInteger(arg.substr(0, dash));
        const auto bottom =
            dash == std::string_view::npos ? std::nullopt : ParseInteger(arg.substr(dash + 1));
        if (!top || !bottom || *top < 0 || *bottom < 0 || *top > std::numeric_limits<int>::max() ||
            *bottom > std::numeric_limits<int>::max()) {
            error = "action \"" + a.text + "\": expected select:TOP-BOTTOM with grid rows from 0";
            return std::nullopt;
        }
        // A bottom below the top is accepted here; Automation::Select takes it as an empty range.
        a.kind = K::Select;
        a.top = static_cast<int>(*top);
        a.bottom = static_cast<int>(*bottom);
        return a;
    }
    if (name == "lang") {
        if (!NeedsArgument(name, arg, hasColon, error)) return std::nullopt;
        a.kind = K::Lang;
        a.value = std::string(arg);
        return a;
    }
    if (name == "capture") {
        // A missing argument equals neither word, so it needs no check of its own and gets this
        // message.
        if (arg != "on" && arg != "off") {
            error = "action \"" + a.text + "\": expected capture:on or capture:off";
            return std::nullopt;
        }
        a.kind = K::Capture;
        a.on = arg == "on";
        return a;
    }
    if (name == "capacity") {
        const auto n = ParseInteger(arg);
        if (!n || *n < 1 || *n > std::numeric_limits<int32_t>::max()) {
            error = "action \"" + a.text + "\": expected capacity:N with N from 1 to 2147483647";
            return std::nullopt;
        }
        a.kind = K::Capacity;
        a.number = static_cast<int32_t>(*n);
        return a;
    }
    if (name == "answer") {
        if (!NeedsArgument(name, arg, hasColon, error)) return std::nullopt;
        a.kind = K::Answer;
        // The exact word "cancel" sets the flag and leaves value empty; any other argument is kept
        // as the value.
        a.cancel = arg == "cancel";
        if (!a.cancel) a.value = std::string(arg);
        return a;
    }
    error = "unknown action \"" + a.text + "\"";
    return std::nullopt;
}

}  // namespace host
