// Tests a record against a parsed filter in three-valued logic: a partial
// record may leave a test Unknown, and "and", "or" and "not" carry that on.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "logformat/AsciiCase.h"
#include "logformat/FilterScanner.h"
#include "logformat/FilterTree.h"
#include "logformat/SameText.h"

namespace logformat {

namespace {

using Verdict = FilterVerdict;

Verdict FromBool(bool value) { return value ? Verdict::Passes : Verdict::Fails; }

Verdict Negate(Verdict v) {
    if (v == Verdict::Unknown) return v;
    return v == Verdict::Passes ? Verdict::Fails : Verdict::Passes;
}

// The decimal text a function-number pattern is matched against.
std::string_view DecimalText(double number, char (&buffer)[32]) {
    const auto end = (std::trunc(number) == number && std::fabs(number) < 9.2e18)
                         ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(number)).ptr
                         : std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
    return {buffer, static_cast<size_t>(end - buffer)};
}

bool CompareNumber(const FilterTest& test, double value) {
    switch (test.op) {
        case FilterOp::Present:
            return value != 0;
        case FilterOp::Eq:
            return value == test.number;
        case FilterOp::Ne:
            return value != test.number;
        case FilterOp::Lt:
            return value < test.number;
        case FilterOp::Le:
            return value <= test.number;
        case FilterOp::Gt:
            return value > test.number;
        case FilterOp::Ge:
            return value >= test.number;
        case FilterOp::In:
            return test.set->Has(value);
        case FilterOp::Pattern: {
            char buffer[32];
            return test.patterns->Matches(DecimalText(value, buffer));
        }
        case FilterOp::Contains:
        case FilterOp::Matches:
            break;
    }
    return false;
}

bool CompareText(const FilterTest& test, std::string_view value) {
    switch (test.op) {
        case FilterOp::Present:
            return !value.empty();
        case FilterOp::Eq:
            return SameText(value, test.text);
        case FilterOp::Ne:
            return !SameText(value, test.text);
        case FilterOp::Lt:
            return value < test.text;
        case FilterOp::Le:
            return value <= test.text;
        case FilterOp::Gt:
            return value > test.text;
        case FilterOp::Ge:
            return value >= test.text;
        case FilterOp::Contains:
            return value.find(test.text) != std::string_view::npos;
        case FilterOp::Matches:
            return RE2::PartialMatch(value, *test.regex);
        case FilterOp::In:
            return test.set->Has(value);
        case FilterOp::Pattern:
            return test.patterns->Matches(value);
    }
    return false;
}

// A body cell: compared as a number when the test is about numbers and the
// cell reads as one, as text otherwise; a cell that is no number never
// meets a number test.
bool CompareCell(const FilterTest& test, std::string_view cell) {
    double number = 0;
    if (test.op == FilterOp::In)
        return (!test.set->texts.empty() && test.set->Has(cell)) ||
               (!test.set->ranges.empty() && ReadFilterNumber(cell, number) && test.set->Has(number));
    if (test.valueType == FilterValueType::Text) return CompareText(test, cell);
    return ReadFilterNumber(cell, number) && CompareNumber(test, number);
}

class TextContains final : public FilterTextTest {
public:
    explicit TextContains(std::string_view needle) : needle_(needle) {}
    bool operator()(std::string_view printed) const override {
        return printed.find(needle_) != std::string_view::npos;
    }

private:
    std::string_view needle_;
};

class TextMatches final : public FilterTextTest {
public:
    explicit TextMatches(const RE2& regex) : regex_(regex) {}
    bool operator()(std::string_view printed) const override { return RE2::PartialMatch(printed, regex_); }

private:
    const RE2& regex_;
};

class Evaluator {
public:
    Evaluator(const FilterRecord& record, const FilterOptions& options)
        : record_(record), options_(options) {}

    Verdict Node(const FilterNode& node) {
        switch (node.kind) {
            case FilterNode::Kind::Test:
                return Test(node.test);
            case FilterNode::Kind::Not:
                return Negate(Node(node.children.front()));
            case FilterNode::Kind::And:
                return Join(node, Verdict::Fails);
            case FilterNode::Kind::Or:
                return Join(node, Verdict::Passes);
        }
        return Verdict::Fails;
    }

private:
    // decisive ends the run: Fails for "and", Passes for "or".
    Verdict Join(const FilterNode& node, Verdict decisive) {
        Verdict result = Negate(decisive);
        for (const uint32_t child : node.order) {
            const Verdict v = Node(node.children[child]);
            if (v == decisive) return v;
            if (v == Verdict::Unknown) result = v;
        }
        return result;
    }

