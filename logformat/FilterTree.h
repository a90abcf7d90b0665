// A parsed filter: a tree of and, or, not and tests, shared by the parser,
// the evaluator and the printer.
#pragma once

#include <re2/re2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "logformat/Filter.h"
#include "logformat/FilterFields.h"
#include "logformat/FunctionPatterns.h"

namespace logformat {

enum class FilterOp : uint8_t {
    Present,  // the bare subject
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Contains,
    Matches,
    In,
    Pattern,  // ~
};

// What a test looks at.
enum class FilterSubject : uint8_t {
    Field,     // a header, entry or list field
    Request,   // IsResponse is 0
    Response,  // IsResponse is not 0
    Body,      // a named field of the bodies in scope
    Text,      // the printed texts
};

enum class FilterScope : uint8_t { Main, Other, Any };

// A set's members: numbers and closed ranges, and texts.
struct FilterSet {
    struct Range {
        double low = 0;
        double high = 0;
    };
    struct Member {
        bool isText = false;
        Range range;
        std::string text;
    };
    std::vector<Member> members;  // as written
    // For lookups: the ranges merged and ascending, the texts ascending.
    std::vector<Range> ranges;
    std::vector<std::string> texts;

    // Sorts and merges the members into the lookups.
    void Index();
    bool Has(double number) const;
    bool Has(std::string_view text) const;
};

struct FilterTest {
    FilterSubject subject = FilterSubject::Field;
    FilterField field = FilterField::FunctionNo;
    FilterScope scope = FilterScope::Main;
    std::string name;  // a body field's
    FilterOp op = FilterOp::Present;
    FilterValueType valueType = FilterValueType::Number;  // of the compared value
    double number = 0;
    std::string text;  // a text compared, searched or matched; a pattern as written
    std::unique_ptr<RE2> regex;
    std::unique_ptr<FunctionPatterns> patterns;
    std::unique_ptr<FilterSet> set;
};

struct FilterNode {
    enum class Kind : uint8_t { And, Or, Not, Test };
    Kind kind = Kind::Test;
    std::vector<FilterNode> children;  // as written
    // Children by ascending cost, for And and Or: what is cheap to read first.
    std::vector<uint32_t> order;
    FilterTest test;
};

struct Filter::Program {
    FilterNode root;
    FilterNeeds needs;
};

// Orders an And or Or node's children by what they cost to read: entry
// fields, then the header, the list's fields, the bodies, the printed text.
void SetCheapestFirst(FilterNode& node);

FilterVerdict EvaluateFilter(const Filter::Program& program, const FilterRecord& record,
                             const FilterOptions& options);
std::string PrintFilter(const FilterNode& root);

}  // namespace logformat
