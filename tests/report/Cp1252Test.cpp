/*
 * Checks that the Windows-1252 conversion loses no byte on the way to UTF-16 and back, and what
 * becomes of characters it cannot hold.
 */
#include "report/Cp1252.h"

#include <gtest/gtest.h>

#include <set>

using namespace report;

TEST(Cp1252, EveryByteComesBackUnchanged) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    const std::u16string shown = decodeCp1252(all);
    ASSERT_EQ(shown.size(), 256u);
    EXPECT_EQ(encodeCp1252(shown), all);
    // One byte, one character: no two bytes share a character.
    EXPECT_EQ(std::set<char16_t>(shown.begin(), shown.end()).size(), 256u);
}

TEST(Cp1252, MapsTheWindowsCharacters) {
    EXPECT_EQ(cp1252ToUnicode(0x80), u'\u20AC');
    EXPECT_EQ(cp1252ToUnicode(0x92), u'\u2019');
    EXPECT_EQ(cp1252ToUnicode(0x95), u'\u2022');
    EXPECT_EQ(cp1252ToUnicode(0x81), u'\u0081'); // unassigned: the C1 control
    EXPECT_EQ(cp1252ToUnicode(0xA0), u'\u00A0');
    EXPECT_EQ(cp1252ToUnicode(0xE9), u'\u00E9');
}

TEST(Cp1252, CharactersWithoutAByteBecomeQuestionMarks) {
    EXPECT_EQ(unicodeToCp1252(U'\u0100'), -1);
    EXPECT_EQ(unicodeToCp1252(U'\u2019'), 0x92);
    // The emoji is two UTF-16 units but gives one question mark.
    EXPECT_EQ(encodeCp1252(u"a\u0100b\U0001F600c"), "a?b?c");
    // A surrogate without its partner is replaced too, and the x after it is kept.
    EXPECT_EQ(encodeCp1252(std::u16string(1, char16_t(0xD800)) + u"x"), "?x");
}
