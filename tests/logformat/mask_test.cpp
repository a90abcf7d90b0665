// The one mask test: whole listed names, A to Z without regard to case.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "logformat/AsciiCase.h"
#include "logformat/MaskFields.h"

namespace {

// The expected count of 48 pins the size of the list, so adding or dropping a name must change it
// too. It also keeps an empty list from passing, as the loop would then check nothing.
TEST(MaskFieldsTest, EveryListedNameIsMaskedInAnyLetterCase) {
    std::istringstream list(logformat::kMaskFields);
    std::string name;
    int count = 0;
    while (std::getline(list, name, ',')) {
        ++count;
        EXPECT_TRUE(logformat::IsMaskedFieldName(name)) << name;
        std::string upper = name;
        // Folded by hand, without the locale or the project's own case helper: 'p' - 'a' + 'A'
        // gives 'P', while digits and '_' stay.
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        EXPECT_TRUE(logformat::IsMaskedFieldName(upper)) << upper;
    }
    EXPECT_EQ(count, 48);
}

TEST(MaskFieldsTest, OnlyWholeNamesMatch) {
    struct Case {
        const char* name;
        bool masked;
    };
    const Case cases[] = {
        {"Fund_Password", true},
        {"sCustPwd", true},
        {"SCUSTPWD2", true},
        {"password,password_in", true},  // spans listed names, as the framed search finds it
        {"", false},
        {"pass", false},
        {"password_x", false},
        {"assword", false},
        {"password ", false},
        {",password", false},
        {"fund_password\xC3\x84", false},
        {"passw\xC3\x96rd", false},
        {"pass\0word", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logformat::IsMaskedFieldName(c.name), c.masked) << "'" << c.name << "'";
}

TEST(AsciiCaseTest, OnlyAToZChangeCase) {
    // '@', '[', '`' and '{' are the bytes just outside A to Z and a to z, so a range one too wide
    // shows here.
    EXPECT_EQ(logformat::AsciiLower("AZaz@[`{09_\xC3\x84\xC3\xA4"), "azaz@[`{09_\xC3\x84\xC3\xA4");
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // The last two pairs and the \xC3\x84 pair differ only by 0x20, the distance between 'A' and
    // 'a', so a comparison that just ignored that bit would call them equal.
    const Case cases[] = {{"-NetTap", "-nettap", true},
                          {"SECTION", "section", true},
                          {"", "", true},
                          {"\xC3\x84", "\xC3\xA4", false},
                          {"a", "ab", false},
                          {"@", "`", false},
                          {"[", "{", false}};
    for (const Case& c : cases)
        EXPECT_EQ(logformat::EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

}  // namespace
