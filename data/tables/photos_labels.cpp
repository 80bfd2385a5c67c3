// Pictures and additional information attached to records of other tables.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

constexpr FieldDef kFotosFields[] = {
    {"TIPO", 'C', 1, 0}, {"NUMERO", 'N', 8, 0}, {"NOMBRE", 'C', 64, 0}, {"MOSTRAR", 'L', 1, 0},
    {"IZQ", 'N', 4, 0},  {"ARR", 'N', 4, 0},    {"ANCHO", 'N', 4, 0},   {"ALTO", 'N', 4, 0},
};
// Pictures hang on a record by the pair TIPO and NUMERO; with NUMERO padded to 8 characters, all
// pictures of one record are neighbours in the index.
constexpr TagDef kFotosTags[] = {{"NUMERO", "TIPO+STR(NUMERO,8)"}};

// The entry in kTables gives this table no tags, so it defines no index order for the codes.
constexpr FieldDef kEtiCodFields[] = {
    {"TIPO", 'C', 1, 0}, {"CLAVE", 'C', 1, 0}, {"FORMA", 'C', 1, 0}, {"CODIGO", 'C', 30, 0}};

constexpr FieldDef kEtiDatFields[] = {
    {"TIPO", 'C', 1, 0}, {"NUMERO", 'N', 10, 0}, {"CLAVE", 'C', 1, 0}, {"TEXTO", 'C', 64, 0}};
// The number takes 10 characters here, as its field does, against 8 in kFotosTags. CLAVE comes
// last, so TIPO plus number is a prefix that reaches every entry of a record.
constexpr TagDef kEtiDatTags[] = {{"TNUMERO", "TIPO+STR(NUMERO,10)+CLAVE"}};

constexpr TableDef kTables[] = {
    {.className = "FFOTOS",
     .baseClass = "JSERVER",
     .file = "Fotos",
     .number = 44,
     .titleKey = "IMAGENES",
     .fields = kFotosFields,
     .tags = kFotosTags},
    {.className = "FETICOD",
     .baseClass = "JSERVER",
     .file = "EtiCod",
     .number = 41,
     .titleKey = "CODIGOS_INFORMACION_ADICIONAL",
     .fields = kEtiCodFields},
    {.className = "FETIDAT",
     .baseClass = "JSERVER",
     .file = "EtiDat",
     .number = 42,
     .titleKey = "DATOS_INFORMACION_ADICIONAL",
     .fields = kEtiDatFields,
     .tags = kEtiDatTags},
};

}  // namespace

std::span<const TableDef> photoLabelTables() {
    return kTables;
}

}  // namespace data::tables
