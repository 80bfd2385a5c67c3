#pragma once
// The suite's ready-made field specifications: each class is named after itself and fills the
// base with its type, length, decimals and picture. Twenty-six are fixed; FECADENAVAR,
// FEIMPORTES, FEIMPORTESVAR, FSCUENTA and FSCUENTAX read their size from an argument or from the
// open company when they are created.
#include <optional>

#include "platform/gui/field_spec.h"

namespace controls {

// Each fixed field format below is a class of that name whose constructor sets its
// type, length, decimals and picture.
#define CONTROLS_FIXED_SPEC(NAME)        \
    class NAME : public gui::FIELDSPEC { \
      public:                            \
        NAME();                          \
    };

CONTROLS_FIXED_SPEC(C1M)
CONTROLS_FIXED_SPEC(C3M)
CONTROLS_FIXED_SPEC(C4M)
CONTROLS_FIXED_SPEC(C5N)
CONTROLS_FIXED_SPEC(C15M)
CONTROLS_FIXED_SPEC(C20)
CONTROLS_FIXED_SPEC(C20M)
CONTROLS_FIXED_SPEC(C20N)
CONTROLS_FIXED_SPEC(C30)
CONTROLS_FIXED_SPEC(C30M)
CONTROLS_FIXED_SPEC(C40)
CONTROLS_FIXED_SPEC(C40M)
CONTROLS_FIXED_SPEC(C64)
CONTROLS_FIXED_SPEC(C64M)
CONTROLS_FIXED_SPEC(C128)
CONTROLS_FIXED_SPEC(C128M)
CONTROLS_FIXED_SPEC(FE2N)
CONTROLS_FIXED_SPEC(FE2N0)
CONTROLS_FIXED_SPEC(FE3N)
CONTROLS_FIXED_SPEC(FE4N)
CONTROLS_FIXED_SPEC(FE8N)
CONTROLS_FIXED_SPEC(FE13N)
CONTROLS_FIXED_SPEC(FE5_2)
CONTROLS_FIXED_SPEC(FE6_2)
CONTROLS_FIXED_SPEC(FE10_2)
CONTROLS_FIXED_SPEC(FSCLAVE)
// A caption of the column caption editor: 64 characters of any kind.
CONTROLS_FIXED_SPEC(FSTRAD)
// Amounts with the open company's decimals.
CONTROLS_FIXED_SPEC(FEIMPORTES)
// Subaccount codes of the company's length: digits only, or any character.
CONTROLS_FIXED_SPEC(FSCUENTA)
CONTROLS_FIXED_SPEC(FSCUENTAX)

#undef CONTROLS_FIXED_SPEC

// A user's password: 20 characters without a picture, labelled as "C20".
class CPASS : public gui::FIELDSPEC {
  public:
    CPASS();
};

// Text of nLen characters; nothing or 0 gives 128. REQUIRES nLen >= 0: a negative length
// throws std::invalid_argument.
class FECADENAVAR : public gui::FIELDSPEC {
  public:
    explicit FECADENAVAR(std::optional<int> nLen = std::nullopt);
};

// An amount of nDec decimals (the company's when not given), without a picture.
class FEIMPORTESVAR : public gui::FIELDSPEC {
  public:
    explicit FEIMPORTESVAR(std::optional<int> nDec = std::nullopt);
};

}  // namespace controls
