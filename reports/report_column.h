#pragma once
// One column a caller offers to a list report: where its value comes from, how it prints and
// whether it is summed; its layout line (eight fields joined by the middle dot) is what saved
// layouts store.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/elements.h"
#include "platform/runtime/value.h"
#include "reports/decimal_sum.h"

namespace reports {

// The company's number of decimals (2 before the company parameters are read).
int companyDecimals();

// The millimetres a printed character takes in a report column, on the average.
inline constexpr double kMmPerCharacter = 1.75;

// The characters the widest amount of a numeric field `width` wide with `decimals` takes
// written with thousands marks: its sign, digits, marks and decimals.
int amountTextWidth(int width, int decimals);

// One column of a list report: where its value comes from, how it prints and if it is summed.
class CLCOLREPORT : public formats::CLFM {
  public:
    CLCOLREPORT() = default;
    // A column of `key`, a field of the table when `field` (else a value the caller hands with
    // each row), of type `type` ("C", "N", "F", "L", "S"), described and headed by `caption`,
    // `mm` wide; numbers align right, the rest left.
    static CLCOLREPORT of(bool field, std::string key, std::string type, std::string caption,
                          double mm);

    // Applies a layout line split at its middle dots; the fields it does not hold keep theirs.
    void LEE(const std::vector<std::string>& aFields) override;
    std::string ESCRIBE() const override;

    // "D" right, "I" left, "C" centre; anything else "I".
    std::string CADALINEACION() const;
    // NDECIMALES, or the company's decimals for -1.
    int MIRADECIMALES() const;
    // Whether the column can be summed; reading false also clears SISUMAR.
    bool ESSUMABLE();

    bool SICAMPO = false;
    std::string CDESCRIPCION;
    std::string CCABECERA;
    rt::Symbol SCLAVE;
    std::string CTIPO;
    int32_t NDECIMALES = 0;
    bool SIPUNTOS = false;
    int32_t SISUMABLE = 0;
    int32_t NNIVEL = 1;
    bool SISUMAR = false;
    double DANCHO = 0.0;
    uint32_t NANCHODBF = 0;
    uint32_t NCOLOR = 0;
    int32_t NNEGRITA = 1;
    int32_t NCURSIVA = 1;
    bool SIPORDEFECTO = false;
    int32_t NALINEACION = 1;
    uint32_t NSUMAR = 0;
    // The running sum, kept exact; the data table stores its value().
    DecimalSum runningSum;
};

}  // namespace reports
