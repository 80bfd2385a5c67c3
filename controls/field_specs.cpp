/*
 * Builds field formats by passing a name, type, length and decimals to FIELDSPEC and then setting
 * a picture where one is wanted. The fixed formats come from one macro fed with constants. The
 * others work out their size from GPARAMETROS, GDIGITOSCUENTA or an argument while the base is
 * being constructed, so those globals must be set beforehand. Nothing here recomputes an object
 * built earlier when they change.
 */
#include "controls/field_specs.h"

#include <stdexcept>
#include <string>

#include "common/arrays.h"
#include "startup/parametros.h"

namespace controls {

namespace {

// n must not be negative: the cast to size_t would turn -1 into an enormous length.
std::string times(char c, int n) {
    return std::string(static_cast<size_t>(n), c);
}

// Decimals of the open company's amounts; 0 while no company is open.
int companyDecimals() {
    return startup::GPARAMETROS ? startup::GPARAMETROS->DECIMALES : 0;
}

// An amount of d decimals needs one more place for the point; without decimals two.
int amountLength(int d) {
    // With 2 decimals this gives 3 + 12 = 15, with none 2 + 12 = 14.
    return (d > 0 ? d + 1 : 2) + 12;
}

}  // namespace

// #NAME turns the class name into the label, so renaming a class also renames its specification.
#define CONTROLS_SPEC(NAME, TYPE, LEN, DEC, PIC)      \
    NAME::NAME() : FIELDSPEC(#NAME, TYPE, LEN, DEC) { \
        PICTURE(PIC);                                 \
    }

CONTROLS_SPEC(C1M, "C", 1, 0, "!")
CONTROLS_SPEC(C3M, "C", 3, 0, "!!!")
CONTROLS_SPEC(C4M, "C", 4, 0, "!!!!")
CONTROLS_SPEC(C5N, "C", 5, 0, "99999")
CONTROLS_SPEC(C15M, "C", 15, 0, times('!', 15))
CONTROLS_SPEC(C20, "C", 20, 0, times('X', 20))
CONTROLS_SPEC(FSTRAD, "C", 64, 0, times('X', 64))
CONTROLS_SPEC(C20M, "C", 20, 0, times('!', 20))
CONTROLS_SPEC(C20N, "C", 20, 0, times('9', 20))
CONTROLS_SPEC(C30, "C", 30, 0, times('X', 30))
CONTROLS_SPEC(C30M, "C", 30, 0, times('!', 30))
CONTROLS_SPEC(C40, "C", 40, 0, times('X', 40))
CONTROLS_SPEC(C40M, "C", 40, 0, times('!', 40))
CONTROLS_SPEC(C64, "C", 64, 0, times('X', 64))
CONTROLS_SPEC(C64M, "C", 64, 0, times('!', 64))
CONTROLS_SPEC(C128, "C", 128, 0, times('X', 128))
CONTROLS_SPEC(C128M, "C", 128, 0, times('!', 128))
CONTROLS_SPEC(FE2N, "N", 2, 0, "@Z 99")
CONTROLS_SPEC(FE2N0, "N", 2, 0, "99")
CONTROLS_SPEC(FE3N, "N", 3, 0, "@Z 999")
CONTROLS_SPEC(FE4N, "N", 4, 0, "9999")
CONTROLS_SPEC(FE8N, "N", 8, 0, "99999999")
CONTROLS_SPEC(FE13N, "C", 13, 0, "9999999999999")
CONTROLS_SPEC(FE5_2, "N", 6, 2, "99.99")
CONTROLS_SPEC(FE6_2, "N", 7, 2, "9999.99")
CONTROLS_SPEC(FE10_2, "N", 10, 2, "9999999.99")

CPASS::CPASS() : FIELDSPEC("C20", "C", 20, 0) {}

#undef CONTROLS_SPEC

FSCLAVE::FSCLAVE() : FIELDSPEC("FSCLAVE", "C", 7, 0) {}

FEIMPORTES::FEIMPORTES()
    : FIELDSPEC("FEIMPORTES", "N", amountLength(companyDecimals()), companyDecimals()) {
    // The decimals are read back from the base: 2 give "99,999,999,999.99", and 0 leaves out the
    // point as well.
    std::string picture = "99,999,999,999";
    if (DECIMALS() > 0) picture += "." + times('9', DECIMALS());
    PICTURE(picture);
}

FSCUENTA::FSCUENTA() : FIELDSPEC("FSCUENTA", "C", GDIGITOSCUENTA, 0) {
    PICTURE(times('9', LENGTH()));
}

FSCUENTAX::FSCUENTAX() : FIELDSPEC("FSCUENTAX", "C", GDIGITOSCUENTA, 0) {
    PICTURE(times('X', LENGTH()));
}

namespace {
// Runs inside the base initialiser, so a negative length throws before the base is constructed.
int checkedLength(std::optional<int> nLen) {
    if (nLen && *nLen < 0)
        throw std::invalid_argument("FECADENAVAR: negative length " + std::to_string(*nLen));
    return nLen && *nLen > 0 ? *nLen : 128;
}
}  // namespace

FECADENAVAR::FECADENAVAR(std::optional<int> nLen)
    : FIELDSPEC("FECADENAVAR", "C", checkedLength(nLen), 0) {
    PICTURE(times('X', LENGTH()));
}

// An explicit 0 is kept rather than replaced by the company's decimals, and gives length 14.
FEIMPORTESVAR::FEIMPORTESVAR(std::optional<int> nDec)
    : FIELDSPEC("FEIMPORTESVAR", "N", amountLength(nDec.value_or(companyDecimals())),
                nDec.value_or(companyDecimals())) {}

}  // namespace controls
