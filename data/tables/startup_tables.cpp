// Tables that start-up and the company administration open: the company parameters, the
// company list and the screen-layout memory with its caption overrides.
#include "data/tables/table_groups.h"

namespace data::tables {
namespace {

constexpr FieldDef kEmpresasFields[] = {
    {"NUMERO", 'N', 3, 0},
    {"NOMBRE", 'C', 64, 0},
    {"MONEDA", 'C', 1, 0},
    {"HISTORICO", 'L', 1, 0},
};

constexpr FieldDef kVideoFields[] = {
    {"SECUENCIA", 'C', 60, 0}, {"X", 'N', 5, 0},       {"Y", 'N', 5, 0},
    {"NUMREGS", 'N', 4, 0},    {"CAMPOS", 'M', 10, 0},
};

constexpr FieldDef kVideoTradFields[] = {{"SECUENCIA", 'C', 3, 0}, {"CAMPOS", 'M', 10, 0}};

constexpr TableDef kTables[] = {
    {.className = "FPARAMETROS",
     .baseClass = "JSERVER",
     .file = "Param",
     .number = 12,
     .titleKey = "PARAMETROS",
     .fields = kParameterTableFields},
    {.className = "FEMPRESAS",
     .baseClass = "JSERVER",
     .file = "Empresas",
     .location = TableLocation::Common,
     .fields = kEmpresasFields},
    // The screen-layout memory creates and reads these two itself, through the table base
    // class; no table class stands for them.
    {.baseClass = "JSERVER",
     .file = "Video",
     .location = TableLocation::Common,
     .fields = kVideoFields},
    {.baseClass = "JSERVER",
     .file = "VideoTrad",
     .location = TableLocation::Common,
     .fields = kVideoTradFields},
};

}  // namespace

std::span<const TableDef> startupTables() {
    return kTables;
}

}  // namespace data::tables
