// The rules that decide how a body is read and shown.
#include <gtest/gtest.h>

#include <string>

#include "logformat/BodyRules.h"
#include "logformat/CellText.h"
#include "logformat/ColumnWidth.h"
#include "logformat/SameText.h"

namespace {

TEST(BodyRulesTest, FirstByteFrom0x21To0x2FReadsAsBiz2) {
    // Every byte value is tried, so both outer neighbours, 0x20 and 0x30, are covered. The counter
    // is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b) {
        const bool expected = b >= 0x21 && b <= 0x2F;
        EXPECT_EQ(logformat::ReadsAsBiz2(static_cast<uint8_t>(b)), expected) << b;
    }
}

// A field as a body unpacker hands it out, counting what is read.
struct FakeField {
    struct Value {
        explicit Value(std::string t) : text(std::move(t)) {}
        explicit Value(const char* t) : text(t) {}
        explicit Value(int n) : text(std::to_string(n)) {}
        std::string text;
        std::string ToText() const { return text; }
    };
    char type;
    int rawLength;
    std::string text;
    int valueReads = 0;

    char GetFieldType() const { return type; }
    int GetRawLength() const { return rawLength; }
    // Not const, as it counts: the test uses the count to prove that a raw or masked cell is made
    // without reading the value at all.
    Value GetValue() {
        ++valueReads;
        return Value(text);
    }
};

TEST(CellTextTest, RawShowsItsLengthMaskedShowsStarsOthersTheirValue) {
    struct Case {
        char type;
        bool masked;
        const char* expected;
        int valueReads;
    };
    // The raw type wins over the mask: 'R' shows its length 17 either way. The type is
    // case-sensitive, so 'r' is an ordinary field and shows its value.
    const Case cases[] = {
        {'S', false, "secret", 1}, {'S', true, "******", 1}, {'I', true, "******", 1},
        {'R', false, "17", 0},     {'R', true, "17", 0},     {'r', false, "secret", 1},
    };
    for (const Case& c : cases) {
        FakeField field{c.type, 17, "secret"};
        EXPECT_EQ(logformat::CellText(field, c.masked), c.expected) << c.type << c.masked;
        EXPECT_EQ(field.valueReads, c.valueReads) << c.type << c.masked;
    }
}

TEST(ColumnWidthTest, OuterWidthSharedByTheColumnsButAtLeastEighty) {
    struct Case {
        int outer;
        int columns;
        int expected;
    };
    // Division rounds down, so 776 / 6 gives 129, and 776 / 10 gives 77, which is raised to 80.
    // Zero or negative column counts must not be divided by and give the whole 776.
    const Case cases[] = {{776, 6, 129}, {776, 9, 86},   {776, 10, 80}, {776, 12, 80}, {776, 1, 776},
                          {776, 0, 776}, {776, -2, 776}, {79, 1, 80},   {0, 3, 80}};
    for (const Case& c : cases)
        EXPECT_EQ(logformat::ColumnWidth(c.outer, c.columns), c.expected) << c.outer << "/" << c.columns;
}

// Every length a name may take in one step or in the loop, each byte in
// turn changed, and texts one byte shorter or longer; the views lie at odd
// offsets, as names inside a body do.
TEST(SameTextTest, AgreesWithStringEqualityAtEveryLengthAndPosition) {
    for (size_t n = 0; n <= 40; ++n) {
        std::string left(n + 3, '\0');
        for (size_t i = 0; i < left.size(); ++i) left[i] = static_cast<char>('a' + (i * 7) % 26);
        std::string right = " " + left;
        const std::string_view a(left.data() + 1, n);
        const std::string_view b(right.data() + 2, n);
        ASSERT_EQ(a, b);
        EXPECT_TRUE(logformat::SameText(a, b)) << n;
        for (size_t at = 0; at < n; ++at) {
            std::string changed(b);
            changed[at] = static_cast<char>(changed[at] ^ 0x20);
            EXPECT_FALSE(logformat::SameText(a, changed)) << n << " at " << at;
        }
        EXPECT_FALSE(logformat::SameText(a, std::string_view(right.data() + 2, n + 1))) << n;
        if (n > 0) {
            EXPECT_FALSE(logformat::SameText(a.substr(0, n - 1), b)) << n;
        }
    }
}

}  // namespace
