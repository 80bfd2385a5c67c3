// Articles, families and the characteristics of both.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

// Width counts the point and the decimals: a 17,5 field leaves 11 digits before the point, and a
// 5,2 discount reaches 99.99 with both decimals.
constexpr FieldDef kArtFields[] = {
    {"NUMERO", 'N', 8, 0},     {"CODIGO", 'C', 20, 0},    {"EAN13", 'C', 20, 0},
    {"UBICACION", 'C', 15, 0}, {"PROVEEDOR", 'N', 5, 0},  {"FAMILIA", 'N', 3, 0},
    {"NOMBRE", 'C', 128, 0},   {"PVENTA", 'N', 17, 5},    {"DCTO", 'N', 5, 2},
    {"TDCTO", 'C', 1, 0},      {"DCTO2", 'N', 5, 2},      {"DCTO3", 'N', 5, 2},
    {"PCOMPRA", 'N', 17, 5},   {"PCDCTO", 'N', 5, 2},     {"PCDCTO2", 'N', 5, 2},
    {"PCDCTO3", 'N', 5, 2},    {"TIPOIVAC", 'N', 3, 0},   {"TIPOIVAV", 'N', 3, 0},
    {"OPERACIONC", 'N', 3, 0}, {"OPERACIONV", 'N', 3, 0}, {"ALBINVENT", 'N', 8, 0},
    {"FINVENT", 'D', 8, 0},    {"QINVENT", 'N', 17, 5},   {"QCOMPRAS", 'N', 17, 5},
    {"QVENTAS", 'N', 17, 5},   {"MINIMO", 'N', 17, 5},    {"TIPO", 'C', 1, 0},
    {"MARCA", 'C', 1, 0},      {"ASOCIADO", 'N', 8, 0},   {"NOTAS", 'M', 10, 0},
};
// Order 2 folds NOMBRE to upper case, so a name must be upper-cased before it is sought there. The
// PROVEEDOR key keeps the name as stored: supplier 42 gives "   42" followed by the name, and
// names within a supplier sort by case.
constexpr TagDef kArtTags[] = {
    {"NUMERO", "NUMERO"}, {"NOMBRE", "UPPER(NOMBRE)"}, {"PROVEEDOR", "STR(PROVEEDOR,5)+NOMBRE"},
    {"CODIGO", "CODIGO"}, {"EAN13", "EAN13"},          {"FAMILIA", "FAMILIA"},
};

constexpr FieldDef kArtcFields[] = {
    {"ARTICULO", 'N', 8, 0}, {"CARNUM", 'N', 2, 0}, {"DATO", 'C', 20, 0}};
// CARNUM is not part of the key: seeking an article reaches its group of rows, but a caller
// needing one characteristic must still compare CARNUM row by row.
constexpr TagDef kArtcTags[] = {{"ARTICULO", "ARTICULO"}};

// PADRE has the width of NUMERO and so can hold any family number. No tag covers it, so finding
// the families under a given one means reading the table through.
constexpr FieldDef kFamFields[] = {
    {"NUMERO", 'N', 3, 0}, {"PADRE", 'N', 3, 0}, {"TEXTO", 'C', 40, 0},
    {"DCTO", 'N', 5, 2},   {"TDCTO", 'C', 1, 0},
};
constexpr TagDef kFamTags[] = {{"NUMERO", "NUMERO"}};

constexpr FieldDef kFamcFields[] = {
    {"FAMILIA", 'N', 3, 0}, {"CARNUM", 'N', 2, 0}, {"TIPO", 'C', 1, 0}, {"TEXTO", 'C', 40, 0}};
// FAMILIA has the 3 digits of NUMERO in F_fam and of FAMILIA in F_art; the three widths have to
// change together.
constexpr TagDef kFamcTags[] = {{"FAMILIA", "FAMILIA"}};

constexpr TableDef kTables[] = {
    {.className = "FARTICULOS",
     .baseClass = "JSERVER",
     .file = "F_art",
     .number = 28,
     .titleKey = "ARTICULOS",
     .fields = kArtFields,
     .tags = kArtTags},
    {.className = "FARTICULOSC",
     .baseClass = "JSERVER",
     .file = "F_artc",
     .number = 29,
     .titleKey = "CARACTERISTICAS_ARTICULOS",
     .fields = kArtcFields,
     .tags = kArtcTags},
    {.className = "FFAMILIAS",
     .baseClass = "JSERVER",
     .file = "F_fam",
     .number = 37,
     .titleKey = "FAMILIAS",
     .fields = kFamFields,
     .tags = kFamTags},
    {.className = "FFAMILIASC",
     .baseClass = "JSERVER",
     .file = "F_famc",
     .number = 38,
     .titleKey = "CARACTERISTICAS_FAMILIAS",
     .fields = kFamcFields,
     .tags = kFamcTags},
};

}  // namespace

std::span<const TableDef> articleTables() {
    return kTables;
}

}  // namespace data::tables
