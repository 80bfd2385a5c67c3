/*
 * Spells an amount of money in words by cutting it into blocks of up to three digits. CVALOR
 * splits the number into millions, thousands, units and cents, has CBLOQUE spell each block from
 * its hundreds, tens and units, adds the currency name and lets tidy clean up the blanks. The
 * language comes from a table of words given at construction; the gender ending is set by
 * MIRAGENERO and must be in place before CBLOQUE runs.
 */
#include "common/words.h"

#include <array>
#include <cmath>

#include "common/arrays.h"
#include "common/numbers.h"
#include "common/texts.h"
#include "platform/runtime/strings.h"

namespace {

// Amounts from here on would need a block of more than three digits of millions.
constexpr double kFirstUnwritable = 1000000000.0;

// Every run of blanks becomes one, the trailing one goes, and only the first letter is a
// capital.
std::string tidy(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return PRIMERAMAYUSCULA(rt::rTrim(out));
}

}  // namespace

// Drops one final "s" and looks at the letter before it: "pesetas" gives "as", "euros" gives "os".
// An empty name falls back to "os".
void AmountSpeller::MIRAGENERO(bool lEuro) {
    std::string name = lEuro ? GMONEDA2 : GMONEDA0;
    if (!name.empty() && name.back() == 's') name.pop_back();
    gender_ = !name.empty() && name.back() == 'a' ? "as" : "os";
}

std::string AmountSpeller::CVALOR(double nValue, bool lEuro) {
    MIRAGENERO(lEuro);
    // With cents, the amount is first taken to the cent, so that 1,995 reads "Dos euros" as
    // it prints 2,00, never with a hundred cents.
    const double value = lEuro ? rt::round(nValue, 2) : nValue;
    // Zero and negative amounts have no words; the test also refuses NaN and infinities.
    if (!(value > 0 && value < kFirstUnwritable)) return "";
    const double whole = std::trunc(value);
    const auto integer = static_cast<int64_t>(whole);
    // The rounding matters because binary fractions fall short: 1.15 - 1 times 100 is a little
    // under 15, and a plain cast would make it 14 cents.
    const auto cents = static_cast<int64_t>(rt::round((value - whole) * 100, 0));
    // 1234567 splits into 1 million, 234 thousands and 567 units. The limit tested above keeps the
    // millions block within three digits.
    const int64_t millions = integer / 1000000;
    const int64_t rest = integer - millions * 1000000;
    const int64_t thousands = rest / 1000;
    const int64_t units = rest - thousands * 1000;

    std::string text;
    if (millions > 0)
        text = millions == 1 ? words_.oneMillion
                             : CBLOQUE(static_cast<int>(millions)) + words_.millions;
    if (thousands > 0)
        text += thousands == 1 ? words_.oneThousand
                               : CBLOQUE(static_cast<int>(thousands)) + words_.thousands;
    if (units > 0) text += CBLOQUE(static_cast<int>(units));

    const std::string& currency = lEuro ? GMONEDA2 : GMONEDA0;
    // Without a currency name the plural rule below would eat the last letter of a number.
    if (!text.empty() && !rt::allTrim(currency).empty()) {
        // The currency is singular for exactly one unit and plural otherwise, whatever number
        // the stored name has.
        text = rt::rTrim(text + rt::lower(currency));
        // A final "s" is removed first and put back only for a plural, so "euros" and "euro" both
        // give "un euro" and "dos euros". 1001 is plural through its thousands, though its units
        // block is 1.
        if (rt::upperChar(text.back()) == 'S') text.pop_back();
        if (millions > 0 || thousands > 0 || units > 1) text += "s";
        text += " ";
    }
    // An amount below one unit has no text yet, so 0.50 gives the cents alone, without currency
    // name or joining word.
    if (lEuro && cents > 0) {
        if (!text.empty()) text += words_.beforeCents;
        text += CBLOQUE(static_cast<int>(cents)) + " " +
                (words_.cents ? words_.cents : common::texts::VARIOS("CENTIMO"));
        if (cents > 1) text += "s";
    }
    return tidy(text);
}

// Empty parts still add their blank, so 100 yields "cien" and two blanks; tidy removes the surplus
// at the end.
std::string AmountSpeller::CBLOQUE(int n) const {
    std::string block;
    if (n >= 100) block = CCENTENAS(n) + " ";
    if (n % 100 > 9)
        block += CDECENAS(n % 100) + " ";
    else
        block += CUNIDADES(n % 10) + " ";
    return block;
}

