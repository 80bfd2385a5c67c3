// Accounting reports and their lines, print formats of documents and sheets, saved list-report
// layouts and the general parameters.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

// In dBase-style tables an M field is a memo: the 10 is the width of the reference kept in the
// record, not a limit on the text.
constexpr FieldDef kInformesFields[] = {
    {"NUMERO", 'N', 5, 0},     {"NOMBRE", 'C', 128, 0},  {"TITULO", 'C', 128, 0},
    {"PGC", 'C', 30, 0},       {"ANCHO_TXT", 'N', 3, 0}, {"SI_MULTI", 'L', 1, 0},
    {"CABECERA", 'C', 40, 0},  {"TIPOS", 'C', 4, 0},     {"CLAVE", 'C', 3, 0},
    {"COMPROBAR", 'M', 10, 0}, {"COLUMNAS", 'M', 10, 0}, {"PROGRAMA", 'M', 10, 0},
};
constexpr TagDef kInformesTags[] = {{"NUMERO", "NUMERO"}, {"NOMBRE", "NOMBRE"}};

// INFORME ties a line to its report and has the N 5 layout of NUMERO in kInformesFields; widen
// both together.
constexpr FieldDef kInfapunFields[] = {
    {"INFORME", 'N', 5, 0},   {"NUMERO", 'N', 5, 0},     {"PADRE", 'N', 5, 0},
    {"TEXTO", 'C', 125, 0},   {"TIPO", 'N', 1, 0},       {"MODO_IMP", 'N', 1, 0},
    {"LINEA_SEP", 'N', 1, 0}, {"LINEA_DEB", 'N', 1, 0},  {"LINEA_ENC", 'N', 1, 0},
    {"CONDICION", 'N', 1, 0}, {"MARGEN_TXT", 'N', 2, 0}, {"MARGEN_IMP", 'N', 2, 0},
    {"ALIN_TXT", 'N', 1, 0},  {"ALIN_IMP", 'N', 1, 0},   {"CLAVE", 'C', 14, 0},
    {"DECIMALES", 'N', 1, 0}, {"SUMAR", 'L', 1, 0},      {"NEGRITA", 'L', 1, 0},
    {"HABER", 'L', 1, 0},     {"PORC", 'C', 1, 0},       {"TIPOSAS", 'C', 4, 0},
    {"DATOS", 'M', 10, 0},
};
// The key stops at the report, so its lines are adjacent but tie with each other. Code that needs
// them by NUMERO, or below their PADRE, has to arrange them itself.
constexpr TagDef kInfapunTags[] = {{"INFORME", "INFORME"}};

// Unlike kFormhojaFields, this layout has no tags in kTables, so no index orders it by TIPO and
// NUMERO.
constexpr FieldDef kFormdocFields[] = {
    {"TIPO", 'C', 2, 0},     {"NUMERO", 'N', 3, 0}, {"TEXTO", 'C', 40, 0},
    {"ENBLANCO", 'L', 1, 0}, {"COPIAS", 'N', 3, 0}, {"DATOS", 'M', 10, 0},
};

constexpr FieldDef kFormhojaFields[] = {
    {"TIPO", 'C', 2, 0}, {"NUMERO", 'N', 3, 0}, {"TEXTO", 'C', 40, 0}, {"DATOS", 'M', 10, 0}};
// Both tags start with the two characters of TIPO, so one kind can be walked by number or by name.
// TIPO AB with number 7 gives "AB  7" in the first.
constexpr TagDef kFormhojaTags[] = {
    {"NUMERO", "TIPO+STR(NUMERO,3)"},
    {"TEXTO", "TIPO+TEXTO"},
};

constexpr FieldDef kRepFormFields[] = {
    {"TRABAJO", 'N', 3, 0},
    {"NOMBRE", 'C', 64, 0},
    {"PORDEFECTO", 'L', 1, 0},
    {"DATOS", 'M', 10, 0},
};

// The first four entries use FormatLocation and the last two Common. RepForm and Pargen set
// neither number nor titleKey, so code reading those must accept the defaults. Pargen takes its
// fields from table_groups.h, where Param shares them, so a change there alters both.
constexpr TableDef kTables[] = {
    // Writes to the report definitions never mark the table as changed.
    {.className = "FINFORMES",
     .baseClass = "JSERVER",
     .file = "Informes",
     .location = TableLocation::FormatLocation,
     .number = 19,
     .titleKey = "INFORMES",
     .fields = kInformesFields,
     .tags = kInformesTags,
     .setsChangeFlag = false},
    {.className = "FINFAPUN",
     .baseClass = "JSERVER",
     .file = "Infapun",
     .location = TableLocation::FormatLocation,
     .number = 20,
     .titleKey = "APUNTES_INFORMES",
     .fields = kInfapunFields,
     .tags = kInfapunTags},
    {.className = "FFORMDOC",
     .baseClass = "JSERVER",
     .file = "Formdoc",
     .location = TableLocation::FormatLocation,
     .number = 23,
     .titleKey = "FORMATOS_IMPRESION_DOCUMENTOS",
     .fields = kFormdocFields},
    {.className = "FFORMHOJA",
     .baseClass = "JSERVER",
     .file = "Formhoja",
     .location = TableLocation::FormatLocation,
     .number = 24,
     .titleKey = "FORMATOS_IMPRESION_HOJAS",
     .fields = kFormhojaFields,
     .tags = kFormhojaTags},
    {.className = "FREPFORM",
     .baseClass = "JSERVER",
     .file = "RepForm",
     .location = TableLocation::Common,
     .fields = kRepFormFields},
    {.className = "FPARGEN",
     .baseClass = "JSERVER",
     .file = "Pargen",
     .location = TableLocation::Common,
     .fields = kParameterTableFields},
};

}  // namespace

std::span<const TableDef> reportFormatTables() {
    return kTables;
}

}  // namespace data::tables
