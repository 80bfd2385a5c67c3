#include "data/maintenance.h"

#include <gtest/gtest.h>

#include "data_test_support.h"
#include "platform/os/files.h"
#include "platform/runtime/strings.h"

namespace data::testing {
namespace {

class MaintenanceTest : public DataTest {};

TEST_F(MaintenanceTest, StructureCheckReportsAnExtraStoredField) {
    // Clientes written with one field more than its definition.
    std::vector<dbf::FieldDef> structure;
    for (const FieldDef& f : findTableByNumber(2)->fields)
        structure.push_back({std::string(f.name), f.type, f.length, f.decimals});
    structure.push_back({"EXTRA", 'C', 3, 0});
    dbf::WorkArea::create(companyFile("Clientes.dbf"), structure);

    FCLIENTES t;
    RecordingHtml html;
    const rt::Value r = t.COMPRUEBAFD(html, company());
    ASSERT_EQ(r.len(), 2u);
    EXPECT_EQ(r[1].asString(), company() + "Clientes");
    EXPECT_EQ(r[2].len(), findTableByNumber(2)->fields.size());
    const size_t n = structure.size();
    const std::string item = "<li>\r\n" + rt::str(static_cast<double>(n), 2) + ". " +
                             "EXTRA      C  3 0" + " - FD : " + std::string(18, ' ');
    EXPECT_NE(html.text().find(item), std::string::npos) << html.text();
    EXPECT_EQ(html.lines.front(), "<h4>ERROR_FD_BASE");
    EXPECT_EQ(html.lines.back(), "</ul>");
}

TEST_F(MaintenanceTest, MatchingCompanyReportsNoErrors) {
    for (int n = 1; n <= 47; ++n)
        makeCompanyTable(n);
    GSERVIDORES = std::make_unique<SERVIDORES>();
    RecordingHtml html;
    const rt::Value r = GSERVIDORES->COMPRUEBAFDTODOS(html);
    EXPECT_EQ(r.len(), 0u) << html.text();
    EXPECT_EQ(html.lines,
              (std::vector<std::string>{"<label>ROTULO_EMPRESA", "<indent>",
                                        "<p>NO_SE_HAN_PRODUCIDO_ERRORES", "</indent>"}));
    EXPECT_EQ(ui_.lastPosition, 47);
    EXPECT_FALSE(GSERVIDORES->HAYMALCERRADOS());
}

TEST_F(MaintenanceTest, LeftOpenTablesAreFoundByTheirControlFiles) {
    GSERVIDORES = std::make_unique<SERVIDORES>();
    EXPECT_FALSE(GSERVIDORES->HAYMALCERRADOS());
    EXPECT_EQ(GSERVIDORES->LISTAMALCERRADOS(), "");
    for (const char* name : {"2.g", "47.g", "x.g", "99.g"})
        std::ofstream(companyFile(name)) << "t";
    EXPECT_TRUE(GSERVIDORES->HAYMALCERRADOS());
    EXPECT_EQ(GSERVIDORES->LISTAMALCERRADOS(), "CLIENTES\r\nPEDIDOS_CLIENTES\r\n");
    GSERVIDORES->BORRAMALCERRADOS();
    EXPECT_FALSE(GSERVIDORES->HAYMALCERRADOS());
}

TEST_F(MaintenanceTest, ReorganisationRebuildsOnlyRegisteredIndexesAndPacks) {
    for (int n = 1; n <= 47; ++n)
        makeCompanyTable(n);
    std::ofstream(companyFile("reindex.dat")) << "x";
    std::ofstream(companyFile("Ajeno.cdx")) << "not ours";
    GSERVIDORES = std::make_unique<SERVIDORES>();
    {
        JTABLE& c = GSERVIDORES->N(2);
        for (int i = 1; i <= 3; ++i) {
            c.APPEND();
            c.put("NUMERO", i);
        }
        c.GOTO(2);
        c.BORRAREGISTRO();
        c.CREAINDICECDX("SOBRANTE", "NOMBRE");
    }
    GSERVIDORES->REORDENATODOS(false);
    EXPECT_FALSE(std::filesystem::exists(companyFile("reindex.dat")));
    EXPECT_TRUE(std::filesystem::exists(companyFile("Ajeno.cdx")));
    EXPECT_FALSE(GSERVIDORES->HAYMALCERRADOS());
    JTABLE& c = GSERVIDORES->N(2);
    EXPECT_EQ(c.LASTREC(), 2);
    const TableDef& def = *findTableByNumber(2);
    ASSERT_EQ(c.area().orderCount(), static_cast<int>(def.tags.size()));
    for (int i = 1; i <= c.area().orderCount(); ++i)
        EXPECT_EQ(c.area().orderName(i), def.tags[i - 1].tag);
}

TEST_F(MaintenanceTest, DefinitionLinesAndState) {
    makeCompanyTable(12);
    FPARAMETROS t;
    t.LOGDEFINES("PAR");
    EXPECT_EQ(ui_.log, (std::vector<std::string>{
                           "DEFINE BE_PAR                        :=  4",
                           "DEFINE BE_PAR_ETIQUETA               :=  2   // C  20 0",
                           "DEFINE BE_PAR_TEXTO                  :=  3   // C  64 0",
                           "DEFINE BE_PAR_MAS                    :=  4   // L   1 0", ""}));
    t.MUESTRAESTADO();
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0],
              "Estado de PARAM\rRecno : 1\rDeleted : NO\rEOF : SI\rBOF : SI\rOrden : 0");
}

}  // namespace
}  // namespace data::testing
