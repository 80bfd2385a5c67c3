#include "formats/elements.h"
#include "platform/runtime/strings.h"
#include "reports/report_engine.h"

namespace reports {

namespace {

// The automatic sheet's lines, "|" standing for the middle dot.
constexpr const char* kHead =
    "VARIABLE=TITGENERAL|2.00|11.00|42.00|3|7|1|1|1|0|0\n"
    "FILAS=64\nCOLUMNAS=64\nFUENTE=3\nNEGRITA=3\nCURSIVA=3\n"
    "MARGEN_SUPERIOR=0.0\nMARGEN_IZQUIERDO=0.0\n";
// Frame style, gap, position and margin by type 1 to 4; the styles of every row kind follow.
constexpr const char* kPreformat[] = {"2|0.30|3|0.00", "3|0.30|2|3.00", "1|0.30|3|0.00",
                                      "5|0.30|2|3.00"};
constexpr const char* kRowStyles = "|1|2|1|0|1|1|1|0|1|1|1|0|1|1|1|0\n";

// The job title, date and page numbering and the detail area: a tall page fits 52 rows, a low
// one 33 wider-spaced rows.
std::string body(bool tall) {
    const std::string titleRow = tall ? "4.62" : "5.85";
    const std::string smallRow = tall ? "2.96" : "3.43";
    return "VARIABLE=TITTRABAJO|" + titleRow + "|11.00|42.00|3|9|2|1|2|0|0\n" + "VARIABLE=FECHA|" +
           smallRow + "|0.50|15.00|2|1|1|1|1|0|0\n" + "VARIABLE=_XNDETHojas|" + smallRow +
           "|48.50|15.00|1|1|1|1|1|0|0\n" +
           (tall ? "APFILA=9.00\nAPSALTO=1.00\nAPNUMERO=52"
                 : "APFILA=11.50\nAPSALTO=1.50\nAPNUMERO=33");
}

}  // namespace

std::string PREFORMATOAUTO(int32_t nAltoDm, int32_t nType) {
    std::string text = kHead;
    if (nType >= 1 && nType <= 4)
        text += std::string("PREFORMATO=") + kPreformat[nType - 1] + kRowStyles;
    text += body(nAltoDm > 2800);
    return rt::strTran(rt::strTran(text, "|", formats::kDot), "\n", "\r\n");
}

std::string PREFORMATOAUTO(const JPRINT* oJPrint, int32_t nType) {
    return PREFORMATOAUTO(tamanoPagina(oJPrint)[1], nType);
}

}  // namespace reports
