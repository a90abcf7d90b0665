#include "logformat/Filter.h"

#include "logformat/FilterScanner.h"
#include "logformat/FilterTree.h"

namespace logformat {

std::string FilterError::Text() const { return JoinText({message, " at column ", std::to_string(column)}); }

std::string FilterError::CaretLines(std::string_view expression,
                                    size_t (*width)(std::string_view character)) const {
    std::string line;
    std::string caret;
    size_t characters = 0;
    bool wellFormed = false;
    for (size_t i = 0; i < expression.size();) {
        const size_t length = FilterCharacterLength(expression, i, wellFormed);
        const std::string_view character = expression.substr(i, length);
        i += length;
        // Tabs stay tabs in both lines, so the caret lines up on a terminal.
        const bool tab = character == "\t";
        const bool shown = tab || !FilterCharacterIsControl(character, wellFormed);
        line += shown ? character : std::string_view(" ");
        if (++characters >= column) continue;
        if (tab)
            caret += '\t';
        else
            caret.append(shown && width ? width(character) : 1, ' ');
    }
    return JoinText({line, "\n", caret, "^\n"});
}

std::string LiteralFilterRegex(std::string_view text) { return RE2::QuoteMeta(text); }

Filter::Filter(std::shared_ptr<const Program> program) : program_(std::move(program)) {}

Filter::~Filter() = default;

bool Filter::Matches(const FilterRecord& record, const FilterOptions& options) const {
    return Evaluate(record, options) == FilterVerdict::Passes;
}

FilterVerdict Filter::Evaluate(const FilterRecord& record, const FilterOptions& options) const {
    return EvaluateFilter(*program_, record, options);
}

const FilterNeeds& Filter::Needs() const { return program_->needs; }

std::string Filter::Print() const { return PrintFilter(program_->root); }

}  // namespace logformat
