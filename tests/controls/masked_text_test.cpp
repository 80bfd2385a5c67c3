// The masked edit's engine without a window: pictures, typing, deletion, keys and clipboard.
#include "controls/edit/masked_text.h"

#include <gtest/gtest.h>

#include "controls_test_support.h"
#include "platform/runtime/date.h"

namespace controls {
namespace {

using testing::ControlsTest;

// Both values pin the engine's mode: edit() turns them into OVERWRITE 2 or 0, which hold whatever
// the shared Insert toggle says, so no case depends on the toggle's state.
enum class Mode { Overwrite, Insert };

// Builds an engine in the middle of an edit. The type goes in before the picture because it can
// override it (a "D" edit replaces any picture with "@D"), and the text goes in last, exactly as
// given, already laid out for the template. windowText gets the same text because the typing tests
// require the two to stay equal.
MaskedText edit(const std::string& type, const std::string& picture, const std::string& text,
                int caret, Mode mode = Mode::Overwrite) {
    MaskedText m;
    m.TYPE(type);
    m.PICTURE(picture);
    m.CTEXTOEDICION = text;
    m.windowText = text;
    m.caret = caret;
    // The caret counts from 1 and the selection from 0, so caret 1 goes with an empty selection at
    // 0.
    m.selStart = m.selEnd = caret - 1;
    m.OVERWRITE = mode == Mode::Overwrite ? 2 : 0;
    return m;
}

class MaskedTextTest : public ControlsTest {};

// Letters between "@" and the blank are functions and the rest is the template. Positions count
// from 1: in "999,999.99" the point is the eighth character.
TEST_F(MaskedTextTest, PictureFunctionsAndTemplate) {
    MaskedText m;
    m.TYPE("N");
    m.PICTURE("@!E 999,999.99");
    EXPECT_TRUE(m.flag('!'));
    EXPECT_TRUE(m.flag('E'));
    EXPECT_FALSE(m.flag('Z'));
    EXPECT_EQ(m.CPLANTILLA, "999,999.99");
    EXPECT_EQ(m.DECIMALPOS(), 8);
    EXPECT_FALSE(m.LSINDECIMALES);
    EXPECT_EQ(m.NSEPMILES, '.');

    m.PICTURE("@Z");
    // Function letters alone leave no template at all, not one of a default width.
    EXPECT_EQ(m.CPLANTILLA, "");

    m.PICTURE("99999");
    EXPECT_TRUE(m.LSINDECIMALES);
    // Without a point, DECIMALPOS is one past the template: five digits give 6. That is why the
    // integer cases below type with the caret at 6, as others type at the point.
    EXPECT_EQ(m.DECIMALPOS(), 6);
}

// The type wins over the picture: "XXXX" is dropped for "@D". DECIMALPOS is 0 here, unlike the
// length plus one of an integer template.
TEST_F(MaskedTextTest, DateEditsTakeTheirTemplateFromTheDateFormat) {
    MaskedText m;
    m.TYPE("D");
    m.PICTURE("XXXX");
    EXPECT_EQ(m.PICTURE(), "@D");
    EXPECT_EQ(m.CPLANTILLA, "99/99/9999");
    EXPECT_EQ(m.DECIMALPOS(), 0);
}

// A cell editor reused for another column must not keep the letters of the last picture.
TEST_F(MaskedTextTest, EachPictureStartsFromNoFunctionLetters) {
    MaskedText m;
    m.PICTURE("@!E XXX");
    EXPECT_TRUE(m.flag('!'));
    m.PICTURE("XXX");
    EXPECT_FALSE(m.flag('!'));
    EXPECT_FALSE(m.flag('E'));
    EXPECT_EQ(m.NSEPMILES, '.');  // the run time's own
    // The setting now differs from the "." that "@E" brings, so a separator left over from the
    // "@E" picture would show in the next check.
    rt::settings().thousandSep = ',';
    m.PICTURE("@E 999");
    m.PICTURE("999");
    EXPECT_EQ(m.NSEPMILES, ',');
    m.CTEXTOEDICION = "   ";
    // PUTCHAR stores the character without matching it to the template, so a letter lands in a
    // "999" picture. It stays lower case because no "!" is in force.
    m.PUTCHAR('a', 1);
    EXPECT_EQ(m.CTEXTOEDICION, "a  ");
}

// In "99-999" the edit positions are 1, 2, 4, 5 and 6, and 3 is the literal. From the literal the
// next one is 4 and the previous one 2; with none left in that direction the argument comes back
// unchanged.
TEST_F(MaskedTextTest, EditPositions) {
    MaskedText m = edit("C", "@R 99-999", "12-345", 1);
    EXPECT_EQ(m.NEXTEDITPOS(3), 4);
    EXPECT_EQ(m.NEXTEDITPOS(7), 7);  // past the last: its argument
    EXPECT_EQ(m.PREVEDITPOS(3), 2);
    EXPECT_EQ(m.PREVEDITPOS(0), 0);
    EXPECT_TRUE(m.ISEDITPOS(1));
    EXPECT_FALSE(m.ISEDITPOS(3));
}

// writtenEnd gives a 1-based caret position. "Ana     " ends at 4, just after its third character,
// and a blank between words counts as text, so "Ana Gil " gives 8.
TEST_F(MaskedTextTest, WrittenTextEndsAtItsLastCharacterNotAtTheFieldsBlanks) {
    struct Case {
        const char* picture;
        const char* text;
        int end;
    };
    const Case cases[] = {
        {"XXXXXXXX", "        ", 1}, {"XXXXXXXX", "Ana     ", 4},
        {"XXXXXXXX", "Ana Gil ", 8}, {"XXXXXXXX", "Ana Gil!", 9},  // full: just past the end
        {"@R 99-999", "  -   ", 1},                                // a literal is not written text
        {"@R 99-999", "12-   ", 4},  // goes on after the literal, at an edit position
        {"@R 99-999", "1 -   ", 2},
    };
    for (const Case& c : cases) {
        MaskedText m = edit("C", c.picture, c.text, 1);
        EXPECT_EQ(m.writtenEnd(), c.end) << c.picture << " '" << c.text << "'";
    }
}

// A template character decides what fits, and for a blank the edit's type counts too: "9" takes a
// blank in a number but not in a text. A NUL fits "X" and "!" but not "9".
TEST_F(MaskedTextTest, CharacterFit) {
    MaskedText number = edit("N", "999", "   ", 1);
    MaskedText text = edit("C", "XXX", "   ", 1);
    struct Case {
        const MaskedText* m;
        char c;
        char t;
        bool fits;
    };
    const Case cases[] = {
        {&text, 'a', 'A', true},   {&text, '1', 'A', false},  {&text, '1', 'N', true},
        {&text, '-', 'N', false},  {&text, '-', 'X', true},   {&text, ' ', '9', false},
        {&number, ' ', '9', true}, {&number, '-', '9', true}, {&text, '+', '#', true},
        {&text, 'y', 'Y', true},   {&text, 'n', 'Y', true},   {&text, 't', 'Y', false},
        {&text, 't', 'L', true},   {&text, 'F', 'L', true},   {&text, 'q', 'L', false},
        {&text, '\0', 'X', true},  {&text, '\0', '!', true},  {&text, '\0', '9', false},
        {&text, 'a', '-', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m->MATCHESTEMPLCHAR(c.c, c.t), c.fits) << c.c << " in " << c.t;
    // The third argument lets a blank stand where only a letter would fit; without it 'A' has its
    // strict meaning.
    EXPECT_TRUE(text.MATCHESTEMPLCHAR(' ', 'A', true));
}

// The literals come out as the template writes them: "99,999.99" gives a comma and then a point,
// even where the run time's own thousands mark is the point.
TEST_F(MaskedTextTest, EmptyValueKeepsLiteralsAndSeparators) {
    MaskedText m = edit("N", "99,999.99", "", 1);
    EXPECT_EQ(m.EMPTYVALUE(), "  ,   .  ");
    MaskedText r = edit("C", "@R 99-999", "", 1);
    EXPECT_EQ(r.EMPTYVALUE(), "  -   ");
}

// One run of typing: the engine starts with text and caret, takes each character of typed in turn,
// and must end with the expected text, caret and number of beeps.
struct TypingCase {
    const char* name;
    const char* type;
    const char* picture;
    const char* text;
    int caret;
    Mode mode;
    const char* typed;
    const char* expectText;
    int expectCaret;  // 0: not checked
    int expectBeeps;
};

class TypingTest : public ControlsTest, public ::testing::WithParamInterface<TypingCase> {};

// Every character goes through character(), the entry that applies the picture. The window's copy
// must equal the edited text at the end, or the user would see something other than what is
// stored.
TEST_P(TypingTest, Types) {
    const TypingCase& c = GetParam();
    MaskedText m = edit(c.type, c.picture, c.text, c.caret, c.mode);
    for (const char* p = c.typed; *p; ++p)
        m.character(*p);
    EXPECT_EQ(m.CTEXTOEDICION, c.expectText);
    EXPECT_EQ(m.windowText, m.CTEXTOEDICION);
    if (c.expectCaret) {
        EXPECT_EQ(m.caret, c.expectCaret);
    }
    EXPECT_EQ(m.beeps, c.expectBeeps);
}

// In numbers the whole part grows leftwards from the point. Typing 7 at the point of "  123,00"
// gives " 1237,00" with the caret still at 6, in both modes. In the leading blanks a digit goes to
// the first digit instead: 7 typed at 1 turns "   12,50" into "   72,50" and leaves the caret at
// 5. Decimals fill from the left, so 5 typed at 8 in "   12,  " lands at 7. Texts and dates simply
// advance, stepping over literals: a date digit typed at 2 leaves the caret at 4.
const TypingCase kTyping[] = {
    {"DigitInLeadingBlanksReplacesFirstDigit", "N", "99999.99", "   12,50", 1, Mode::Overwrite, "7",
     "   72,50", 5, 0},
    {"MinusGoesBeforeTheFirstDigit", "N", "99999.99", "   12,50", 1, Mode::Overwrite, "-",
     "  -12,50", 0, 0},
    {"MinusAgainMakesItPositive", "N", "99999.99", "  -12,50", 1, Mode::Overwrite, "-", "   12,50",
     0, 0},
    {"PlusOnPositiveChangesNothing", "N", "99999.99", "   12,50", 1, Mode::Overwrite, "+",
     "   12,50", 0, 0},
    {"BlankInNumberDoesNothing", "N", "99999.99", "   12,50", 4, Mode::Overwrite, " ", "   12,50",
     0, 0},
    {"InsertAtPointPushesIntegerLeft", "N", "99999.99", "  123,00", 6, Mode::Insert, "7",
     " 1237,00", 6, 0},
    {"OverwriteAtPointPushesIntegerLeft", "N", "99999.99", "  123,00", 6, Mode::Overwrite, "7",
     " 1237,00", 6, 0},
    {"IntegerTemplateEntersAtRightEnd", "N", "99999", "  123", 6, Mode::Overwrite, "4", " 1234", 0,
     0},
    {"IntegerTemplateEntersAtRightEndInInsert", "N", "99999", "  123", 6, Mode::Insert, "4",
     " 1234", 0, 0},
    {"LeadingZeroIsDropped", "N", "99999.99", "    0,00", 1, Mode::Overwrite, "5", "    5,00", 0,
     0},
    {"DecimalsFillFromTheLeft", "N", "99999.99", "   12,  ", 8, Mode::Overwrite, "5", "   12,5 ", 0,
     0},
    {"CommaJumpsToTheDecimals", "N", "99999.99", "  123,00", 2, Mode::Overwrite, ",", "  123,00", 7,
     0},
    {"CommaInIntegerTemplateBeeps", "N", "99999", "  123", 6, Mode::Overwrite, ",", "  123", 0, 1},
    {"LetterInNumberBeeps", "N", "99999.99", "  123,00", 6, Mode::Overwrite, "x", "  123,00", 0, 1},
    {"DateOverwritesEvenInInsert", "D", "@D", "01/02/2024", 1, Mode::Insert, "3", "31/02/2024", 2,
     0},
    {"DateCaretStepsOverSlash", "D", "@D", "01/02/2024", 2, Mode::Overwrite, "5", "05/02/2024", 4,
     0},
    {"UpperCasePosition", "C", "!!!", "   ", 1, Mode::Overwrite, "a", "A  ", 2, 0},
    {"UpperCaseFunction", "C", "@! XXX", "   ", 1, Mode::Overwrite, "ab", "AB ", 3, 0},
    {"TextInsertShiftsRight", "C", "XXXX", "abc ", 1, Mode::Insert, "z", "zabc", 2, 0},
    {"TextPastTemplateBeeps", "C", "XX", "ab", 3, Mode::Overwrite, "c", "ab", 0, 1},
    {"LiteralIsSteppedOver", "C", "@R 99-999", "  -   ", 1, Mode::Overwrite, "12345", "12-345", 0,
     0},
    // The integer part is full: the digit must not land on the decimal point.
    {"InsertAtPointWithFullIntegerPartBeeps", "N", "99999.99", "12345,00", 6, Mode::Insert, "7",
     "12345,00", 6, 1},
    // A digit taking the sign's last place would turn a negative amount positive.
    {"DigitOverTheSignIsRefused", "N", "99999.99", "-1234,00", 1, Mode::Overwrite, "5", "-1234,00",
     1, 1},
    {"MinusOnAFullTemplateIsRefused", "N", "99999.99", "12345,00", 1, Mode::Overwrite, "-",
     "12345,00", 0, 1},
};

// The name member becomes the test's name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TypingTest, ::testing::ValuesIn(kTyping),
                         [](const auto& info) { return std::string(info.param.name); });

// One deletion, either of a single character or of a range, with the bounds counted from 1 as the
// caret is.
struct DeletionCase {
    const char* name;
    const char* type;
    const char* picture;
    const char* text;
    int selStart, selEnd;  // 1-based start, exclusive end; equal: DELETECHAR at selStart
    Mode mode;
    const char* expectText;
    int expectCaret;  // 0: not checked
    int expectBeeps;
};

class DeletionTest : public ControlsTest, public ::testing::WithParamInterface<DeletionCase> {};

// Equal bounds choose DELETECHAR. A range is handed to DELETESELECTION directly, so the selection
// that edit() leaves in the engine plays no part.
TEST_P(DeletionTest, Deletes) {
    const DeletionCase& c = GetParam();
    MaskedText m = edit(c.type, c.picture, c.text, c.selStart, c.mode);
    if (c.selEnd == c.selStart)
        m.DELETECHAR(c.selStart);
    else
        m.DELETESELECTION(c.selStart, c.selEnd);
    EXPECT_EQ(m.CTEXTOEDICION, c.expectText);
    if (c.expectCaret) {
        EXPECT_EQ(m.caret, c.expectCaret);
    }
    EXPECT_EQ(m.beeps, c.expectBeeps);
}

// What closes up depends on the type. Whole digits move right towards the point: deleting the 2 of
// "  123,00" gives "   13,00", and a minus sign moves along with them. Deleting the first decimal
// of "  123,45" pulls the 5 left and adds a zero, giving "  123,50". Text moves left and is padded
// with blanks. Dates move nothing: each digit in the range turns blank and the slashes stay.
const DeletionCase kDeletion[] = {
    {"OnlyIntegerDigitIsBlanked", "N", "99999.99", "    5,00", 5, 5, Mode::Overwrite, "     ,00", 0,
     0},
    {"IntegerDigitsCloseUpToTheRight", "N", "99999.99", "  123,00", 4, 4, Mode::Overwrite,
     "   13,00", 0, 0},
    {"DeletedDecimalLeavesTrailingZero", "N", "99999.99", "  123,45", 7, 7, Mode::Overwrite,
     "  123,50", 0, 0},
    {"LiteralPositionBeeps", "N", "99999.99", "  123,45", 6, 6, Mode::Overwrite, "  123,45", 0, 1},
    {"SelectionOverThePointInInsert", "N", "99999.99", "  123,45", 4, 8, Mode::Insert, "    1,05",
     6, 0},
    {"TextClosesUp", "C", "XXXXX", "abcde", 2, 4, Mode::Overwrite, "ade  ", 2, 0},
    {"TextCharacterClosesUp", "C", "XXXXX", "abcde", 1, 1, Mode::Overwrite, "bcde ", 0, 0},
    {"DateDigitBecomesBlank", "D", "@D", "01/02/2024", 2, 2, Mode::Overwrite, "0 /02/2024", 0, 0},
    {"DateRangeBlanksEachDigit", "D", "@D", "01/02/2024", 1, 6, Mode::Overwrite, "  /  /2024", 1,
     0},
    {"NegativeKeepsItsSign", "N", "99999.99", " -123,00", 3, 3, Mode::Overwrite, "  -23,00", 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, DeletionTest, ::testing::ValuesIn(kDeletion),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaskedTextTest, BackspaceAtTheFirstEditPositionBeeps) {
    MaskedText m = edit("C", "@R 99-999", "12-345", 1);
    // The key counts as handled though nothing was deleted; the beep is the only sign of the
    // refusal.
    EXPECT_TRUE(m.keyDown(EditKey::Backspace));
    EXPECT_EQ(m.CTEXTOEDICION, "12-345");
    EXPECT_EQ(m.beeps, 1);
}

// End goes to the end of the written text, so "ab    " gives 3 and not the end of the field. The
// return value of keyDown says whether the engine took the key, which is true for Escape and false
// for Other.
TEST_F(MaskedTextTest, CaretKeys) {
    MaskedText m = edit("N", "99,999.99", "  1.234,00", 1);
    m.keyDown(EditKey::Home);
    EXPECT_EQ(m.caret, 3);  // off the leading blanks
    m.keyDown(EditKey::End);
    EXPECT_EQ(m.caret, 10);
    MaskedText t = edit("C", "XXXXXX", "ab    ", 1);
    t.keyDown(EditKey::End);
    EXPECT_EQ(t.caret, 3);
    t.keyDown(EditKey::Left);
    EXPECT_EQ(t.caret, 2);
    EXPECT_TRUE(t.keyDown(EditKey::Escape));
    EXPECT_FALSE(t.keyDown(EditKey::Other));
}

// A refused character does not stop the paste: "12a34" loses only its "a". In a full "XXX" each
// further character is refused by itself, hence three beeps for "def".
TEST_F(MaskedTextTest, PasteTypesEachCharacterAndBeepsPerRefusal) {
    MaskedText m = edit("N", "99999", "     ", 6);
    m.pasteText("12a34");
    EXPECT_EQ(m.CTEXTOEDICION, " 1234");
    EXPECT_EQ(m.beeps, 1);
    MaskedText t = edit("C", "XXX", "   ", 1);
    t.pasteText("abcdef");
    EXPECT_EQ(t.CTEXTOEDICION, "abc");
    EXPECT_EQ(t.beeps, 3);
}

// With nothing selected the result tests false and nothing is cut. The selection counts from 0
// with an exclusive end, so 1 to 3 is "bc", the same characters DELETESELECTION calls 2 to 4.
TEST_F(MaskedTextTest, CutTakesTheSelection) {
    MaskedText m = edit("C", "XXXXX", "abcde", 1);
    EXPECT_FALSE(m.cutSelection());
    m.selStart = 1;
    m.selEnd = 3;
    EXPECT_EQ(m.cutSelection(), "bc");
    EXPECT_EQ(m.CTEXTOEDICION, "ade  ");
}

// OVERWRITE 1 follows the Insert toggle, where off means overwrite; 2 always overwrites and 0
// always inserts. The toggle lives outside the engine, and the second flip puts it back as it was.
TEST_F(MaskedTextTest, OverwriteFollowsTheSettingAndTheInsertToggle) {
    MaskedText m;
    EXPECT_EQ(m.OVERWRITE, 1);
    EXPECT_TRUE(m.overwriteMode());  // the toggle starts off
    flipInsertToggle();
    EXPECT_FALSE(m.overwriteMode());
    m.OVERWRITE = 2;
    EXPECT_TRUE(m.overwriteMode());
    m.OVERWRITE = 0;
    flipInsertToggle();
    EXPECT_FALSE(m.overwriteMode());
}

}  // namespace
}  // namespace controls
