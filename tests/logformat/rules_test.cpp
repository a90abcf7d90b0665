// The rules that decide how a body is read and shown.
#include <gtest/gtest.h>

#include <string>

#include "logformat/BodyRules.h"
#include "logformat/CellText.h"
#include "logformat/ColumnWidth.h"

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

}  // namespace
