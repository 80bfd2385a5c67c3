#include "platform/runtime/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <set>

namespace rt::cp {
namespace {

// Converts with glibc's iconv; nothing when iconv rejects the input.
std::optional<std::string> iconvConvert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    // An encoding iconv does not know gives nothing, just like a rejected byte, so tests first
    // convert a plain "a" to tell the two apart.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string src(in);
    // Four bytes for each input byte hold any single character in UTF-8 or UTF-32, so a failure
    // here does not come from lack of room.
    std::string out(in.size() * 4 + 8, '\0');
    char* inPtr = src.data();
    size_t inLeft = src.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Closed before the result is looked at, so that the failing path releases the descriptor too.
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return std::nullopt;
    // outLeft is the room not used: for "a" to UTF-8 the buffer has 12 bytes, 11 remain, and the
    // result is cut to 1.
    out.resize(out.size() - outLeft);
    return out;
}

std::string byte(int b) {
    // Built with a length, so byte 0 gives a string of one NUL and not an empty one.
    return std::string(1, static_cast<char>(b));
}

std::string allBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b)
        s += byte(b);
    return s;
}

// Bytes that Windows leaves undefined in CP1252, and glibc's iconv with it.
const std::set<int> kUndefined1252 = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

TEST(CodePage, AnsiToUtf8AgreesWithIconvForAll256Bytes) {
    ASSERT_TRUE(iconvConvert("UTF-8", "CP1252", "a")) << "iconv lacks CP1252";
    for (int b = 0; b < 256; ++b) {
        const auto expected = iconvConvert("UTF-8", "CP1252", byte(b));
        if (kUndefined1252.count(b)) {
            // The C1 control of the same number keeps the byte.
            EXPECT_EQ(ansiToUnicode(static_cast<unsigned char>(b)), static_cast<char32_t>(b));
            // ISO-8859-1 maps each byte to the code point of the same number, so it gives the
            // expected UTF-8 where CP1252 has nothing: 0x81 becomes U+0081, the bytes C2 81.
            EXPECT_EQ(ansiToUtf8(byte(b)), iconvConvert("UTF-8", "ISO-8859-1", byte(b)).value());
            continue;
        }
        ASSERT_TRUE(expected) << std::hex << b;
        EXPECT_EQ(ansiToUtf8(byte(b)), *expected) << std::hex << b;
    }
}

// This includes the five undefined bytes, which return only because they pass through the control
// code of their own number.
TEST(CodePage, EveryAnsiByteRoundTrips) {
    const std::string all = allBytes();
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(all)), all);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(unicodeToAnsi(ansiToUnicode(static_cast<unsigned char>(b))), b) << std::hex << b;
}

TEST(CodePage, Utf8OutsideCp1252BecomesQuestionMarks) {
    EXPECT_EQ(utf8ToAnsi("\xE2\x82\xAC 5"), "\x80 5");  // euro sign
    // The literal is split because a hex escape takes in every hex digit after it: the "a" of
    // "and" would otherwise become part of \x91.
    EXPECT_EQ(utf8ToAnsi("\xC3\x91"
                         "and\xC3\xBA"),
              "\xD1"
              "and\xFA");                              // Ñandú
    // From here on, one question mark stands for a whole character or bad sequence, not for each
    // of its bytes: three bytes in, one out.
    EXPECT_EQ(utf8ToAnsi("\xE4\xB8\xAD"), "?");        // a Han character
    EXPECT_EQ(utf8ToAnsi("\xF0\x9F\x98\x80x"), "?x");  // outside the BMP
    EXPECT_EQ(utf8ToAnsi("a\xC3"), "a?");              // cut short
    EXPECT_EQ(utf8ToAnsi("\xC0\x80"), "?");            // overlong form
    EXPECT_EQ(utf8ToAnsi("\xED\xA0\x80"), "?");        // surrogate
    // The code point function reports a missing character as -1, which is no byte value; the
    // question mark is utf8ToAnsi's choice.
    EXPECT_EQ(unicodeToAnsi(0x4E2D), -1);
}

TEST(CodePage, OemTableAgreesWithIconvForAll256Bytes) {
    ASSERT_TRUE(iconvConvert("UTF-8", "CP850", "a")) << "iconv lacks CP850";
    for (int b = 0; b < 256; ++b) {
        const auto utf8 = iconvConvert("UTF-8", "CP850", byte(b));
        ASSERT_TRUE(utf8) << std::hex << b;
        const auto u32 = iconvConvert("UTF-32LE", "CP850", byte(b));
        ASSERT_TRUE(u32 && u32->size() == 4);
        // UTF-32LE puts the low byte first: 0xC4 in CP850 is a box line, stored as 00 25 00 00,
        // giving 0x2500. The fourth byte is zero for any Unicode character and is left out. The
        // casts keep bytes from 0x80 up from being sign-extended.
        const char32_t expected = static_cast<unsigned char>((*u32)[0]) |
                                  static_cast<unsigned char>((*u32)[1]) << 8 |
                                  static_cast<unsigned char>((*u32)[2]) << 16;
        EXPECT_EQ(oemToUnicode(static_cast<unsigned char>(b)), expected) << std::hex << b;
    }
}

