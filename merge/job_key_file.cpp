/*
 * Defines the fixed layout of the job key table, creates empty tables of that layout under
 * temporary names and reads the current record's fields by name. The creating constructor of
 * CLFUSIONFICHERO writes the table first and then opens it through REABRIR, the same step that
 * serves to open it again later.
 */
#include "merge/job_key_file.h"

#include "common/files.h"
#include "platform/dbf/work_area.h"
#include "platform/runtime/strings.h"

namespace merge {

const std::vector<dbf::FieldDef>& keyFileStructure() {
    static const std::vector<dbf::FieldDef> structure = {
        {"CLASE", 'C', 1, 0},   {"NOMBRE", 'C', 30, 0},   {"TIPO", 'C', 1, 0},
        {"NUMERO", 'N', 16, 4}, {"DECIMALES", 'N', 1, 0}, {"TEXTO", 'C', 128, 0},
    };
    return structure;
}

FFUSION::FFUSION(std::string_view cFile) : data::JSERVER(cFile) {}

std::string FFUSION::CLASE() const {
    return FIELDGET("CLASE").asString();
}
std::string FFUSION::NOMBRE() const {
    return FIELDGET("NOMBRE").asString();
}
std::string FFUSION::TIPO() const {
    return FIELDGET("TIPO").asString();
}
double FFUSION::NUMERO() const {
    return FIELDGET("NUMERO").asNumber();
}
int FFUSION::DECIMALES() const {
    return static_cast<int>(FIELDGET("DECIMALES").asNumber());
}
std::string FFUSION::TEXTO() const {
    return FIELDGET("TEXTO").asString();
}

CLFUSIONFICHERO::CLFUSIONFICHERO() : CNOMBRE(DBFTEMPORAL()) {
    dbf::WorkArea::create(data::tablePath(CNOMBRE), keyFileStructure());
    REABRIR();
}

void CLFUSIONFICHERO::REABRIR() {
    // The new FFUSION opens the table before the assignment destroys the one DB held, which is why
    // the old one must be closed beforehand.
    DB = std::make_unique<FFUSION>(CNOMBRE);
}

}  // namespace merge
