#pragma once
// Amounts of money written in words, in Spanish and in Catalan, as cheques, receipts and
// documents print them. The currency names come from GMONEDA0 and GMONEDA2.
#include <array>
#include <string>

// The procedure both languages share, driven by the words of one language. A speller keeps
// nothing between amounts but the gender ending of the last currency looked at.
class AmountSpeller {
  public:
    // The whole text: the amount in the second currency with cents (lEuro) or in the first,
    // whole units only. "" for zero, negative amounts and amounts of 1000 million or more.
    std::string CVALOR(double nValue, bool lEuro);
    // The words of one block of 1 to 999, each followed by a blank.
    std::string CBLOQUE(int n) const;
    // Hundreds word of a whole block of 100 to 999.
    std::string CCENTENAS(int n) const;
    // Word of 10 to 99.
    std::string CDECENAS(int n) const;
    // Word of 1 to 9 ("" otherwise); `accented` asks for the form used inside a compound.
    std::string CUNIDADES(int n, bool accented = false) const;
    // Sets the gender ending ("os" or "as") from the currency's name.
    void MIRAGENERO(bool lEuro);

    struct Words {
        std::array<const char*, 10> units;          // by n, 0 empty
        std::array<const char*, 10> accentedUnits;  // inside the words of 21 to 29
        std::array<const char*, 11> tenToTwenty;
        const char* twenties;                  // joined directly to the accented unit of 21 to 29
        std::array<const char*, 10> tens;      // by n div 10, from 3
        const char* tensJoin;                  // between the tens and a unit from 31 on
        const char* hundred;                   // exactly 100
        const char* hundredAnd;                // 101 to 199
        std::array<const char*, 10> hundreds;  // by n div 100, from 2
        bool hundredsTakeGender;               // followed by the gender ending
        const char* oneMillion;                // exactly one million
        const char* millions;                  // after a block of millions
        const char* oneThousand;
        const char* thousands;
        const char* beforeCents;
        const char* cents;  // nullptr: the translation of "CENTIMO" in section "VARIOS"
    };

  protected:
    explicit AmountSpeller(const Words& words) : words_(words) {}

  private:
    const Words& words_;
    std::string gender_ = "os";
};

// Spanish: "Doscientas mil pesetas", "Mil euros con cincuenta céntimos".
class CARDINAL : public AmountSpeller {
  public:
    CARDINAL();
};

// Catalan: "Mil dos-cents cinquanta euros amb setanta-cinc cèntims". Words take no gender.
class CARDINALCATALA : public AmountSpeller {
  public:
    CARDINALCATALA();
};

// nValue in Spanish words; lEuro: second currency with cents, else first currency.
std::string NUMEROENLETRAS(double nValue, bool lEuro);
// nValue in Catalan words.
std::string NUMEROENLETRASCATALAN(double nValue, bool lEuro);
