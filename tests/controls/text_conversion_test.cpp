// Typed text back to values, the edit's value properties and the easy date keys.
#include "controls/edit/text_conversion.h"

#include <gtest/gtest.h>

#include "common/arrays.h"
#include "common/dates.h"
#include "controls/edit/masked_text.h"
#include "controls/field_specs.h"
#include "controls_test_support.h"
#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace controls {
namespace {

using testing::ControlsTest;

class TextConversionTest : public ControlsTest {};

struct NumberCase {
    const char* text;
    const char* picture;
    const char* type;
    double expect;
    // When true, the result must be nil and expect is not looked at.
    bool nil;
};

TEST_F(TextConversionTest, Numbers) {
    // The typed text has a comma for decimals and points for thousands, while the picture uses
    // them the other way round: "  1.234,56" under 999,999.99 is 1234.56. DB with @X and
    // parentheses with @( make the number negative; CR with @C leaves it positive. In "-99" the
    // minus belongs to the picture, so "-15" gives 15. An empty text is nil for N0 but 0 for N.
    const NumberCase cases[] = {
        {"  1.234,56", "999,999.99", "N", 1234.56, false},
        {"12DB", "@X 9999", "N", -12, false},
        {"(12)", "@( 9999", "N", -12, false},
        {"12CR", "@C 9999", "N", 12, false},
        {"-15", "9999", "N", -15, false},
        {"-15", "-99", "N", 15, false},
        {"", "9999", "N0", 0, true},
        {"", "9999", "N", 0, false},
        {"  12,50", "99999.99", "N", 12.5, false},
        {"   ,05", "99999.99", "N", 0.05, false},
        {"1234", "", "N", 1234, false},
    };
    for (const NumberCase& c : cases) {
        const rt::Value v = DESFORMATEA(c.text, c.picture, c.type);
        if (c.nil) {
            EXPECT_TRUE(v.isNil()) << c.text;
        } else {
            EXPECT_NEAR(v.asNumber(), c.expect, 1e-9) << c.text << " " << c.picture;
        }
    }
}

TEST_F(TextConversionTest, TextsLogicalsAndDates) {
    // With @R the picture's literal marks are not part of the value, so the hyphen is dropped;
    // without @R, as in the next case, it stays.
    EXPECT_EQ(DESFORMATEA("12-345", "@R 99-999", "C").asString(), "12345");
    EXPECT_EQ(DESFORMATEA("12-345", "99-999", "C").asString(), "12-345");
    EXPECT_TRUE(DESFORMATEA("", "@R 99-999", "C0").isNil());
    EXPECT_TRUE(DESFORMATEA("T", "L", "L").asLogical());
    EXPECT_TRUE(DESFORMATEA("Y", "L", "L").asLogical());
    EXPECT_FALSE(DESFORMATEA("N", "L", "L").asLogical());
    EXPECT_TRUE(DESFORMATEA(" .t. ", "", "L").asLogical());
    EXPECT_TRUE(DESFORMATEA("", "L", "L0").isNil());
    // The month-first setting is there to be overruled: @E reads the day first, and 31 could not
    // be a month.
    rt::settings().dateFormat = rt::DateFormat::American;
    EXPECT_EQ(DESFORMATEA("31/12/2024", "@E", "D").asDate(), rt::Date::fromYmd(2024, 12, 31));
    EXPECT_TRUE(DESFORMATEA("  /  /    ", "@D", "D0").isNil());
    EXPECT_TRUE(DESFORMATEA("x", "", "Q").isNil());
}

TEST_F(TextConversionTest, NationStringsAreCachedAndReplaceable) {
    EXPECT_EQ(TEXTONACION(8193), "T");
    EXPECT_EQ(TEXTONACION(8199), "YES");
    EXPECT_EQ(TEXTONACION(8201), "");
    EXPECT_EQ(TEXTONACION(8192), "");
    const std::string si = "S";
    // Passing a string stores it and returns the text it replaces, hence "Y" here and "S" from the
    // next call.
    EXPECT_EQ(TEXTONACION(8197, &si), "Y");
    EXPECT_EQ(TEXTONACION(8197), "S");
    // Clearing the flag makes the next call fill the table again, which drops the replacement.
    GTEXTOSNACION.filled = false;
    EXPECT_EQ(TEXTONACION(8197), "Y");
}

class EditValueTest : public ControlsTest {};

TEST_F(EditValueTest, FieldSpecSetsTypePictureAndStartingValue) {
    MaskedText m;
    m.FIELDSPEC(std::make_shared<FE6_2>());
    EXPECT_EQ(m.TYPE(), "N");
    EXPECT_EQ(m.CPLANTILLA, "9999.99");
    EXPECT_TRUE(m.value().isNumeric());
    EXPECT_EQ(m.windowText, "   0,00");
    // The starting zero comes from the field description, not from typing, so the edit does not
    // count as modified.
    EXPECT_FALSE(m.MODIFIED);

    // Without a picture of its own: "####.##" for 7 with 2 decimals.
    m.FIELDSPEC(std::make_shared<gui::FIELDSPEC>("X", "N", 7, 2));
    EXPECT_EQ(m.PICTURE(), "####.##");
    m.FIELDSPEC(std::make_shared<D8>());
    EXPECT_EQ(m.CPLANTILLA, "99/99/9999");
    EXPECT_TRUE(m.value().isDate());
}

TEST_F(EditValueTest, UsualValuePadsTextAndShowsEmptyNumbers) {
    MaskedText m;
    m.PICTURE("XXXXX");
    m.USUALVALUE(std::string("AB"));
    EXPECT_EQ(m.windowText, "AB   ");
    MaskedText n;
    n.TYPE("N");
    n.PICTURE("999.99");
    // A nil value blanks the digits but keeps the separator, so 999.99 still shows six characters.
    n.USUALVALUE(rt::Value());
    EXPECT_EQ(n.windowText, "   .  ");
}

// The value follows typing only when brought up to date; integers are rewritten each time.
TEST_F(EditValueTest, UpdateReadsTheTypedText) {
    MaskedText m;
    m.FIELDSPEC(std::make_shared<FE4N>());
    // Caret positions count from 1, so 5 is just past the four digits. The two keys typed there
    // read as 42, and the update writes it back right-aligned.
    m.caret = 5;
    m.character('4');
    m.character('2');
    m.__UPDATE();
    EXPECT_EQ(m.value().asInt(), 42);
    EXPECT_EQ(m.windowText, "  42");
    // Bringing the value up to date ends the pending edit, so MODIFIED goes off, while
    // VALUECHANGED records that the value is a new one.
    EXPECT_FALSE(m.MODIFIED);
    EXPECT_TRUE(m.VALUECHANGED);

    MaskedText amount;
    amount.FIELDSPEC(std::make_shared<FE6_2>());
    amount.caret = 5;  // on the decimal point
    amount.character('1');
    amount.character('2');
    // The comma sends the typing on to the decimals, so the 5 after it means five tenths.
    amount.character(',');
    amount.character('5');
    amount.__UPDATE();
    EXPECT_DOUBLE_EQ(amount.value().asNumber(), 12.5);
}

TEST_F(EditValueTest, TextValueInAGridDropsThousandsMarks) {
    MaskedText m;
    m.TYPE("N");
    m.PICTURE("99,999.99");
    // With this set, the text given is padded to the picture's nine characters for the window, and
    // its thousands point is left out when the number is read: "1.234,50" becomes 1234.5.
    m.CONBROWSER = true;
    m.TEXTVALUE("1.234,50");
    EXPECT_DOUBLE_EQ(m.value().asNumber(), 1234.5);
    EXPECT_EQ(m.windowText, " 1.234,50");
    EXPECT_EQ(m.TEXTVALUE(), " 1.234,50");  // the raw window text inside a grid
}

TEST_F(EditValueTest, EasyDates) {
    const rt::Date today = rt::Date::today();
    struct Case {
        const char* start;  // "" for the empty date
        char key;
        rt::Date expect;
    };
    const rt::Date d31m = rt::Date::fromYmd(2025, 3, 31);
    // In these cases lower-case letters step forward and upper-case ones back: 'a' goes from 2025
    // to 2026, 'D' from the 31st to the 30th. A day that the target month lacks becomes its last
    // one: 31 March less a month is 28 February. On the empty date 'd' and 'm' give today instead
    // of stepping, a blank empties the date, and 'x' leaves it alone.
    const Case cases[] = {
        {"", 'd', today},
        {"", 'm', today},
        {"31/03/2025", 'M', rt::Date::fromYmd(2025, 2, 28)},
        {"31/03/2025", '+', rt::Date::fromYmd(2025, 4, 1)},
        {"31/03/2025", 'D', rt::Date::fromYmd(2025, 3, 30)},
        {"31/03/2025", 'a', rt::Date::fromYmd(2026, 3, 31)},
        {"29/02/2024", 'A', rt::Date::fromYmd(2023, 2, 28)},
        {"31/03/2025", '*', today},
        {"31/03/2025", ' ', rt::Date()},
        {"31/03/2025", 'x', d31m},
    };
    for (const Case& c : cases) {
        MaskedText m;
        m.FIELDSPEC(std::make_shared<D8>());
        // An empty start keeps the empty date that the D8 description put in the edit.
        if (*c.start) m.TEXTVALUE(c.start);
        m.FACILFECHA(c.key);
        EXPECT_EQ(m.value().asDate(), c.expect) << c.start << " " << c.key;
    }
}

TEST_F(EditValueTest, FieldSpecClasses) {
    struct Case {
        // Held by value as the base class, so an entry keeps only what the derived constructor
        // stored in the base part. Type, length and picture have to be set there, not by
        // overriding methods.
        gui::FIELDSPEC fieldSpec;
        const char* type;
        int length;
        int decimals;
        const char* picture;
    };
    const Case cases[] = {
        {C1M(), "C", 1, 0, "!"},
        {C5N(), "C", 5, 0, "99999"},
        {FE2N(), "N", 2, 0, "@Z 99"},
        {FE2N0(), "N", 2, 0, "99"},
        {FE5_2(), "N", 6, 2, "99.99"},
        {FE6_2(), "N", 7, 2, "9999.99"},
        {FE13N(), "C", 13, 0, "9999999999999"},
        {FSCLAVE(), "C", 7, 0, ""},
        {FECADENAVAR(), "C", 128, 0, nullptr},
        {FECADENAVAR(0), "C", 128, 0, nullptr},
        {FECADENAVAR(10), "C", 10, 0, "XXXXXXXXXX"},
        {FEIMPORTES(), "N", 14, 0, "99,999,999,999"},
        {FEIMPORTESVAR(), "N", 14, 0, ""},
        {FEIMPORTESVAR(4), "N", 17, 4, ""},
        {FSCUENTA(), "C", 7, 0, "9999999"},
        {FSCUENTAX(), "C", 7, 0, "XXXXXXX"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.fieldSpec.VALTYPE(), c.type) << c.fieldSpec.NAME();
        EXPECT_EQ(c.fieldSpec.LENGTH(), c.length) << c.fieldSpec.NAME();
        EXPECT_EQ(c.fieldSpec.DECIMALS(), c.decimals) << c.fieldSpec.NAME();
        if (c.picture) {
            EXPECT_EQ(c.fieldSpec.PICTURE(), c.picture) << c.fieldSpec.NAME();
        }
    }
    EXPECT_EQ(FE2N0().NAME(), "FE2N0");
    EXPECT_EQ(FEIMPORTESVAR().NAME(), "FEIMPORTESVAR");
    EXPECT_FALSE(FSCLAVE().HASPICTURE());
    EXPECT_EQ(FECADENAVAR().PICTURE(), std::string(128, 'X'));
    EXPECT_THROW(FECADENAVAR(-1), std::invalid_argument);
    // Account descriptions take their width from this global when constructed, so the ones made
    // below are 10 wide instead of 7.
    GDIGITOSCUENTA = 10;
    EXPECT_EQ(FSCUENTA().PICTURE(), "9999999999");
    EXPECT_EQ(FSCUENTAX().LENGTH(), 10);
}

// The amount field description reads the open company's decimals when it is created.
TEST_F(EditValueTest, AmountsFollowTheCompanyDecimals) {
    startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
    for (int d : {2, 1, 3}) {
        startup::GPARAMETROS->DECIMALES = static_cast<int16_t>(d);
        const FEIMPORTES amounts;
        // For 2, 1 and 3 decimals the lengths are 15, 14 and 16.
        EXPECT_EQ(amounts.LENGTH(), d == 1 ? 14 : d + 13);
        EXPECT_EQ(amounts.PICTURE(), "99,999,999,999." + std::string(static_cast<size_t>(d), '9'));
        EXPECT_EQ(FEIMPORTESVAR().LENGTH(), amounts.LENGTH());
        // An explicit 0 takes precedence over the company's decimals and gives 14, the same as for
        // one decimal.
        EXPECT_EQ(FEIMPORTESVAR(0).LENGTH(), 14);
    }
}

}  // namespace
}  // namespace controls
