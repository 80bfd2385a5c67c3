/*
 * Builds a report column, reads and writes its layout line, and answers how it aligns, how many
 * decimals it shows and whether it can be summed. LEE and ESCRIBE are two halves of one format, so
 * a field added to one needs the same place in the other.
 */
#include "reports/report_column.h"

#include <algorithm>

#include "common/numbers.h"
#include "platform/runtime/strings.h"
#include "startup/parametros.h"

namespace reports {

int companyDecimals() {
    return startup::GPARAMETROS ? startup::GPARAMETROS->DECIMALES : 2;
}

// For width 14 and 2 decimals: 3 characters for the point and decimals leave 11 digits, which take
// 3 marks, 17 in all.
int amountTextWidth(int width, int decimals) {
    const int decimalPart = decimals > 0 ? decimals + 1 : 0;
    // The field holds this many digits before the point, or one fewer and the sign.
    const int digits = std::max(1, width - decimalPart);
    return digits + (digits - 1) / 3 + decimalPart;
}

void CLCOLREPORT::LEE(const std::vector<std::string>& aFields) {
    PONDATO(aFields);
    SCLAVE = SIMBOLO(1);
    CCABECERA = CADENA(2, "N");
    SISUMAR = LOGICO(3);
    DANCHO = NUMFLOAT(4, 0.0);
    NALINEACION = NUMINT1(5);
    NCOLOR = NUMDWORD(6, 0);
    NNEGRITA = NUMINT1(7);
    NCURSIVA = NUMINT1(8);
}

std::string CLCOLREPORT::ESCRIBE() const {
    // A middle dot inside the header would split the line into one field too many when it is read
    // back, so it becomes a hyphen.
    const std::string header = rt::strTran(CCABECERA, formats::kDot, "-");
    const std::string dot(formats::kDot);
    return SCLAVE.name + dot + header + dot + (SISUMAR ? "S" : "N") + dot + NTRIMINTERNO(DANCHO) +
           dot + std::to_string(NALINEACION) + dot + std::to_string(NCOLOR) + dot +
           std::to_string(NNEGRITA) + dot + std::to_string(NCURSIVA);
}

CLCOLREPORT CLCOLREPORT::of(bool field, std::string key, std::string type, std::string caption,
                            double mm) {
    CLCOLREPORT c;
    c.SICAMPO = field;
    c.SCLAVE = rt::Symbol{std::move(key)};
    c.CTIPO = std::move(type);
    c.CDESCRIPCION = caption;
    c.CCABECERA = std::move(caption);
    c.DANCHO = mm;
    c.NALINEACION = c.CTIPO == "N" ? 1 : 2;
    return c;
}

std::string CLCOLREPORT::CADALINEACION() const {
    switch (NALINEACION) {
        case 1:
            return "D";
        case 3:
            return "C";
        default:
            return "I";
    }
}

int CLCOLREPORT::MIRADECIMALES() const {
    return NDECIMALES == -1 ? companyDecimals() : NDECIMALES;
}

bool CLCOLREPORT::ESSUMABLE() {
    // SISUMABLE decides when it is set: 1 allows the sum, another value forbids it. At 0 the type
    // decides, and only "N" can be summed.
    const bool summable = SISUMABLE != 0 ? SISUMABLE == 1 : CTIPO == "N";
    if (!summable) SISUMAR = false;
    return summable;
}

}  // namespace reports
