// Recursive descent over the grammar of docs/filter-language.md; every type
// rule is checked here, so evaluation never meets a test it cannot do.
#include <algorithm>

#include "logformat/AsciiCase.h"
#include "logformat/FilterScanner.h"
#include "logformat/FilterTree.h"

namespace logformat {

namespace {

using Kind = FilterNode::Kind;

// word selects how the operator is read: a symbol matches by its bytes alone, a word also needs a
// non-word character or the end after it, so "inside" is not read as "in".
struct Operator {
    std::string_view spelling;
    FilterOp op;
    bool word;
};

// Longer symbols before their prefixes.
constexpr Operator kOperators[] = {
    {"==", FilterOp::Eq, false},          {"!=", FilterOp::Ne, false},
    {"<=", FilterOp::Le, false},          {">=", FilterOp::Ge, false},
    {"<", FilterOp::Lt, false},           {">", FilterOp::Gt, false},
    {"~", FilterOp::Pattern, false},      {"contains", FilterOp::Contains, true},
    {"matches", FilterOp::Matches, true}, {"in", FilterOp::In, true},
};

bool IsOrdering(FilterOp op) {
    return op == FilterOp::Lt || op == FilterOp::Le || op == FilterOp::Gt || op == FilterOp::Ge;
}

// Serves one parse: the scanner's position, the collected needs and the regex count all run on
// from the start of the text and are never reset. Errors leave as a thrown FilterFailure, so no
// method returns a half-built node.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text), scan_(text) {}

    Filter::Program Run();

private:
    // depth counts the open parentheses and negations around this point. after is the token just
    // consumed, quoted in the message when no operand follows it; it is empty at the start of the
    // filter.
    FilterNode ParseOr(size_t depth, std::string_view after);
    FilterNode ParseAnd(size_t depth, std::string_view after);
    FilterNode ParseUnary(size_t depth, std::string_view after);
    FilterNode ParsePrimary(size_t depth, std::string_view after);
    FilterTest ParseSubject(size_t pos, std::string_view after);
    void ParseOperation(FilterTest& test, std::string_view subject);
    void ParseComparison(FilterTest& test, std::string_view subject, std::string_view op, size_t opPos);
    void ParseSet(FilterTest& test, std::string_view subject);
    FilterSet::Member ParseMember(const FilterTest& test, std::string_view subject);
    void CompileRegex(FilterTest& test, const FilterLiteral& literal);
    void CheckDepth(size_t depth, size_t pos) const;
    FilterNode Join(Kind kind, std::vector<FilterNode> items) const;
    void Note(const FilterTest& test);