std::string AmountSpeller::CUNIDADES(int n, bool accented) const {
    if (n < 1 || n > 9) return "";
    return accented ? words_.accentedUnits[n] : words_.units[n];
}

std::string AmountSpeller::CDECENAS(int n) const {
    if (n < 10 || n > 99) return "";
    // 20 is still in the table, which starts at 10. From there 25 joins "veinti" and "cinco", 40
    // is the bare tens word, and 45 adds tensJoin and the unit.
    if (n <= 20) return words_.tenToTwenty[n - 10];
    if (n < 30) return words_.twenties + CUNIDADES(n % 10, true);
    std::string word = words_.tens[n / 10];
    if (n % 10 > 0) word += words_.tensJoin + CUNIDADES(n % 10);
    return word;
}

std::string AmountSpeller::CCENTENAS(int n) const {
    if (n < 100 || n > 999) return "";
    if (n == 100) return words_.hundred;
    if (n < 200) return words_.hundredAnd;
    // In Spanish the table holds stems: 200 is "doscient" plus "as" or "os". Catalan holds whole
    // words and adds nothing.
    return words_.hundreds[n / 100] + (words_.hundredsTakeGender ? gender_ : "");
}

namespace {

// The spellers keep a reference to their table, so it must outlive them; static storage sees to
// that. Accented letters are single-byte hex escapes, and a letter a to f or a digit right after
// one would be read as part of the escape.
const AmountSpeller::Words kSpanish = {
    .units = {"", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"},
    .accentedUnits = {"", "\xFAn", "d\xF3s", "tr\xE9s", "cuatro", "cinco", "s\xE9is", "siete",
                      "ocho", "nueve"},
    .tenToTwenty = {"diez", "once", "doce", "trece", "catorce", "quince", "diecis\xE9is",
                    "diecisiete", "dieciocho", "diecinueve", "veinte"},
    .twenties = "veinti",
    .tens = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta",
             "noventa"},
    .tensJoin = " y ",
    .hundred = "cien",
    .hundredAnd = "ciento",
    .hundreds = {"", "", "doscient", "trescient", "cuatrocient", "quinient", "seiscient",
                 "setecient", "ochocient", "novecient"},
    .hundredsTakeGender = true,
    .oneMillion = "Un mill\xF3n ",
    .millions = " millones ",
    .oneThousand = "mil ",
    .thousands = " mil ",
    .beforeCents = " con ",
    .cents = nullptr,
};

// Here the word for cents is fixed, so CVALOR does not ask for the translation. The table keeps it
// singular, as CVALOR adds the "s" itself.
const AmountSpeller::Words kCatalan = {
    .units = {"", "un", "dos", "tres", "quatre", "cinc", "sis", "set", "vuit", "nou"},
    .accentedUnits = {"", "un", "dos", "tres", "quatre", "cinc", "sis", "set", "vuit", "nou"},
    .tenToTwenty = {"deu", "onze", "dotze", "tretze", "catorze", "quinze", "setze", "disset",
                    "divuit", "dinou", "vint"},
    .twenties = "vint-i-",
    .tens = {"", "", "", "trenta", "quaranta", "cinquanta", "seixanta", "setanta", "vuitanta",
             "noranta"},
    .tensJoin = "-",
    .hundred = "cent",
    .hundredAnd = "cent",
    .hundreds = {"", "", "dos-cents", "tres-cents", "quatre-cents", "cinc-cents", "sis-cents",
                 "set-cents", "vuit-cents", "nou-cents"},
    .hundredsTakeGender = false,
    .oneMillion = "Un mili\xF3 ",
    .millions = " milions ",
    .oneThousand = "mil ",
    .thousands = " mil ",
    .beforeCents = " amb ",
    .cents = "c\xE8ntim",
};

}  // namespace

CARDINAL::CARDINAL() : AmountSpeller(kSpanish) {}

CARDINALCATALA::CARDINALCATALA() : AmountSpeller(kCatalan) {}

std::string NUMEROENLETRAS(double nValue, bool lEuro) {
    return CARDINAL().CVALOR(nValue, lEuro);
}

std::string NUMEROENLETRASCATALAN(double nValue, bool lEuro) {
    return CARDINALCATALA().CVALOR(nValue, lEuro);
}
