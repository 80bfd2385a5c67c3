// Element lines: every field read with its reader and its value for a missing piece, written
// back in the fixed order.
#include <gtest/gtest.h>

#include "common/arrays.h"
#include "formats/elements.h"
#include "tests/formats/formats_test_support.h"

namespace formats {
namespace {

using testing::dots;

// Splits a stored line at kDot, the separator that dots() writes for each '|', into the list that
// LEE and LEEAPUNTE read. An empty text after the last separator still counts as a piece, and the
// tests of empty against missing values depend on that.
std::vector<std::string> pieces(std::string_view line) {
    return ADIVPALABRAS(line, kDot);
}

// The order matters, because a stored field may be a 1-based position in this list: "3" means
// IMPORTE here.
const std::vector<CLAPUFORM> kFields = {
    {{"FECHA"}, "Fecha"}, {{"CONCEPTO"}, "Concepto"}, {{"IMPORTE"}, "Importe"},
    {{"IVA"}, "IVA"},     {{"TOTAL"}, "Total"},
};

TEST(Readers, TakeTheDefaultForAMissingPieceAndReadNumbersAsTheRunTimeDoes) {
    struct Case {
        const char* piece;
        double asFloat;
        int32_t asInt;
        int32_t asInt1;
        uint32_t asDword;
    };
    // A number is read up to the first character that does not fit, so "12,5" gives 12 and "1e400"
    // gives 1 because the exponent is not read. NUMINT1 raises 0 to 1 but leaves -3 alone;
    // NUMDWORD turns -3 into 0; the signed readers stop at 2147483647.
    const Case cases[] = {
        {"12.5", 12.5, 12, 12, 12},
        {"12,5", 12, 12, 12, 12},
        {"7abc", 7, 7, 7, 7},
        {" 2.50", 2.5, 2, 2, 2},
        {"x", 0, 0, 1, 0},
        {"", 0, 0, 1, 0},
        {"-3", -3, -3, -3, 0},
        {"1e400", 1, 1, 1, 1},
        {"4294967295", 4294967295.0, 2147483647, 2147483647, 4294967295u},
    };
    for (const Case& c : cases) {
        CLFMLINEA e;
        e.PONDATO({c.piece});
        SCOPED_TRACE(c.piece);
        // The default 9 matches no expected value, so the rows "x" and "" also show that a piece
        // which is there but unreadable gives 0, not the default.
        EXPECT_DOUBLE_EQ(e.NUMFLOAT(1, 9.0), c.asFloat);
        EXPECT_EQ(e.NUMINT(1, 9), c.asInt);
        EXPECT_EQ(e.NUMINT1(1), c.asInt1);
        EXPECT_EQ(e.NUMDWORD(1, 9), c.asDword);
        // Piece 2 is missing: every reader gives its default.
        EXPECT_DOUBLE_EQ(e.NUMFLOAT(2, 9.5), 9.5);
        EXPECT_EQ(e.NUMINT(2, -4), -4);
        EXPECT_EQ(e.NUMINT1(2), 1);
        EXPECT_EQ(e.NUMDWORD(2, 15066597), 15066597u);
        EXPECT_EQ(e.CADENA(2, "N"), "N");
        EXPECT_EQ(e.SIMBOLO(2).name, "");
        EXPECT_FALSE(e.LOGICO(2));
    }
}

TEST(Readers, AMillionDigitsReadAsZeroNotInfinity) {
    CLFMLINEA e;
    // The value is beyond the range of a double. Both readers give 0, which is neither the default
    // 5 nor, for NUMINT, the 2147483647 that 4294967295 gives.
    e.PONDATO({std::string(1'000'000, '9')});
    EXPECT_EQ(e.NUMFLOAT(1, 5), 0.0);
    EXPECT_EQ(e.NUMINT(1, 5), 0);
}

TEST(Readers, LogicoIsTrueOnlyForExactlyS) {
    CLFMLINEA e;
    e.PONDATO({"S", "SI", "s", ""});
    EXPECT_TRUE(e.LOGICO(1));
    EXPECT_FALSE(e.LOGICO(2));
    EXPECT_FALSE(e.LOGICO(3));
    EXPECT_FALSE(e.LOGICO(4));
    // The empty last piece is counted too, so a present empty piece and a missing one stay
    // distinct.
    EXPECT_EQ(e.NTROZOS, 4u);
}

TEST(DetailColumn, OnePieceTakesEveryMissingValueAndWritesAllThirteenFields) {
    CLFMAPUNTE c;
    c.LEEAPUNTE(pieces("IMPORTE"), kFields);
    EXPECT_EQ(c.SCAMPO.name, "IMPORTE");
    EXPECT_EQ(c.NALINEACION, 1);
    EXPECT_EQ(c.NNEGRITA, 1);
    EXPECT_EQ(c.NCURSIVA, 1);
    EXPECT_EQ(c.CCAMBIOREGISTRO, "N");
    EXPECT_EQ(c.NFILASOCUPADAS, 1);
    EXPECT_EQ(c.CMODIFICADOR, "A");
    EXPECT_EQ(c.ESCRIBE(), dots("IMPORTE|1|0|0|0|1|1|0|N|1|0|0|A"));
}

TEST(DetailColumn, AnEmptyLastPieceIsReadFromTheEmptyText) {
    CLFMAPUNTE c;
    // The closing separator makes a thirteenth, empty piece. Because it is present, CMODIFICADOR
    // becomes "" and not the "A" of a missing piece, and the line is written back with its
    // separator.
    c.LEEAPUNTE(pieces(dots("IMPORTE|2|3.5|8|4|2|3|0.5|S|2|255|-1|")), kFields);
    EXPECT_EQ(c.CMODIFICADOR, "");
    EXPECT_DOUBLE_EQ(c.DCOLUMNA, 3.5);
    EXPECT_DOUBLE_EQ(c.DMASFILAS, 0.5);
    EXPECT_EQ(c.NORDEN, -1);
    EXPECT_EQ(c.ESCRIBE(), dots("IMPORTE|2|3.5|8|4|2|3|0.5|S|2|255|-1|"));
}

TEST(DetailColumn, FieldOneIsAPositionOrAName) {
    struct Case {
        const char* stored;
        const char* field;
    };
    // "9" lies past the five fields and falls to the first, while "0" is kept as a name. Names
    // match in either case and take the list's spelling; an unknown name stays as stored.
    const Case cases[] = {
        {"3", "IMPORTE"}, {"9", "FECHA"}, {"0", "0"}, {"importe", "IMPORTE"}, {"NOESTA", "NOESTA"}};
    for (const Case& k : cases) {
        CLFMAPUNTE c;
        c.LEEAPUNTE({k.stored}, kFields);
        EXPECT_EQ(c.SCAMPO.name, k.field) << k.stored;
    }
}

TEST(DetailColumn, ReadWithoutAFieldListKeepsItsStoredFieldForTheNextSave) {
    // The field is not resolved (no list to resolve it against), but saving the sheet must
    // not lose it.
    CLFMAPUNTE c;
    c.LEEAPUNTE(pieces(dots("IMPORTE|2")), {});
    EXPECT_EQ(c.SCAMPO.name, "");
    // The eight characters are the seven of IMPORTE plus one separator, so the count relies on
    // kDot being a single byte.
    EXPECT_EQ(c.ESCRIBE().substr(0, 8), dots("IMPORTE|"));
    // A field the user then chooses is the one written.
    c.SCAMPO = {"TOTAL"};
    EXPECT_EQ(c.ESCRIBE().substr(0, 6), dots("TOTAL|"));
}

TEST(TextsAndVariables, MissingRowsOccupiedIsZeroUnlikeADetailColumn) {
    CLFMTEXTO t;
    // Both lines end before the piece for the rows occupied, so each type shows its own value for
    // a missing one.
    t.LEE(pieces(dots("Total|40|3|10|2|5|1|1")));
    EXPECT_EQ(t.NFILASOCUPADAS, 0);
    CLFMAPUNTE c;
    c.LEEAPUNTE(pieces(dots("IMPORTE|1|0|0|0|1|1|0|N")), kFields);
    EXPECT_EQ(c.NFILASOCUPADAS, 1);
}

TEST(TextsAndVariables, TrailingBlanksGoLeadingOnesStayExtraPiecesAreDropped) {
    CLFMTEXTO t;
    t.LEE(pieces(dots("  Suma   |1|2|3|4|5|6|7|8|9|10|B|extra|more")));
    // The text keeps its trailing blanks in memory; they go only when ESCRIBE writes the line, so
    // reading the saved line again gives a shorter CTEXTO.
    EXPECT_EQ(t.CTEXTO, "  Suma   ");
    EXPECT_EQ(t.ESCRIBE(), dots("  Suma|1|2|3|4|5|6|7|8|9|10|B"));
    CLFMVARIABLE v;
    v.LEE(pieces(dots("_XNHoja |1")));
    EXPECT_EQ(v.ESCRIBE(), dots("_XNHoja|1|0|0|1|0|1|1|0|0|0|A"));
}

TEST(Colours, TheLargestColourRoundTrips) {
    CLFMLINEA l;
    l.LEE(pieces(dots("1|1|2|3|4|5|2|4294967295|0")));
    // This is the top of the unsigned 32-bit range. A signed read would stop at 2147483647 and the
    // colour would change on the next save.
    EXPECT_EQ(l.NCOLOR, 4294967295u);
    EXPECT_EQ(l.ESCRIBE(), dots("1|1|2|3|4|5|2|4294967295|0"));
}

TEST(NewElements, TakeTheirConstructorsValues) {
    CLFMAPUNTE c;
    EXPECT_EQ(c.NALINEACION, 0);
    EXPECT_EQ(c.NFILASOCUPADAS, 1);
    EXPECT_EQ(c.CMODIFICADOR, "A");
    // A new column differs from one read from a short line: alignment, bold and italic are 0 here
    // but 1 after LEEAPUNTE with one piece, and the record change mark is empty instead of "N".
    EXPECT_EQ(c.ESCRIBE(), dots("|0|0|0|0|0|0|0||1|0|0|A"));
    CLFMPREFORMATO p;
    EXPECT_EQ(p.ESCRIBE(), dots("1|1|3|0|1|1|1|0|1|1|1|0|1|1|1|0|1|1|1|0|0"));
    CLFMGRAFICO g;
    EXPECT_EQ(g.ESCRIBE(), dots("|0|0|0|0|0"));
}

TEST(PreFormat, AMissingFrameColourIsTheLightGrey) {
    CLFMPREFORMATO p;
    // The only piece fills NRECUADRO; the rest are missing. The grey comes from reading: a newly
    // built element, as the test above shows, writes no such number.
    p.LEE(pieces("2"));
    EXPECT_EQ(p.NRECUADRO, 2);
    EXPECT_EQ(p.NFONTCAB, 0);
    EXPECT_EQ(p.NCOLORREC, 15066597);
}

}  // namespace
}  // namespace formats