    std::string_view text_;
    FilterScanner scan_;
    // Filled by Note as each test is completed, so it describes the whole filter only once ParseOr
    // has returned to Run.
    FilterNeeds needs_;
    size_t regexes_ = 0;
};

Filter::Program Parser::Run() {
    // Checked before any scanning, so an overlong text costs no parsing. The reported position is
    // the first byte beyond the limit.
    if (text_.size() > kFilterMaxLength)
        scan_.Fail(kFilterMaxLength,
                   JoinText({"the filter is longer than ", std::to_string(kFilterMaxLength), " bytes"}));
    FilterNode root = ParseOr(0, {});
    scan_.SkipBlanks();
    // ParseOr stops at the first token it cannot use, which need not be the end. A stray ')' gets
    // its own message, because inside parentheses ParsePrimary would have consumed it.
    if (!scan_.AtEnd()) {
        if (scan_.Peek() == ')') scan_.Fail(scan_.Pos(), "')' has no matching '('");
        scan_.Fail(scan_.Pos(),
                   JoinText({"expected 'and', 'or' or the end before ", QuotedPiece(scan_.TokenHere())}));
    }
    return {std::move(root), needs_};
}

// Reads operands through ParseAnd, so "and" binds tighter: "a or b and c" becomes Or(a, And(b,
// c)). Operands in a chain keep the same depth, so a long flat filter does not run into the
// nesting limit.
FilterNode Parser::ParseOr(size_t depth, std::string_view after) {
    std::vector<FilterNode> items;
    items.push_back(ParseAnd(depth, after));
    for (;;) {
        scan_.SkipBlanks();
        if (scan_.TakeKeyword("or"))
            items.push_back(ParseAnd(depth, "or"));
        else if (scan_.Take("||"))
            items.push_back(ParseAnd(depth, "||"));
        else
            return Join(Kind::Or, std::move(items));
    }
}

// Stops without consuming anything when neither "and" nor "&&" follows, which leaves an "or", a
// ')' or the end for the caller to judge.
FilterNode Parser::ParseAnd(size_t depth, std::string_view after) {
    std::vector<FilterNode> items;
    items.push_back(ParseUnary(depth, after));
    for (;;) {
        scan_.SkipBlanks();
        if (scan_.TakeKeyword("and"))
            items.push_back(ParseUnary(depth, "and"));
        else if (scan_.Take("&&"))
            items.push_back(ParseUnary(depth, "&&"));
        else
            return Join(Kind::And, std::move(items));
    }
}

FilterNode Parser::ParseUnary(size_t depth, std::string_view after) {
    scan_.SkipBlanks();
    const size_t pos = scan_.Pos();
    std::string_view word;
    // A '!' directly before '=' is not a negation. "!=" without a subject thus falls through to
    // ParsePrimary, which reports the missing field instead of a strange operand after "!".
    if (scan_.Peek() == '!' && scan_.Peek(1) != '=' && scan_.Take("!"))
        word = "!";
    else if (scan_.TakeKeyword("not"))
        word = "not";
    else
        return ParsePrimary(depth, after);
    // Checked before the recursive call, since each "not" uses another stack frame: "not not a"
    // reaches depth 2 without any parentheses.
    CheckDepth(depth + 1, pos);
    FilterNode node;
    node.kind = Kind::Not;
    node.children.push_back(ParseUnary(depth + 1, word));
    return node;
}

FilterNode Parser::ParsePrimary(size_t depth, std::string_view after) {
    scan_.SkipBlanks();
    const size_t pos = scan_.Pos();
    if (scan_.AtEnd())
        scan_.Fail(pos, after.empty() ? "expected an expression"
                                      : JoinText({"expected an expression after ", QuotedPiece(after)}));
    if (scan_.Take("(")) {
        CheckDepth(depth + 1, pos);
        // The inner node is returned as it is, so parentheses leave no node of their own and Join
        // can merge a group of the same kind into its surroundings.
        FilterNode inner = ParseOr(depth + 1, "(");
        scan_.SkipBlanks();
        // At the end of the text the error points to the unclosed '(' rather than to the end,
        // where nothing could be shown.
        if (scan_.AtEnd()) scan_.Fail(pos, "'(' has no matching ')'");
        if (!scan_.Take(")"))
            scan_.Fail(scan_.Pos(),
                       JoinText({"expected 'and', 'or' or ')' before ", QuotedPiece(scan_.TokenHere())}));
        return inner;
    }
    FilterNode node;
    node.test = ParseSubject(pos, after);
    Note(node.test);
    return node;
}

// Reads a whole test, subject and operation, and hands back a test whose op and operand agree with
// its subject. pos is where the subject starts and serves both error reports and the rewind for
// body fields.
FilterTest Parser::ParseSubject(size_t pos, std::string_view after) {
    FilterTest test;
    // A quoted text is complete by itself, so no operator is looked for. One that follows is left
    // unread and reported by the caller as an unexpected token.
    if (scan_.Peek() == '"') {
        test.subject = FilterSubject::Text;
        test.op = FilterOp::Contains;
        test.valueType = FilterValueType::Text;
        test.text = scan_.TakeQuoted();
        return test;
    }
    const std::string_view name = scan_.TakeName();
    const std::string_view head = name.substr(0, name.find('.'));
    // Operator words are refused as subjects, so that "a and contains" reports a missing field
    // rather than an unknown one. "not" is absent here because ParseUnary has already taken it.
    const bool keyword =
        std::any_of(std::begin(kOperators), std::end(kOperators),
                    [&](const Operator& o) { return o.word && EqualsIgnoreCase(o.spelling, name); }) ||
        EqualsIgnoreCase(name, "and") || EqualsIgnoreCase(name, "or");
    if (name.empty() || keyword) {
        const std::string what = "expected a field, a quoted text or '('";
        scan_.Fail(pos, after.empty() ? what : JoinText({what, " after ", QuotedPiece(after)}));
    }
    if (head.size() < name.size()) {
        constexpr std::pair<std::string_view, FilterScope> kScopes[] = {
            {"body", FilterScope::Main}, {"other", FilterScope::Other}, {"any", FilterScope::Any}};
        const auto scope = std::find_if(std::begin(kScopes), std::end(kScopes),
                                        [&](const auto& s) { return EqualsIgnoreCase(s.first, head); });
        if (scope == std::end(kScopes)) scan_.Fail(pos, JoinText({"unknown field ", QuotedPiece(name)}));
        // TakeName stops at characters a body field's name may hold, such as '-', and at an
        // opening quote. Going back to just behind the dot lets TakeFieldName read the name by its
        // wider rules: for body."a b" the scanner returns to offset 5.
        scan_.Rewind(pos + head.size() + 1);
        test.subject = FilterSubject::Body;
        test.scope = scope->second;
        test.name = scan_.TakeFieldName();
        if (test.name.empty())
            scan_.Fail(scan_.Pos(), JoinText({"expected a field name after '", head, ".'"}));
        ParseOperation(test, JoinText({head, ".", test.name}));
        return test;
    }
    const std::optional<FilterName> found = FindFilterName(name);
    if (!found) scan_.Fail(pos, JoinText({"unknown field ", QuotedPiece(name)}));
    switch (found->word) {
        case FilterWord::Field:
            test.subject = FilterSubject::Field;
            break;
        case FilterWord::Request:
            test.subject = FilterSubject::Request;
            break;
        case FilterWord::Response:
            test.subject = FilterSubject::Response;
            break;
        case FilterWord::PrintedText:
            test.subject = FilterSubject::Text;
            break;
    }
    test.field = found->field;
    ParseOperation(test, name);
    return test;
}

// Reads what follows the subject, which is passed along as text for the messages. The checks that
// need only subject and operator run first, so their errors point to the operator and not to a
// value behind it.
void Parser::ParseOperation(FilterTest& test, std::string_view subject) {
    scan_.SkipBlanks();
    const size_t opPos = scan_.Pos();
    // The search consumes as it tests: a failed attempt leaves the position alone, and the first
    // success moves past the operator and ends the search. This is why the table's order matters;
    // "<" tried first would leave the "=" of "<=" behind.
    const auto found = std::find_if(std::begin(kOperators), std::end(kOperators), [&](const Operator& o) {
        return o.word ? scan_.TakeKeyword(o.spelling) : scan_.Take(o.spelling);
    });
    // Without an operator the test asks whether the subject is present. The printed text has no
    // such form, and a single '=' is caught here so that it does not pass for a bare field
    // followed by junk.
    if (found == std::end(kOperators)) {
        if (scan_.Peek() == '=') scan_.Fail(opPos, "'=' is not an operator; use '=='");
        if (test.subject == FilterSubject::Text)
            scan_.Fail(opPos, JoinText({QuotedPiece(subject), " takes 'contains' or 'matches'"}));
        test.op = FilterOp::Present;
        return;
    }
    test.op = found->op;
    if (test.subject == FilterSubject::Request || test.subject == FilterSubject::Response)
        scan_.Fail(opPos, JoinText({QuotedPiece(subject), " stands alone; compare IsResponse for a value"}));
    if (test.subject == FilterSubject::Text && test.op != FilterOp::Contains && test.op != FilterOp::Matches)
        scan_.Fail(opPos, JoinText({QuotedPiece(subject), " takes 'contains' or 'matches'"}));
    if (test.op == FilterOp::In) {
        ParseSet(test, subject);
        return;
    }
    ParseComparison(test, subject, found->spelling, opPos);
}

void Parser::ParseComparison(FilterTest& test, std::string_view subject, std::string_view op, size_t opPos) {
    const bool numberField =
        test.subject == FilterSubject::Field && FilterFieldType(test.field) == FilterValueType::Number;
    const bool textField = test.subject == FilterSubject::Field && !numberField;
    const bool textOp = test.op == FilterOp::Contains || test.op == FilterOp::Matches;
    if (numberField && textOp)
        scan_.Fail(opPos, JoinText({QuotedPiece(op), " compares texts; ", subject, " is a number"}));
    if (textField && test.op == FilterOp::Pattern)
        scan_.Fail(opPos, JoinText({"'~' matches function-number patterns; ", subject, " is a text"}));
    // Time is the one text field that takes an ordering. Its fixed-width form HH:MM:SS.mmm sorts
    // as text in the order of the clock.
    if (textField && IsOrdering(test.op) && test.field != FilterField::Time)
        scan_.Fail(opPos, JoinText({QuotedPiece(op), " compares numbers; ", subject, " is a text"}));

    const FilterLiteral value = scan_.TakeLiteral(JoinText({"expected a value after ", QuotedPiece(op)}));
    // A number field takes a quoted number as the number; a body field
    // compares a quoted value as text, unless only a number makes sense.
    const bool asNumber =
        test.op != FilterOp::Pattern && !textOp &&
        (numberField || (test.subject == FilterSubject::Body && (IsOrdering(test.op) || !value.quoted)));
    if (asNumber) {
        if (!value.isNumber)
            scan_.Fail(value.pos,
                       JoinText({"expected a number after ", QuotedPiece(op), numberField ? " (" : "",
                                 numberField ? subject : "", numberField ? " is a number)" : ""}));
        test.valueType = FilterValueType::Number;
        test.number = value.number;
        return;
    }
    test.valueType = FilterValueType::Text;
    // The text is kept beside the compiled regex or the patterns, because printing the filter
    // writes it back from here.
    test.text = value.text;
    if (test.op == FilterOp::Matches) CompileRegex(test, value);
    if (test.op == FilterOp::Pattern) {
        test.patterns = std::make_unique<FunctionPatterns>(FunctionPatterns::FromValue(value.text));
        if (test.patterns->Empty()) scan_.Fail(value.pos, "expected a function-number pattern after '~'");
    }
}

// Blanks and commas both separate members, and repeated commas count as one: {1,,2} and {1 2} give
// the same set. A set with no member, such as {,}, is an error.
void Parser::ParseSet(FilterTest& test, std::string_view subject) {
    scan_.SkipBlanks();
    const size_t open = scan_.Pos();
    if (!scan_.Take("{")) scan_.Fail(open, "expected '{' after 'in'");
    test.set = std::make_unique<FilterSet>();
    for (;;) {
        scan_.SkipBlanks();
        if (scan_.Take(",")) continue;
        if (scan_.AtEnd()) scan_.Fail(open, "'{' has no matching '}'");
        if (scan_.Take("}")) break;
        test.set->members.push_back(ParseMember(test, subject));
    }
    if (test.set->members.empty()) scan_.Fail(open, "expected a value in the set");
    // Index runs once, after the last member has been added; members pushed later would not be
    // covered by this call.
    test.set->Index();
}

FilterSet::Member Parser::ParseMember(const FilterTest& test, std::string_view subject) {
    const bool textField =
        test.subject == FilterSubject::Field && FilterFieldType(test.field) == FilterValueType::Text;
    const FilterLiteral low = scan_.TakeLiteral("expected a value or '}' in the set");
    scan_.SkipBlanks();
    FilterSet::Member member;
    // The scanner ends a number before a dot that has no digit behind it, so "1..5" reads as 1,
    // then "..", then 5. Quoted ends work too if their text is a number.
    if (scan_.Take("..")) {
        const FilterLiteral high = scan_.TakeLiteral("expected a number after '..'");
        if (textField) scan_.Fail(low.pos, JoinText({"a range holds numbers; ", subject, " is a text"}));
        for (const FilterLiteral* end : {&low, &high})
            if (!end->isNumber) scan_.Fail(end->pos, "expected a number in the range");
        // Equal ends are allowed, so low <= high holds for every range stored here, and 5..5 is
        // the same member as a plain 5.
        if (low.number > high.number)
            scan_.Fail(low.pos, JoinText({"the range ", PrintablePiece(low.text), "..",
                                          PrintablePiece(high.text), " runs from high to low"}));
        member.range = {low.number, high.number};
        return member;
    }
    // As with '==': texts for a text field, numbers for a number field, and
    // for a body field what was written.
    if (textField || (test.subject == FilterSubject::Body && low.quoted)) {
        member.isText = true;
        member.text = low.text;
        return member;
    }
    if (!low.isNumber)
        scan_.Fail(low.pos, JoinText({"expected a number in the set (", subject, " is a number)"}));
    // A single number is stored as a range of one value, 7 as {7, 7}, so number members need no
    // second form.
    member.range = {low.number, low.number};
    return member;
}

void Parser::CompileRegex(FilterTest& test, const FilterLiteral& literal) {
    // Counts across the whole filter and before compiling, so the pattern beyond the limit is
    // never built. A filter with exactly kFilterMaxRegexes patterns passes.
    if (++regexes_ > kFilterMaxRegexes)
        scan_.Fail(literal.pos,
                   JoinText({"more than ", std::to_string(kFilterMaxRegexes), " regular expressions"}));
    RE2::Options options;
    options.set_max_mem(kFilterRegexMemory);
    // RE2 would otherwise log a bad pattern itself; here the error goes back to the caller with
    // its position.
    options.set_log_errors(false);
    test.regex = std::make_unique<RE2>(literal.text, options);
    if (!test.regex->ok())
        scan_.Fail(literal.pos, JoinText({"bad regular expression: ", PrintablePiece(test.regex->error())}));
}

// Callers pass the depth they are about to enter, before recursing, which bounds the recursion of
// the parser. A depth equal to the limit is still accepted.
void Parser::CheckDepth(size_t depth, size_t pos) const {
    if (depth > kFilterMaxDepth)
        scan_.Fail(pos,
                   JoinText({"the filter nests deeper than ", std::to_string(kFilterMaxDepth), " levels"}));
}

// One node for a run of "and" or "or"; a parenthesised run of the same kind
// joins it, so the tree does not depend on redundant parentheses.
FilterNode Parser::Join(Kind kind, std::vector<FilterNode> items) const {
    if (items.size() == 1) return std::move(items.front());
    FilterNode node;
    node.kind = kind;
    for (FilterNode& item : items) {
        // One level of merging is enough, since a child of this kind came out of Join already
        // merged: "a or (b or c) or d" becomes Or(a, b, c, d).
        if (item.kind == kind)
            std::move(item.children.begin(), item.children.end(), std::back_inserter(node.children));
        else
            node.children.push_back(std::move(item));
    }
    // Done after merging, so that it sees the node's final children.
    SetCheapestFirst(node);
    return node;
}

// Needs are only ever added, so the result is the union over all tests. A test of entry or length
// alone adds nothing.
void Parser::Note(const FilterTest& test) {
    switch (test.subject) {
        case FilterSubject::Field:
            needs_.header |= FilterFieldInHeader(test.field);
            needs_.list |= FilterFieldInList(test.field);
            break;
        case FilterSubject::Request:
        case FilterSubject::Response:
            needs_.header = true;
            break;
        case FilterSubject::Body:
            needs_.bodies = true;
            break;
        case FilterSubject::Text:
            needs_.text = true;
            break;
    }
}

}  // namespace

// The boundary where a FilterFailure becomes a result: its byte position is turned into a
// character column for the reader. Other exceptions, such as a failed allocation, pass through.
FilterParse ParseFilter(std::string_view text) {
    try {
        Parser parser(text);
        return {Filter(std::make_shared<const Filter::Program>(parser.Run())), {}};
    } catch (const FilterFailure& failure) {
        return {std::nullopt, {FilterColumn(text, failure.pos), failure.message}};
    }
}

}  // namespace logformat
