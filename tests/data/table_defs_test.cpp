/*
 * Checks the compiled-in table definitions without opening a data file. Some tests walk the whole
 * list and hold each definition to general rules: legal dBASE structures, index expressions that
 * name real fields, and unique names. Others compare the registry numbers, the registration order
 * and selected structures with expected values written out here, so an accidental change to a
 * definition shows up as a difference. The last group covers the analysis that finds numbers too
 * wide for their place in an index key. A small expression scanner supplies the field and function
 * names for the index checks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "data/table_def.h"

namespace data {
namespace {

using ::testing::ElementsAreArray;

// Falls back on the file name because a table may have no class name; it identifies the table in
// failure messages.
std::string label(const TableDef& t) {
    return std::string(t.className.empty() ? t.file : t.className);
}

// The first character must be a letter, later ones may also be digits or underscores: COD_POSTAL
// passes, 2X does not. The empty test comes first because front() needs a character, and the casts
// keep negative char values out of the ctype functions.
bool isUpperName(std::string_view name) {
    return !name.empty() && std::isupper(static_cast<unsigned char>(name.front())) &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return std::isupper(static_cast<unsigned char>(c)) ||
                      std::isdigit(static_cast<unsigned char>(c)) || c == '_';
           });
}

// The names an expression reads as fields: every identifier that is not a called function,
// outside string literals and the dotted operators (.AND., .T., ...).
std::vector<std::string> fieldNamesIn(std::string_view expr, std::vector<std::string>* calls) {
    // Called functions are appended to calls, field names are returned, and repeats are kept.
    // TPASIENTO="A".AND.EMPTY(CUENTA) returns TPASIENTO and CUENTA and adds EMPTY to calls.
    std::vector<std::string> names;
    // The loop has no step of its own: each branch must move i past what it read, or the scan
    // would not end.
    for (size_t i = 0; i < expr.size();) {
        const char c = expr[i];
        if (c == '"' || c == '\'') {
            // Only the same quote character closes a literal, so the other kind may stand inside
            // it. An unclosed literal takes the rest of the expression.
            const size_t end = expr.find(c, i + 1);
            i = end == std::string_view::npos ? expr.size() : end + 1;
        } else if (c == '.') {
            // Skips to the closing dot; otherwise the AND of .AND. would be reported as a field.
            const size_t end = expr.find('.', i + 1);
            i = end == std::string_view::npos ? expr.size() : end + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t end = i;
            while (end < expr.size() &&
                   (std::isalnum(static_cast<unsigned char>(expr[end])) || expr[end] == '_'))
                ++end;
            std::string name(expr.substr(i, end - i));
            // Looks past spaces without consuming them, so a name separated from its parenthesis
            // still counts as a call.
            size_t next = end;
            while (next < expr.size() && expr[next] == ' ')
                ++next;
            if (next < expr.size() && expr[next] == '(') {
                calls->push_back(name);
            } else {
                names.push_back(name);
            }
            // Scanning resumes right after the name, not after the call, so the arguments are read
            // for names as well.
            i = end;
        } else {
            // Digits outside a name end here too, so the 7 in STR(ASIENTO,7) is not taken for a
            // field.
            ++i;
        }
    }
    return names;
}

TEST(TableDefs, EveryFieldListIsAValidDbaseStructure) {
    for (const TableDef* t : allTables()) {
        SCOPED_TRACE(label(*t));
        ASSERT_FALSE(t->fields.empty());
        EXPECT_FALSE(t->file.empty());
        std::set<std::string_view> names;
        for (const FieldDef& f : t->fields) {
            SCOPED_TRACE(std::string(f.name));
            // insert answers false in second when the name is already in the set.
            EXPECT_TRUE(names.insert(f.name).second) << "duplicate field";
            // Ten characters is the dBASE limit for a field name.
            EXPECT_LE(f.name.size(), 10u);
            EXPECT_TRUE(isUpperName(f.name));
            switch (f.type) {
                case 'C':
                    EXPECT_TRUE(f.length >= 1 && f.length <= 254);
                    EXPECT_EQ(f.decimals, 0);
                    break;
                case 'N':
                    EXPECT_TRUE(f.length >= 1 && f.length <= 20);
                    // With decimals, the width must also hold the point and at least one digit
                    // before it. Width 4 with 2 decimals passes (2 < 3) and can hold 9.99; width 3
                    // with 2 decimals fails (2 < 2).
                    EXPECT_TRUE(f.decimals == 0 || f.decimals < f.length - 1);
                    break;
                case 'D':
                    // A date is stored as eight digits, year first.
                    EXPECT_EQ(f.length, 8);
                    EXPECT_EQ(f.decimals, 0);
                    break;
                case 'L':
                    EXPECT_EQ(f.length, 1);
                    EXPECT_EQ(f.decimals, 0);
                    break;
                case 'M':
                    // The record holds a ten-character reference to the memo block, not the text
                    // itself.
                    EXPECT_EQ(f.length, 10);
                    EXPECT_EQ(f.decimals, 0);
                    break;
                default:
                    ADD_FAILURE() << "type " << f.type;
            }
        }
    }
}

TEST(TableDefs, EveryTagReadsOnlyFieldsOfItsTable) {
    // The functions the index expressions may call; a tag that uses another one fails until it is
    // added here.
    const std::set<std::string> functions = {"DTOS", "STR", "IF", "YEAR", "UPPER", "EMPTY"};
    for (const TableDef* t : allTables()) {
        SCOPED_TRACE(label(*t));
        std::set<std::string_view> tagNames;
        for (const TagDef& tag : t->tags) {
            SCOPED_TRACE(std::string(tag.tag));
            EXPECT_TRUE(tagNames.insert(tag.tag).second) << "duplicate tag";
            EXPECT_LE(tag.tag.size(), 10u);
            EXPECT_TRUE(isUpperName(tag.tag));
            ASSERT_FALSE(tag.key.empty());
            // An empty condition yields no names and no calls, so tags without one need no special
            // case.
            for (std::string_view expr : {tag.key, tag.forCondition}) {
                // Declared inside the loop so that calls from the key are not reported again under
                // the condition.
                std::vector<std::string> calls;
                for (const std::string& name : fieldNamesIn(expr, &calls)) {
                    EXPECT_NE(t->field(name), nullptr) << name << " in " << expr;
                }
                for (const std::string& call : calls) {
                    EXPECT_TRUE(functions.count(call)) << call << " in " << expr;
                }
            }
        }
    }
}

TEST(TableDefs, AccountFieldsAreTwelveCharacterFieldsOfTheirTable) {
    size_t declared = 0;
    for (const TableDef* t : allTables()) {
        SCOPED_TRACE(label(*t));
        for (std::string_view name : t->accountFields) {
            const FieldDef* f = t->field(name);
            // ASSERT leaves the test here, because the next checks dereference f.
            ASSERT_NE(f, nullptr) << name;
            EXPECT_EQ(f->type, 'C');
            EXPECT_EQ(f->length, 12);
        }
        // A derived class inherits its base's properties; count each declaration once.
        if (t->baseClass == "JSERVER") declared += t->accountFields.size();
    }
    // Adding or removing an account field in a table based directly on JSERVER changes this total,
    // even when the field itself is valid.
    EXPECT_EQ(declared, 29u);
}

struct RegistryEntry {
    int number;
    std::string_view className;
    std::string_view file;
    std::string_view titleKey;
};

// Written out by hand rather than derived from the definitions, so that a renumbered or renamed
// table is noticed. The file names are compared with their exact case, including the lower-case
// start of f_ApuPre.
constexpr RegistryEntry kRegistry[] = {
    {1, "FBANCOS", "Bancos", "BANCOS"},
    {2, "FCLIENTES", "Clientes", "CLIENTES"},
    {3, "FCUENTAS", "Cuentas", "CUENTAS"},
    {4, "FEMITIDAS", "Emi", "EMITIDAS"},
    {5, "FEXAPUNTES", "Exapun", "APUNTES_EXTRA"},
    {6, "FEXPLANTILLAS", "Explant", "APUNTES_PLANTILLAS"},
    {7, "FEXTRAS", "Extra", "MOV_EXTRAS"},
    {8, "FIVA", "Tipoiva", "IVA"},
    {9, "FMOVBANCOS", "Movbanco", "MOV_TESORERIA"},
    {10, "FOPERACIONES", "Tipoop", "TIPOS"},
    {11, "FPAGOS", "Pagos", "PAGOS"},
    {12, "FPARAMETROS", "Param", "PARAMETROS"},
    {13, "FPROVEEDORES", "Proveed", "PROVEEDORES"},
    {14, "FRECIBIDAS", "Rec", "RECIBIDAS"},
    {15, "FREFERENCIAS", "Tiporef", "REFERENCIAS"},
    {16, "FREFAPUNTES", "Tiporefa", "APUNTES_REFERENCIAS"},
    {17, "FDIARIO", "Diario", "DIARIO"},
    {18, "FDIARIOTXT", "Diatxt", "TEXTOS_DIARIO"},
    {19, "FINFORMES", "Informes", "INFORMES"},
    {20, "FINFAPUN", "Infapun", "APUNTES_INFORMES"},
    {21, "FVENCIMIENTOS", "Vtos", "VENCIMIENTOS"},
    {22, "FERIVA", "Eriva", "IVA_REC_Y_EMI"},
    {23, "FFORMDOC", "Formdoc", "FORMATOS_IMPRESION_DOCUMENTOS"},
    {24, "FFORMHOJA", "Formhoja", "FORMATOS_IMPRESION_HOJAS"},
    {25, "FTIPOVTOS", "TipoVtos", "TIPO_VENCIMIENTOS"},
    {26, "FLBI", "Lbi", "LIBRO_BIENES_INVERSION"},
    {27, "FAJUSTES", "Ajustes", "AJUSTES_FACTURAS"},
    {28, "FARTICULOS", "F_art", "ARTICULOS"},
    {29, "FARTICULOSC", "F_artc", "CARACTERISTICAS_ARTICULOS"},
    {30, "FALBEMI", "F_albEmi", "ALBARANES_EMITIDOS"},
    {31, "FALBREC", "F_albRec", "ALBARANES_RECIBIDOS"},
    {32, "FALBREP", "F_albRep", "REPARTO_ALBARANES"},
    {33, "FALBPRE", "F_albPre", "PRESUPUESTOS"},
    {34, "FALBINV", "F_albInv", "INVENTARIO"},
    {35, "FAPU", "F_apu", "APUNTES_ALBARANES"},
    {36, "FAPUPRE", "f_ApuPre", "APUNTES_PRESUPUESTOS"},
    {37, "FFAMILIAS", "F_fam", "FAMILIAS"},
    {38, "FFAMILIASC", "F_famc", "CARACTERISTICAS_FAMILIAS"},
    {39, "FDIRECTOS", "Directos", "DIRECTOS_TESORERIA"},
    {40, "FALBPED", "F_albPed", "PEDIDOS_PROVEEDORES"},
    {41, "FETICOD", "EtiCod", "CODIGOS_INFORMACION_ADICIONAL"},
    {42, "FETIDAT", "EtiDat", "DATOS_INFORMACION_ADICIONAL"},
    {43, "FRECIBOS", "Recibos", "RECIBOS"},
    {44, "FFOTOS", "Fotos", "IMAGENES"},
    {45, "FACTIVIDAD", "Actividad", "ACTIVIDADES"},
    {46, "FANALITICA", "Analitica", "CONTROL_ACTIVIDADES"},
    {47, "FALBPEDE", "F_albPedE", "PEDIDOS_CLIENTES"},
};

TEST(TableRegistry, NumbersOneToFortySevenNameTheRegisteredTables) {
    for (const RegistryEntry& e : kRegistry) {
        SCOPED_TRACE(e.number);
        const TableDef* t = findTableByNumber(e.number);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->className, e.className);
        EXPECT_EQ(t->file, e.file);
        EXPECT_EQ(t->titleKey, e.titleKey);
        // Compares addresses: the lookups by number and by class must lead to the same definition,
        // not to two equal ones.
        EXPECT_EQ(findTableByClass(e.className), t);
    }
    // Definitions outside the registry carry number 0, yet looking up 0 must find none of them.
    EXPECT_EQ(findTableByNumber(0), nullptr);
    EXPECT_EQ(findTableByNumber(48), nullptr);
    // Catches a registered definition that the list above lacks, or a second one using a number
    // already taken, which the lookups alone could miss.
    const auto registered = std::count_if(allTables().begin(), allTables().end(),
                                          [](const TableDef* t) { return t->number != 0; });
    EXPECT_EQ(registered, 47);
}

TEST(TableRegistry, RegistersInItsOwnOrder) {
    const std::vector<int> order(registrationOrder().begin(), registrationOrder().end());
    // Must hold before the slices below, which take iterators at fixed offsets.
    ASSERT_EQ(order.size(), 47u);
    // Offsets 14 to 19, the end being exclusive: 21 and 22 are registered ahead of 17 and 18.
    EXPECT_THAT(std::vector<int>(order.begin() + 14, order.begin() + 20),
                ElementsAreArray({15, 16, 21, 22, 17, 18}));
    // Offsets 30 to 33: 40 comes in ahead of 33.
    EXPECT_THAT(std::vector<int>(order.begin() + 30, order.begin() + 34),
                ElementsAreArray({31, 32, 40, 33}));
    // Sorting a copy and finding exactly 1 to 47 proves that no number is missing or repeated,
    // whatever the registration order.
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 47; ++i)
        EXPECT_EQ(sorted[i], i + 1);
}

TEST(TableLookup, FindsByClassAndByFileWhateverTheCase) {
    EXPECT_EQ(findTableByFile("CLIENTES"), findTableByNumber(2));
    EXPECT_EQ(findTableByFile("f_apupre"), findTableByNumber(36));
    // F_apu is also the beginning of f_ApuPre when case is ignored, so the whole name has to
    // match.
    EXPECT_EQ(findTableByFile("F_apu"), findTableByNumber(35));
    EXPECT_EQ(findTableByFile("pargen"), findTableByClass("FPARGEN"));
    EXPECT_EQ(findTableByFile("Video")->file, "Video");
    EXPECT_EQ(findTableByFile("VIDEOTRAD")->file, "VideoTrad");
    // The lookup takes the bare name and does not strip an extension.
    EXPECT_EQ(findTableByFile("Clientes.dbf"), nullptr);
    EXPECT_EQ(findTableByClass("fclientes"), nullptr);  // class names are exact
    // Tables without a class name exist in principle, but an empty name must not select one.
    EXPECT_EQ(findTableByClass(""), nullptr);

    // Names are compared in upper case because the file lookup ignores case: two that differ only
    // in case could not both be found.
    std::set<std::string> files;
    std::set<std::string_view> classes;
    for (const TableDef* t : allTables()) {
        std::string upper(t->file);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(files.insert(upper).second) << t->file;
        // Empty class names are left out, since several tables may lack one without being
        // duplicates.
        if (!t->className.empty()) {
            EXPECT_TRUE(classes.insert(t->className).second) << t->className;
            EXPECT_EQ(t->className.front(), 'F');
        }
    }
}

TEST(TableDefs, OnlyTheCustomerAndSupplierOrdersOfDocumentsDescend) {
    // Collecting names into sets makes the comparison exact in both directions: an extra tag fails
    // as surely as a missing one, and the order of the tables does not matter.
    std::set<std::string> descending;
    std::set<std::string> withCondition;
    for (const TableDef* t : allTables()) {
        for (const TagDef& tag : t->tags) {
            const std::string name = std::string(t->className) + "." + std::string(tag.tag);
            if (tag.descending) descending.insert(name);
            if (!tag.forCondition.empty()) withCondition.insert(name);
        }
    }
    EXPECT_EQ(descending,
              (std::set<std::string>{"FEMITIDAS.CLIENTE", "FALBEMI.CLIENTE", "FALBPRE.CLIENTE",
                                     "FALBPEDE.CLIENTE", "FRECIBIDAS.PROVEEDOR",
                                     "FALBREC.PROVEEDOR", "FALBPED.PROVEEDOR"}));
    EXPECT_EQ(withCondition, (std::set<std::string>{"FDIARIO.TPASIENTO"}));
}

TEST(TableDefs, LocationsChangeFlagAndBaseClassDeviations) {
    for (const TableDef* t : allTables()) {
        SCOPED_TRACE(label(*t));
        const bool format =
            t->number == 19 || t->number == 20 || t->number == 23 || t->number == 24;
        // Comparing two booleans checks both ways: these four numbers must have the format
        // location, and no other table may have it.
        EXPECT_EQ(t->location == TableLocation::FormatLocation, format);
        // Tables outside the registry, and only those, live in the common location.
        EXPECT_EQ(t->location == TableLocation::Common, t->number == 0);
        EXPECT_EQ(t->setsChangeFlag, t->className != "FINFORMES" && t->className != "FLBI");
        EXPECT_EQ(t->baseClass, t->className == "FAPUPRE" ? "FAPU" : "JSERVER");
    }
    const TableDef* apu = findTableByClass("FAPU");
    const TableDef* apuPre = findTableByClass("FAPUPRE");
    // Equal data pointers mean that both definitions view the same arrays, so a change to the
    // fields or tags of FAPU reaches FAPUPRE as well.
    EXPECT_EQ(apuPre->fields.data(), apu->fields.data());
    EXPECT_EQ(apuPre->tags.data(), apu->tags.data());
    EXPECT_TRUE(apuPre->isAccountField("CUENTA"));
}

struct FieldCase {
    std::string_view name;
    char type;
    int length;
    int decimals;
};

// Compares position by position, so a reordered field fails even if its definition is unchanged. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void expectFields(std::string_view className, const std::vector<FieldCase>& expected) {
    SCOPED_TRACE(std::string(className));
    const TableDef* t = findTableByClass(className);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->fields.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Traces count from one.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(t->fields[i].name, expected[i].name);
        EXPECT_EQ(t->fields[i].type, expected[i].type);
        EXPECT_EQ(t->fields[i].length, expected[i].length);
        EXPECT_EQ(t->fields[i].decimals, expected[i].decimals);
    }
}

TEST(TableDefs, CustomerTableAsDefined) {
    expectFields("FCLIENTES",
                 {{"NUMERO", 'N', 5, 0},     {"NOMBRE", 'C', 64, 0},    {"COMERCIAL", 'C', 40, 0},
                  {"DOMICILIO", 'C', 40, 0}, {"LOCALIDAD", 'C', 30, 0}, {"PROVINCIA", 'C', 20, 0},
                  {"COD_POSTAL", 'C', 5, 0}, {"AP_CORREOS", 'C', 5, 0}, {"NIF", 'C', 20, 0},
                  {"CUENTA", 'C', 12, 0},    {"OPERACION", 'N', 3, 0},  {"BRUTO", 'N', 14, 2},
                  {"NETO", 'N', 14, 2},      {"PENDIENTE", 'N', 14, 2}, {"BANCO_NOM", 'C', 64, 0},
                  {"BANCO_SUC", 'C', 64, 0}, {"BANCO_DIG", 'C', 20, 0}, {"IVA", 'N', 3, 0},
                  {"BANCO_TIT", 'C', 64, 0}, {"ANTICIPO", 'C', 12, 0},  {"TIPO", 'C', 1, 0},
                  {"DECLTERC", 'C', 1, 0},   {"MARCA", 'C', 1, 0},      {"CONTACTOS", 'M', 10, 0},
                  {"NOTAS", 'M', 10, 0}});
    const TableDef* t = findTableByClass("FCLIENTES");
    EXPECT_EQ(t->tagPos("NUMERO"), 1);  // the customer import reads order 1 for the last number
    // Tag positions start at one, so this is the fifth tag of the table.
    EXPECT_EQ(t->tagPos("CUENTA"), 5);
    EXPECT_TRUE(t->isAccountField("CUENTA"));
    EXPECT_TRUE(t->isAccountField("ANTICIPO"));
    EXPECT_FALSE(t->isAccountField("NOMBRE"));
    // CONTACTOS and NOTAS are the memo fields that make this true.
    EXPECT_TRUE(t->hasMemo());
}

TEST(TableDefs, FieldsTheCustomerImportWrites) {
    struct Case {
        std::string_view className;
        FieldCase field;
    };
    const Case cases[] = {
        {"FCLIENTES", {"NUMERO", 'N', 5, 0}},     {"FCLIENTES", {"CUENTA", 'C', 12, 0}},
        {"FCLIENTES", {"NOMBRE", 'C', 64, 0}},    {"FCLIENTES", {"NIF", 'C', 20, 0}},
        {"FCLIENTES", {"DOMICILIO", 'C', 40, 0}}, {"FCLIENTES", {"LOCALIDAD", 'C', 30, 0}},
        {"FCLIENTES", {"PROVINCIA", 'C', 20, 0}}, {"FCLIENTES", {"COD_POSTAL", 'C', 5, 0}},
        {"FCLIENTES", {"CONTACTOS", 'M', 10, 0}}, {"FCUENTAS", {"CUENTA", 'C', 12, 0}},
        {"FCUENTAS", {"TEXTO", 'C', 128, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + std::string(c.field.name));
        const FieldDef* f = findTableByClass(c.className)->field(c.field.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, c.field.type);
        EXPECT_EQ(f->length, c.field.length);
        EXPECT_EQ(f->decimals, c.field.decimals);
    }
    // The chart of accounts must keep the account number as its first order.
    EXPECT_EQ(findTableByClass("FCUENTAS")->tagPos("CUENTA"), 1);
}

TEST(TableDefs, ChartOfAccountsJournalAndParameterTablesAsDefined) {
    expectFields("FCUENTAS", {{"CUENTA", 'C', 12, 0},
                              {"TEXTO", 'C', 128, 0},
                              {"DEBE", 'N', 14, 2},
                              {"HABER", 'N', 14, 2},
                              {"PENTIDAD", 'N', 3, 0},
                              {"PDIRECTO", 'L', 1, 0},
                              {"PTIPO", 'N', 3, 0},
                              {"MARCA", 'C', 1, 0}});
    // The two parameter tables share one structure and have no index.
    for (std::string_view cls : {"FPARAMETROS", "FPARGEN"}) {
        expectFields(cls, {{"ETIQUETA", 'C', 20, 0}, {"TEXTO", 'C', 64, 0}, {"MAS", 'L', 1, 0}});
        EXPECT_TRUE(findTableByClass(cls)->tags.empty());
    }
    expectFields("FEMPRESAS", {{"NUMERO", 'N', 3, 0},
                               {"NOMBRE", 'C', 64, 0},
                               {"MONEDA", 'C', 1, 0},
                               {"HISTORICO", 'L', 1, 0}});

    const TableDef* diario = findTableByClass("FDIARIO");
    // Guards the fixed subscripts below, which reach tags[3].
    ASSERT_EQ(diario->tags.size(), 4u);
    // STR pads on the left to a fixed width, so text order follows numeric order for non-negative
    // numbers: 12 in seven places is five spaces and 12, ahead of 100. The first IF makes type B
    // sort as Y, and the last puts rows with a blank account before the others of the same entry.
    EXPECT_EQ(diario->tags[0].key,
              "DTOS(FECHA)+STR(ASIENTO,7)+TPASIENTO+CLAVE+IF(TIPO=\"B\",\"Y\",TIPO)+CLAVE_ORI+"
              "STR(NUMERO,10)+MULTI+IF(CUENTA=\" \",\"A\", \"B\")");
    EXPECT_EQ(diario->tags[1].key, "TIPO+STR(NUMERO,10)+MULTI");
    EXPECT_EQ(diario->tags[3].tag, "TPASIENTO");
    // Only records that meet this condition enter the index, so a walk in this order passes over
    // all other rows.
    EXPECT_EQ(diario->tags[3].forCondition, "TPASIENTO=\"A\".AND.EMPTY(CUENTA)");
    EXPECT_TRUE(findTableByClass("FDIRECTOS")->tags.empty());
}

TEST(KeyOverflow, FindsTheNarrowNumberPiecesOfTheKeys) {
    // keyWidth is the room STR gives the number in the key, fieldWidth the width of the stored
    // field, and offset the amount the key adds to the value first.
    struct Expected {
        std::string_view className, tag, field;
        int keyWidth, fieldWidth;
        long long offset;
    };
    // ASIENTO has 8 places but only 7 in the key, and ACTIVIDAD 5 against 2. BANCO has 3 in both,
    // but adding 100 can push it to four digits.
    const Expected expected[] = {
        {"FDIARIO", "FECHA", "ASIENTO", 7, 8, 0},
        {"FANALITICA", "TNUMERO", "ACTIVIDAD", 2, 5, 0},
        {"FMOVBANCOS", "FECHA", "BANCO", 3, 3, 100},
    };
    std::set<std::string_view> withRisk;
    for (const TableDef* t : allTables()) {
        if (!keyOverflowRisks(*t).empty()) withRisk.insert(t->className);
    }
    // The exact set also proves that the analysis reports no other table.
    EXPECT_EQ(withRisk, (std::set<std::string_view>{"FDIARIO", "FANALITICA", "FMOVBANCOS"}));
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.className));
        const auto risks = keyOverflowRisks(*findTableByClass(e.className));
        ASSERT_EQ(risks.size(), 1u);
        EXPECT_EQ(risks[0].tag, e.tag);
        EXPECT_EQ(risks[0].field, e.field);
        EXPECT_EQ(risks[0].keyWidth, e.keyWidth);
        EXPECT_EQ(risks[0].fieldWidth, e.fieldWidth);
        EXPECT_EQ(risks[0].offset, e.offset);
    }
}

TEST(KeyOverflow, TellsWhichValuesStillFitTheKey) {
    struct Case {
        std::string_view className;
        double value;
        bool fits;
    };
    // The limits follow from width and offset. In 7 places 9999999 fits; a minus sign takes one,
    // so -999999 fits and -1000000 does not. In 2 places 99.4 rounds to 99 and fits, while 99.5
    // rounds to 100. For FMOVBANCOS, 899 + 100 = 999 fills the 3 places and 900 + 100 = 1000
    // overflows them.
    const Case cases[] = {
        {"FDIARIO", 9999999, true},   {"FDIARIO", 10000000, false}, {"FDIARIO", -999999, true},
        {"FDIARIO", -1000000, false}, {"FANALITICA", 99, true},     {"FANALITICA", 100, false},
        {"FANALITICA", 99.4, true},   {"FANALITICA", 99.5, false},  {"FMOVBANCOS", 899, true},
        {"FMOVBANCOS", 900, false},   {"FMOVBANCOS", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.value));
        const auto risks = keyOverflowRisks(*findTableByClass(c.className));
        // Exactly one risk is required before risks[0] is read.
        ASSERT_EQ(risks.size(), 1u);
        EXPECT_EQ(risks[0].fits(c.value), c.fits);
    }
}

TEST(KeyOverflow, LooksOnlyAtStrOverNumericFields) {
    // The table built below only views these arrays, so they have to outlive it.
    constexpr FieldDef fields[] = {{"N", 'N', 6, 0}, {"D", 'D', 8, 0}, {"C", 'C', 10, 0}};
    // In A, STR wraps a function result and SUBSTR merely ends in STR, so neither counts. B also
    // checks that spaces around the field are accepted. In E, 999999 + 1 = 1000000 needs seven
    // places and has six. F gives N its full six places or more.
    constexpr TagDef tags[] = {
        {"A", "STR(YEAR(D),2)+SUBSTR(C,1,2)"},  // not a field, not STR
        {"B", "C+STR( N ,4)"},                  // narrower than the field
        {"E", "STR(N+1,6)"},                    // the largest value plus one needs 7
        {"F", "STR(N,6)+STR(N,8)"},             // wide enough
    };
    const TableDef table{.file = "T", .fields = fields, .tags = tags};
    const auto risks = keyOverflowRisks(table);
    // Two risks from four tags, listed in tag order: B for its width of 4 and E for its offset of
    // 1.
    ASSERT_EQ(risks.size(), 2u);
    EXPECT_EQ(risks[0].tag, "B");
    EXPECT_EQ(risks[0].keyWidth, 4);
    EXPECT_EQ(risks[1].tag, "E");
    EXPECT_EQ(risks[1].offset, 1);
}

}  // namespace
}  // namespace data
