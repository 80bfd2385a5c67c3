/*
 * Prints a table of text lines by cutting each line into the fields of its form. IMPRIMIR opens
 * the table and hands over a request whose callbacks drive the rest: IMPNUEVOREGISTRO moves to a
 * record and keeps its text, form and line number, then IMPFUNCION answers single fields from
 * those. FR_COLUMNAS must have run before, because it also fills AKEYS, where IMPFUNCION looks up
 * the place of a field.
 */
#include "reports/text_line_report.h"

#include <cmath>

#include "platform/runtime/strings.h"

namespace reports {

JREPFORM& JREPFORM::INIT(QWidget* oOwner, std::string cGeneralTitle, std::string cJobTitle,
                         std::string cFile, rt::Value aForms) {
    owner_ = oOwner;
    generalTitle_ = std::move(cGeneralTitle);
    jobTitle_ = std::move(cJobTitle);
    file_ = std::move(cFile);
    forms_ = std::move(aForms);
    return *this;
}

// Builds the columns of all forms, one level per form, but only those of nForm keep a header;
// AKEYS is rebuilt along with them.
std::vector<CLCOLREPORT> JREPFORM::FR_COLUMNAS(int32_t nForm) {
    AKEYS.clear();
    std::vector<CLCOLREPORT> columns;
    for (size_t i = 1; forms_.isArray() && i <= forms_.len(); ++i) {
        const rt::Value& form = forms_[i];
        int64_t first = 1;
        for (size_t j = 1; form.isArray() && j <= form.len(); ++j) {
            const rt::Value& d = form[j];
            const size_t n = d.isArray() ? d.len() : 0;
            // Descriptors may be short; a missing element reads as an empty value.
            auto element = [&](size_t e) { return e <= n ? d[e] : rt::Value(); };
            CLCOLREPORT c;
            c.SICAMPO = false;
            c.NNIVEL = static_cast<int32_t>(i);
            c.SIPORDEFECTO = true;
            c.CTIPO = "C";
            if (n < 4) {
                c.SCLAVE = rt::Symbol{"MARGEN" + std::to_string(i)};
                c.CDESCRIPCION = "MARGEN INICIAL";
                c.CCABECERA = "";
            } else {
                c.SCLAVE = rt::Symbol{rt::upper(element(4).asString())};
                c.CDESCRIPCION = element(5).asString();
                if (static_cast<int32_t>(i) != nForm)
                    c.CCABECERA = "";
                else
                    c.CCABECERA =
                        n >= 6 && element(6).isString() ? element(6).asString() : c.CDESCRIPCION;
            }
            c.CDESCRIPCION = rt::upper(c.CDESCRIPCION);
            const std::string align = element(3).asString();
            // C is 3 (centre), D is 1 (right), and other letters or none give 2 (left).
            c.NALINEACION = align == "C" ? 3 : align == "D" ? 1 : 2;
            const int64_t length = element(1).asInt();
            c.NANCHODBF = static_cast<uint32_t>(std::max<int64_t>(0, length));
            // Without a width in the descriptor a character counts 1.6 mm: 12 characters give
            // 19.2.
            c.DANCHO = n >= 7 && element(7).isNumeric()
                           ? element(7).asNumber()
                           : std::round(static_cast<double>(length) * 1.6 * 10.0) / 10.0;
            AKEYS.push_back(
                {c.SCLAVE, static_cast<int32_t>(i), element(2).asString(), first, length});
            // Fields lie end to end: lengths 10 and 5 start at 1 and 11.
            first += length;
            columns.push_back(std::move(c));
        }
    }
    return columns;
}

// Answers 1 with a record loaded, and 0 at the end of the table or when it is not open.
rt::Value JREPFORM::IMPNUEVOREGISTRO(bool lFirst) {
    if (!OTABLA) return rt::Value(0);
    if (lFirst)
        OTABLA->GOTOP();
    else
        OTABLA->SKIP(1);
    if (OTABLA->EOF_()) return rt::Value(0);
    text_ = OTABLA->FIELDGET("TEXTO").asString();
    form_ = static_cast<int32_t>(OTABLA->FIELDGET("NUMFORM").asInt());
    line_ = static_cast<int32_t>(OTABLA->FIELDGET("LINEA").asInt());
    return rt::Value(1);
}

rt::Value JREPFORM::IMPFUNCION(const rt::Symbol& symKey) const {
    // LINEA 3 gives "LE002"; a line number of 0 or less gives no directive.
    if (symKey.name == "DCON")
        return rt::Value(line_ > 0 ? "LE" + rt::strZero(line_ - 1, 3) : std::string());
    for (const Key& k : AKEYS) {
        if (k.key != symKey) continue;
        // A column of another form stays empty, so a record fills only its own level.
        if (k.form != form_) return rt::Value("");
        return rt::Value(rt::subStr(text_, k.first, k.length));
    }
    return rt::Value("ERROR");
}

// The callbacks hold this object and oServer points to its table, so both must last as long as the
// request is in use.
ReportRequest JREPFORM::request(uint32_t nJob, int32_t nForm) {
    ReportRequest r;
    r.oOwner = owner_;
    r.oServer = OTABLA.get();
    r.symNextRecord = [this](bool lFirst) { return IMPNUEVOREGISTRO(lFirst); };
    r.symValue = [this](const rt::Symbol& key, ReportEngine&) { return IMPFUNCION(key); };
    r.cGeneralTitle = generalTitle_;
    r.cJobTitle = jobTitle_;
    r.nJob = nJob;
    r.aColumns = FR_COLUMNAS(nForm);
    r.lDconPerRecord = true;
    r.lNoLines = true;
    r.oCaller = this;
    r.nOrientation = 1;
    return r;
}

void JREPFORM::IMPRIMIR(uint32_t nJob, int32_t nForm) {
    OTABLA = std::make_unique<data::JSERVER>(file_);
    JFORMREPORT(request(nJob, nForm));
    // Closed only after JFORMREPORT returns, since the callbacks read from it until then.
    OTABLA->CLOSE();
    OTABLA.reset();
}

}  // namespace reports
