// A parsed filter back to text: canonical names, one blank around each
// operator, parentheses only where precedence needs them, numbers in their
// shortest exact spelling. The result parses to the same tree.
#include <charconv>
#include <cmath>

#include "logformat/FilterTree.h"

namespace logformat {

namespace {

// Precedence, loosest first.
enum Level { kOr = 1, kAnd, kNot, kTest };

// Escapes exactly the two characters that the scanner's TakeQuoted unescapes, so a"b is written
// "a\"b" and reads back unchanged. Other bytes, control characters included, are copied as they
// are.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

void AppendNumber(std::string& out, double number) {
    // The shortest exact form of a double takes at most 24 characters, so to_chars cannot run out
    // of room.
    char buffer[32];
    // Whole numbers as integers: 100000, not the shorter 1e+05.
    const auto end = (std::trunc(number) == number && std::fabs(number) < 9.0e15 && !std::signbit(number))
                         ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(number)).ptr
                         : std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    out.append(buffer, end);
}

// Has to refuse at least the characters that the scanner's IsFieldNameChar refuses, or a printed
// body name would be cut short when read again. An empty name has no bare form.
bool PrintsBare(std::string_view name) {
    constexpr std::string_view kSymbols = "()!=<>~{}\"&|,";
    for (const char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || kSymbols.find(c) != std::string_view::npos)
            return false;
    return !name.empty();
}

void AppendSubject(std::string& out, const FilterTest& test) {
    switch (test.subject) {
        case FilterSubject::Field:
            out += FilterFieldName(test.field);
            return;
        case FilterSubject::Request:
            out += "request";
            return;
        case FilterSubject::Response:
            out += "response";
            return;
        case FilterSubject::Text:
            out += "text";
            return;
        case FilterSubject::Body:
            break;
    }
    out += test.scope == FilterScope::Main ? "body." : test.scope == FilterScope::Other ? "other." : "any.";
    if (PrintsBare(test.name))
        out += test.name;
    else
        AppendQuoted(out, test.name);
}

// Text members are quoted and number members bare, which is how ParseMember tells them apart for a
// body field.
void AppendSet(std::string& out, const FilterSet& set) {
    out += '{';
    for (size_t i = 0; i < set.members.size(); ++i) {
        const FilterSet::Member& member = set.members[i];
        if (i > 0) out += ' ';
        if (member.isText) {
            AppendQuoted(out, member.text);
            continue;
        }
        AppendNumber(out, member.range.low);
        // Equal ends are how a single number is stored, so {7, 7} prints as 7.
        if (member.range.high != member.range.low) {
            out += "..";
            AppendNumber(out, member.range.high);
        }
    }
    out += '}';
}

// The blanks belong to the returned text, so a presence test adds nothing after its subject.
constexpr std::string_view OperatorText(FilterOp op) {
    switch (op) {
        case FilterOp::Present:
            return "";
        case FilterOp::Eq:
            return " == ";
        case FilterOp::Ne:
            return " != ";
        case FilterOp::Lt:
            return " < ";
        case FilterOp::Le:
            return " <= ";
        case FilterOp::Gt:
            return " > ";
        case FilterOp::Ge:
            return " >= ";
        case FilterOp::Contains:
            return " contains ";
        case FilterOp::Matches:
            return " matches ";
        case FilterOp::In:
            return " in ";
        case FilterOp::Pattern:
            return " ~ ";
    }
    return "";
}

void AppendTest(std::string& out, const FilterTest& test) {
    // A bare quoted text is the short form of text contains.
    if (test.subject == FilterSubject::Text && test.op == FilterOp::Contains) {
        AppendQuoted(out, test.text);
        return;
    }
    AppendSubject(out, test);
    out += OperatorText(test.op);
    if (test.op == FilterOp::Present) return;
    // Relies on ParseOperation, which fills set whenever op is In. Below, the value type decides
    // the quotes, so that body.x == "5" stays a text comparison and body.x == 5 a numeric one.
    if (test.op == FilterOp::In)
        AppendSet(out, *test.set);
    else if (test.valueType == FilterValueType::Number)
        AppendNumber(out, test.number);
    else
        AppendQuoted(out, test.text);
}

// outer is the loosest level that may stand here without parentheses. And passes kNot to its
// children, so And(a, Or(b, c)) prints "a and (b or c)"; Or passes kAnd, so Or(a, And(b, c))
// prints "a or b and c".
void AppendNode(std::string& out, const FilterNode& node, int outer) {
    const int level = node.kind == FilterNode::Kind::Or    ? kOr
                      : node.kind == FilterNode::Kind::And ? kAnd
                      : node.kind == FilterNode::Kind::Not ? kNot
                                                           : kTest;
    const bool parens = level < outer;
    if (parens) out += '(';
    switch (node.kind) {
        case FilterNode::Kind::Test:
            AppendTest(out, node.test);
            break;
        case FilterNode::Kind::Not:
            out += "not ";
            // Passing kNot lets a double negation print as "not not a", while an And or Or below
            // gets its parentheses.
            AppendNode(out, node.children.front(), kNot);
            break;
        case FilterNode::Kind::And:
        case FilterNode::Kind::Or:
            for (size_t i = 0; i < node.children.size(); ++i) {
                if (i > 0) out += level == kOr ? " or " : " and ";
                // A child of the same kind was joined when parsing; one that is
                // looser needs parentheses.
                AppendNode(out, node.children[i], level + 1);
            }
            break;
    }
    if (parens) out += ')';
}

}  // namespace

std::string QuoteFilterText(std::string_view text) {
    std::string out;
    AppendQuoted(out, text);
    return out;
}

// Starts at the loosest level, so the root never gets parentheses.
std::string PrintFilter(const FilterNode& root) {
    std::string out;
    AppendNode(out, root, kOr);
    return out;
}

}  // namespace logformat
