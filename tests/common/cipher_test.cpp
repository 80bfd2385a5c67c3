/*
 * Checks a text cipher through fixed examples, round trips and damaged input. Enciphering turns
 * each character into three decimal digits: its byte value plus its position counted from 1 plus a
 * key byte, the key being repeated along the text. Deciphering reads the digits in threes and
 * subtracts the same amounts. The key that ROTULODLL returns is process-wide state, which
 * setCipherKey changes and common::resetCommonGlobals puts back.
 */
#include "common/cipher.h"

#include <gtest/gtest.h>

#include "common/services.h"

namespace {

using CipherTest = ::testing::Test;

TEST_F(CipherTest, KnownValues) {
    // 'A' (65) + 1 + 'K' (75) = 141; 'B' (66) + 2 + 'E' (69) = 137; 'C' (67) + 3 + 'K' = 145.
    EXPECT_EQ(ENCRIPTA("ABC", "KE"), "141137145");
    EXPECT_EQ(ENCRIPTA("\xD1", "a"), std::to_string(0xD1 + 1 + 'a'));
    // With an empty key only the position is added: 97 + 1 gives 098, padded to three digits, and
    // 98 + 2 gives 100.
    EXPECT_EQ(ENCRIPTA("ab", ""), "098100");
    EXPECT_EQ(ENCRIPTA("", "KEY"), "");
    EXPECT_EQ(DESENCRIPTA("141137145", "KE"), "ABC");
}

TEST_F(CipherTest, EveryCharacterGivesThreeDigits) {
    std::string cipher = ENCRIPTA("0123456789", "xyz");
    ASSERT_EQ(cipher.size(), 30u);
    EXPECT_EQ(cipher.find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(CipherTest, IncompleteTrailingDigitsAreIgnored) {
    EXPECT_EQ(DESENCRIPTA(ENCRIPTA("ab", "k") + "9", "k"), "ab");
    EXPECT_EQ(DESENCRIPTA("12", "k"), "");
}

TEST_F(CipherTest, RoundTripsAnyTextUpToFourHundredCharacters) {
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    // The largest sum at position 400 is 255 + 400 + 255 = 910, so texts of this length fit under
    // every key.
    std::string longest(400, '\xFF');
    const std::string texts[] = {"CLAVE",
                                 "Contrase\xF1"
                                 "a 2024",
                                 all, longest, std::string("\x00\x01", 2)};
    const std::string keys[] = {ROTULODLL(), "k", "\xFF\xFF\xFF", "abcdef"};
    for (const std::string& text : texts)
        for (const std::string& key : keys) {
            std::string cipher = ENCRIPTA(text, key);
            ASSERT_EQ(cipher.size(), 3 * text.size());
            EXPECT_EQ(DESENCRIPTA(cipher, key), text);
        }
}

TEST_F(CipherTest, TextTooLongForThreeDigitsIsRefused) {
    // The 490th character of a 255 under a 255 key would need four digits.
    EXPECT_EQ(ENCRIPTA(std::string(490, '\xFF'), "\xFF"), "");
    // One character less just fits: 255 + 489 + 255 = 999.
    EXPECT_EQ(ENCRIPTA(std::string(489, '\xFF'), "\xFF").size(), 3u * 489);
}

TEST_F(CipherTest, DamagedGroupsDoNotStopDeciphering) {
    std::string cipher = ENCRIPTA("abc", "k");
    // Index 4 is the middle digit of the second group, so only the second character is lost.
    cipher[4] = 'x';
    EXPECT_EQ(DESENCRIPTA(cipher, "k"), "a?c");
    // Under 'k' (107) the groups give 0 - 1 - 107 = -108 and 999 - 2 - 107 = 890, both outside a
    // byte's range.
    EXPECT_EQ(DESENCRIPTA("000999", "k"), "??");
}

TEST_F(CipherTest, KeyIsASettingWithOneDefault) {
    const std::string standard = ROTULODLL();
    ASSERT_EQ(standard.size(), 3u);
    setCipherKey("xyz");
    EXPECT_EQ(ROTULODLL(), "xyz");
    common::resetCommonGlobals();
    EXPECT_EQ(ROTULODLL(), standard);
}

TEST(BuiltInTexts, ArePickedFromTheCharacterTableAtTheirLengths) {
    struct Case {
        std::string text;
        size_t length;
    };
    const Case cases[] = {{ROTULOTIT(), 11}, {ROTULOFD(), 16}, {ROTULOCR(), 37}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.text.size(), c.length) << c.text;
        for (char ch : c.text) {
            bool inTable = false;
            for (const std::string& row : ROTULOARR())
                inTable = inTable || row.find(ch) != std::string::npos;
            EXPECT_TRUE(inTable) << c.text;
        }
    }
    // The signing tool is a program file.
    EXPECT_TRUE(ROTULOFD().ends_with(".exe"));
}

}  // namespace