    Verdict Test(const FilterTest& test) {
        switch (test.subject) {
            case FilterSubject::Field:
                return FieldTest(test);
            case FilterSubject::Request:
            case FilterSubject::Response:
                return DirectionTest(test);
            case FilterSubject::Body:
                return record_.Partial() ? Verdict::Unknown : FromBool(BodyTest(test));
            case FilterSubject::Text:
                return record_.Partial() ? Verdict::Unknown : FromBool(TextTest(test));
        }
        return Verdict::Fails;
    }

    // An absent value meets no test; one that may be absent settles only a
    // test it fails.
    static Verdict Settle(const FilterValue& value, bool result) {
        if (result && value.orAbsent) return Verdict::Unknown;
        return FromBool(result);
    }

    Verdict FieldTest(const FilterTest& test) {
        const FilterValue value = record_.Field(test.field, scratch_);
        if (value.kind == FilterValue::Kind::Unknown) return Verdict::Unknown;
        const bool numberField = FilterFieldType(test.field) == FilterValueType::Number;
        if (value.kind == FilterValue::Kind::Number && numberField)
            return Settle(value, CompareNumber(test, value.number));
        if (value.kind == FilterValue::Kind::Text && !numberField)
            return Settle(value, CompareText(test, value.text));
        return Verdict::Fails;
    }

    Verdict DirectionTest(const FilterTest& test) {
        const FilterValue value = record_.Field(FilterField::IsResponse, scratch_);
        if (value.kind == FilterValue::Kind::Unknown) return Verdict::Unknown;
        if (value.kind != FilterValue::Kind::Number) return Verdict::Fails;
        return Settle(value, (value.number != 0) == (test.subject == FilterSubject::Response));
    }

    bool BodyTest(const FilterTest& test) {
        if (test.scope != FilterScope::Other && BodyHas(record_.Body(FilterBodyKind::Main), test))
            return true;
        return test.scope != FilterScope::Main && BodyHas(record_.Body(FilterBodyKind::Other), test);
    }

    bool BodyHas(const FilterBody* body, const FilterTest& test) {
        if (body == nullptr) return false;
        // Asked once: a virtual call per field in the loop's test was dearer
        // than the names it compared.
        const size_t fields = body->FieldCount();
        for (size_t field = 0; field < fields; ++field) {
            if (!EqualsIgnoreCase(body->FieldName(field), test.name)) continue;
            if (body->Masked(field) && !options_.showSecrets) continue;
            if (test.op == FilterOp::Present) return true;
            if (ColumnHas(*body, field, test)) return true;
        }
        return false;
    }

    bool ColumnHas(const FilterBody& body, size_t field, const FilterTest& test) {
        const size_t rows = body.RowCount();
        // The commonest body test, a text equal to a value, in a loop of its own.
        if (test.op == FilterOp::Eq && test.valueType == FilterValueType::Text) {
            const std::string_view wanted = test.text;
            for (size_t row = 0; row < rows; ++row)
                if (SameText(body.Cell(row, field, scratch_), wanted)) return true;
            return false;
        }
        for (size_t row = 0; row < rows; ++row)
            if (CompareCell(test, body.Cell(row, field, scratch_))) return true;
        return false;
    }

    bool TextTest(const FilterTest& test) {
        if (test.op == FilterOp::Matches) return record_.SearchPrintedText(TextMatches(*test.regex));
        return record_.SearchPrintedText(TextContains(test.text));
    }

    const FilterRecord& record_;
    const FilterOptions& options_;
    std::string scratch_;
};

int Cost(const FilterNode& node) {
    if (node.kind != FilterNode::Kind::Test) {
        int cost = 0;
        for (const FilterNode& child : node.children) cost = std::max(cost, Cost(child));
        return cost;
    }
    const FilterTest& test = node.test;
    switch (test.subject) {
        case FilterSubject::Field:
            if (FilterFieldInHeader(test.field)) return 1;
            return FilterFieldInList(test.field) ? 2 : 0;
        case FilterSubject::Request:
        case FilterSubject::Response:
            return 1;
        case FilterSubject::Body:
            return 3;
        case FilterSubject::Text:
            return 4;
    }
    return 4;
}

}  // namespace

void SetCheapestFirst(FilterNode& node) {
    std::vector<std::pair<int, uint32_t>> costs;
    for (uint32_t i = 0; i < node.children.size(); ++i) costs.emplace_back(Cost(node.children[i]), i);
    std::stable_sort(costs.begin(), costs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    node.order.clear();
    for (const auto& [cost, index] : costs) node.order.push_back(index);
}

FilterVerdict EvaluateFilter(const Filter::Program& program, const FilterRecord& record,
                             const FilterOptions& options) {
    return Evaluator(record, options).Node(program.root);
}

}  // namespace logformat
