#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cominfo/TCommFilter.h"
#include "logformat/AsciiCase.h"

namespace {

// Matches as the rule reads, over the list as loaded: an entry equal to the
// text without regard to case, else an entry matching it by the wildcard rule.
bool ByTheRule(const TCommFilter& filter, const std::string& text) {
    for (const std::string& entry : filter.Functions())
        if (logformat::EqualsIgnoreCase(entry, text)) return true;
    for (const std::string& entry : filter.Functions())
        if (filter.WildcardEquals(entry, text)) return true;
    return false;
}

std::string RandomText(std::mt19937& random, const std::string& alphabet) {
    std::string text(1 + random() % 4, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
}

// The filter answers through its own lookups; they must agree with the rule
// for every list and text, letter case and "?" in either included.
TEST(FilterLookup, AgreesWithTheRuleOnRandomListsAndTexts) {
    std::mt19937 random(5);
    const std::string alphabet = "12aA?*-";
    for (int list = 0; list < 300; ++list) {
        std::string value;
        const int entries = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < entries; ++i) {
            value += RandomText(random, alphabet);
            value += ',';
        }
        TCommFilter filter("/nonexistent/filter_log.ini");
        filter.LoadFromValue(value);
        for (int t = 0; t < 60; ++t) {
            const std::string text = RandomText(random, alphabet);
            ASSERT_EQ(filter.Matches(text), ByTheRule(filter, text)) << "list " << value << " text " << text;
        }
    }
}

TEST(FilterLookup, ReloadForgetsTheOldPatterns) {
    TCommFilter filter("/nonexistent/filter_log.ini");
    filter.LoadFromValue("2003,10?");
    EXPECT_TRUE(filter.Matches("2003"));
    EXPECT_TRUE(filter.Matches("105"));
    filter.LoadFromValue("7");
    EXPECT_FALSE(filter.Matches("2003"));
    EXPECT_FALSE(filter.Matches("105"));
    EXPECT_TRUE(filter.Matches("7"));
}

}  // namespace
