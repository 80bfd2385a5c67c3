/*
 * Checks that RTFTXT escapes single-byte text for RTF and restores it unchanged.
 */
#include "common/rtf.h"

#include <gtest/gtest.h>

namespace {

TEST(Rtf, TextToRtfEscapesBracesBackslashesAndAccents) {
    RTFTXT rtf;
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"{a}\\b \xF1", "\\{a\\}\\\\b \\'f1"},
        {"\xE0 grave", "\xE0 grave"},  // outside the table: one byte as it was
        {"\xD1\xE1\xC1\xE9\xC9\xED\xCD\xF3\xD3\xFA\xDA\xFC\xDC\xBA\xAA\xB7\xBF\xA1\xC7\xE7",
         "\\'d1\\'e1\\'c1\\'e9\\'c9\\'ed\\'cd\\'f3\\'d3\\'fa\\'da\\'fc\\'dc\\'ba\\'aa\\'b7\\'bf"
         "\\'a1\\'c7\\'e7"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtf.TXTENRTF(c.text), c.escaped) << c.text;
}

TEST(Rtf, RtfToTextUndoesTheEscapes) {
    RTFTXT rtf;
    // Backslashes already in the text must survive the round trip without being taken for the
    // start of an escape.
    for (const char* text : {"{a}\\b \xF1", "Cami\xF3n {\xBFqu\xE9?} \\\\ \xC7\xE7 \xB7 x", "\\{}"})
        EXPECT_EQ(rtf.RTFENTXT(rtf.TXTENRTF(text)), text) << text;
    // Only codes that TXTENRTF itself writes are undone: upper-case F1 and e0, which is outside
    // the table, stay as text.
    EXPECT_EQ(rtf.RTFENTXT("\\'F1 \\'e0 \\'f1"), "\\'F1 \\'e0 \xF1");
}

}  // namespace