TEST(CodePage, AnsiToOemMatchesIconvWhereCp850HasTheCharacter) {
    int bestFit = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string ansi = byte(b);
        const std::string oem = ansiToOem(ansi);
        ASSERT_EQ(oem.size(), 1u);
        // The undefined bytes get no expected value, so they are counted with the best fits below.
        const auto utf8 =
            kUndefined1252.count(b) ? std::nullopt : iconvConvert("UTF-8", "CP1252", ansi);
        const auto expected = utf8 ? iconvConvert("CP850", "UTF-8", *utf8) : std::nullopt;
        if (expected) {
            EXPECT_EQ(oem, *expected) << std::hex << b;
            EXPECT_EQ(oemToAnsi(oem), ansi) << std::hex << b;  // and back
        } else {
            ++bestFit;
            // A stand-in: a plain ASCII character (or the middle dot for the bullet).
            const auto o = static_cast<unsigned char>(oem[0]);
            EXPECT_TRUE((o >= 0x20 && o < 0x7F) || o == 0xFA) << std::hex << b;
        }
    }
    // Of the 32 bytes in that range only 0x83 has a match, and the five undefined ones are among
    // the remaining 31. The number depends on iconv's answers alone and shows that the second
    // branch was really taken.
    EXPECT_EQ(bestFit, 31);  // 0x80-0x9F except the f with hook
}

// Each byte gives exactly one byte, so a character that would need several letters or dots keeps
// one: 0x8C gives O, 0x99 gives T, 0x85 a single dot.
TEST(CodePage, AnsiToOemBestFit) {
    const std::pair<int, char> cases[] = {
        {0x8A, 'S'}, {0x9A, 's'},  {0x8E, 'Z'},  {0x9E, 'z'}, {0x9F, 'Y'}, {0x8C, 'O'},
        {0x9C, 'o'}, {0x91, '\''}, {0x92, '\''}, {0x93, '"'}, {0x94, '"'}, {0x96, '-'},
        {0x97, '-'}, {0x85, '.'},  {0x80, '?'},  {0x81, '?'}, {0x99, 'T'},
    };
    for (const auto& [ansi, oem] : cases)
        EXPECT_EQ(ansiToOem(byte(ansi)), std::string(1, oem)) << std::hex << ansi;
}

TEST(CodePage, SpanishTextToOemAndBack) {
    // "Peña Ibáñez, Muñoz Çà" in CP1252 and in CP850.
    const std::string ansi =
        "Pe\xF1"
        "a Ib\xE1\xF1"
        "ez, Mu\xF1"
        "oz \xC7\xE0";
    const std::string oem =
        "Pe\xA4"
        "a Ib\xA0\xA4"
        "ez, Mu\xA4"
        "oz \x80\x85";
    // Every letter here is in both code pages, so the text survives both ways: 0xF1 becomes 0xA4
    // and returns as 0xF1.
    EXPECT_EQ(ansiToOem(ansi), oem);
    EXPECT_EQ(oemToAnsi(oem), ansi);
}

TEST(CodePage, OemToAnsiMatchesIconvWhereCp1252HasTheCharacter) {
    int stand = 0;
    for (int b = 0; b < 256; ++b) {
        const std::string ansi = oemToAnsi(byte(b));
        ASSERT_EQ(ansi.size(), 1u);
        const auto utf8 = iconvConvert("UTF-8", "CP850", byte(b));
        // CP850 has no undefined bytes, so unlike the CP1252 tests this one needs no list of
        // exceptions.
        ASSERT_TRUE(utf8);
        const auto expected = iconvConvert("CP1252", "UTF-8", *utf8);
        if (expected) {
            EXPECT_EQ(ansi, *expected) << std::hex << b;
        } else {
            ++stand;  // box drawing, blocks, dotless i: an ASCII stand-in
            const auto a = static_cast<unsigned char>(ansi[0]);
            EXPECT_TRUE(a >= 0x20 && a < 0x7F) << std::hex << b;
        }
    }
    EXPECT_EQ(stand, 31);
}

}  // namespace
}  // namespace rt::cp
