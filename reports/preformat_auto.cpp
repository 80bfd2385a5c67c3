#include "reports/report_engine.h"

namespace reports {

namespace {

// Lines of the automatic sheet text; the middle dot is byte 0xB7.
const char* const kHead[] = {
    "VARIABLE=TITGENERAL\xB7"
    "2.00\xB7"
    "11.00\xB7"
    "42.00\xB7"
    "3\xB7"
    "7\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "0",
    "FILAS=64",
    "COLUMNAS=64",
    "FUENTE=3",
    "NEGRITA=3",
    "CURSIVA=3",
    "MARGEN_SUPERIOR=0.0",
    "MARGEN_IZQUIERDO=0.0",
};
const char* const kPreformat[] = {
    "PREFORMATO=2\xB7"
    "0.30\xB7"
    "3\xB7"
    "0.00\xB7"
    "1\xB7"
    "2\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0",
    "PREFORMATO=3\xB7"
    "0.30\xB7"
    "2\xB7"
    "3.00\xB7"
    "1\xB7"
    "2\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0",
    "PREFORMATO=1\xB7"
    "0.30\xB7"
    "3\xB7"
    "0.00\xB7"
    "1\xB7"
    "2\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0",
    "PREFORMATO=5\xB7"
    "0.30\xB7"
    "2\xB7"
    "3.00\xB7"
    "1\xB7"
    "2\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0",
};
const char* const kTallBody[] = {
    "VARIABLE=TITTRABAJO\xB7"
    "4.62\xB7"
    "11.00\xB7"
    "42.00\xB7"
    "3\xB7"
    "9\xB7"
    "2\xB7"
    "1\xB7"
    "2\xB7"
    "0\xB7"
    "0",
    "VARIABLE=FECHA\xB7"
    "2.96\xB7"
    "0.50\xB7"
    "15.00\xB7"
    "2\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "0",
    "VARIABLE=_XNDETHojas\xB7"
    "2.96\xB7"
    "48.50\xB7"
    "15.00\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "0",
    "APFILA=9.00",
    "APSALTO=1.00",
    "APNUMERO=52",
};
const char* const kShortBody[] = {
    "VARIABLE=TITTRABAJO\xB7"
    "5.85\xB7"
    "11.00\xB7"
    "42.00\xB7"
    "3\xB7"
    "9\xB7"
    "2\xB7"
    "1\xB7"
    "2\xB7"
    "0\xB7"
    "0",
    "VARIABLE=FECHA\xB7"
    "3.43\xB7"
    "0.50\xB7"
    "15.00\xB7"
    "2\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "0",
    "VARIABLE=_XNDETHojas\xB7"
    "3.43\xB7"
    "48.50\xB7"
    "15.00\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "1\xB7"
    "0\xB7"
    "0",
    "APFILA=11.50",
    "APSALTO=1.50",
    "APNUMERO=33",
};

}  // namespace

std::string PREFORMATOAUTO(int32_t nAltoDm, int32_t nType) {
    std::vector<std::string> lines(std::begin(kHead), std::end(kHead));
    if (nType >= 1 && nType <= 4) lines.emplace_back(kPreformat[nType - 1]);
    if (nAltoDm > 2800)
        lines.insert(lines.end(), std::begin(kTallBody), std::end(kTallBody));
    else
        lines.insert(lines.end(), std::begin(kShortBody), std::end(kShortBody));
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::string PREFORMATOAUTO(const JPRINT* oJPrint, int32_t nType) {
    return PREFORMATOAUTO(tamanoPagina(oJPrint)[1], nType);
}

}  // namespace reports
