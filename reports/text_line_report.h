#pragma once
// JREPFORM: a table of ready-made text lines printed as a list report. Each line follows one
// of several forms (fixed-column layouts); each form becomes one level of columns.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/jserver.h"
#include "reports/report_engine.h"

namespace reports {

// A list report over ready-made text lines, each line split into columns by its form.
class JREPFORM : public ReportCaller {
  public:
    // One entry of the key list: where a field lies in the lines of its form.
    struct Key {
        rt::Symbol key;
        int32_t form = 0;
        std::string name;
        int64_t first = 0;  // first character, 1-based
        int64_t length = 0;
    };

    JREPFORM() = default;
    // aForms: one array of field descriptors per form, each {length, name, alignment letter,
    // key symbol, description, header, width in mm}; fewer than four elements: a margin field.
    JREPFORM& INIT(QWidget* oOwner, std::string cGeneralTitle, std::string cJobTitle,
                   std::string cFile, rt::Value aForms);
    // Opens the table, builds the columns for form nForm and opens the report dialog.
    void IMPRIMIR(uint32_t nJob, int32_t nForm);
    std::vector<CLCOLREPORT> FR_COLUMNAS(int32_t nForm = 1);
    rt::Value IMPNUEVOREGISTRO(bool lFirst);
    rt::Value IMPFUNCION(const rt::Symbol& symKey) const;
    int32_t TIPOPREFORMATO() const override { return NTIPOPREFORMATO; }

    // The request IMPRIMIR hands to the entry (the table must be open).
    ReportRequest request(uint32_t nJob, int32_t nForm);

    int32_t NTIPOPREFORMATO = 2;
    std::vector<Key> AKEYS;
    std::unique_ptr<data::JSERVER> OTABLA;

  private:
    QWidget* owner_ = nullptr;
    std::string generalTitle_;
    std::string jobTitle_;
    std::string file_;
    rt::Value forms_;
    std::string text_;
    int32_t form_ = 0;
    int32_t line_ = 0;
};

}  // namespace reports
