/*
 * Exercises the upkeep of company tables: comparing stored structures with definitions, finding
 * tables left open, rebuilding indexes and packing, and writing out definitions and state. The
 * structure checks write an HTML report through DOCHTM, which the tests read once that object is
 * gone. Whole-company cases make tables 1 to 47 first and work through GSERVIDORES, while the
 * others open a table class or place bare control files.
 */
#include <gtest/gtest.h>

#include "common/dev_log.h"
#include "common/html_report.h"
#include "data_test_support.h"
#include "platform/os/files.h"
#include "platform/runtime/strings.h"

namespace data::testing {
namespace {

class MaintenanceTest : public DataTest {
  protected:
    std::string report() const { return (root_ / "check.htm").string(); }
    std::string readReport() const { return dbf::testing::readBytes(report()); }
};

TEST_F(MaintenanceTest, StructureCheckReportsAnExtraStoredField) {
    // Clientes written with one field more than its definition.
    std::vector<dbf::FieldDef> structure;
    for (const FieldDef& f : findTableByNumber(2)->fields)
        structure.push_back({std::string(f.name), f.type, f.length, f.decimals});
    structure.push_back({"EXTRA", 'C', 3, 0});
    // Made through the work area, because makeCompanyTable would follow the definition and leave
    // no difference to find.
    dbf::WorkArea::create(companyFile("Clientes.dbf"), structure);

    FCLIENTES t;
    rt::Value r;
    {
        // The report object must end before its file is read, hence the inner scope.
        DOCHTM html(report(), "check");
        r = t.COMPRUEBAFD(html, companyPath());
    }
    const std::string html = readReport();
    ASSERT_EQ(r.len(), 2u);
    // The result names the table by path without extension, then holds a list as long as the
    // definition, without the extra field.
    EXPECT_EQ(r[1].asString(), companyPath() + "Clientes");
    EXPECT_EQ(r[2].len(), findTableByNumber(2)->fields.size());
    const size_t n = structure.size();
    // The definition has 25 fields, so EXTRA is item 26; blanks after "FD :" stand for the field
    // the definition does not have.
    const std::string item = "<li>\r\n" + rt::str(static_cast<double>(n), 2) + ". " +
                             "EXTRA      C  3 0" + " - FD : " + std::string(18, ' ') + "</li>";
    EXPECT_NE(html.find("<h4>ERROR_FD_BASE</h4>\r\n<ul>\r\n" + item + "\r\n</ul>\r\n"),
              std::string::npos)
        << html;
}

TEST_F(MaintenanceTest, MatchingCompanyReportsNoErrors) {
    for (int n = 1; n <= 47; ++n)
        makeCompanyTable(n);
    GSERVIDORES = std::make_unique<SERVIDORES>();
    rt::Value r;
    {
        DOCHTM html(report(), "check");
        r = GSERVIDORES->COMPRUEBAFDTODOS(html);
    }
    const std::string html = readReport();
    // Tables without differences add nothing to the result, so it is empty and the report has no
    // list items.
    EXPECT_EQ(r.len(), 0u) << html;
    EXPECT_NE(html.find("ROTULO_EMPRESA"), std::string::npos);
    EXPECT_NE(html.find("<blockquote>\r\n<p>NO_SE_HAN_PRODUCIDO_ERRORES</p>\r\n</blockquote>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("<li>"), std::string::npos);
    EXPECT_EQ(dialogs_.numbers("wait-position").back(), 47);
    EXPECT_FALSE(GSERVIDORES->HAYMALCERRADOS());
}

TEST_F(MaintenanceTest, LeftOpenTablesAreFoundByTheirControlFiles) {
    GSERVIDORES = std::make_unique<SERVIDORES>();
    EXPECT_FALSE(GSERVIDORES->HAYMALCERRADOS());
    EXPECT_EQ(GSERVIDORES->LISTAMALCERRADOS(), "");
    // Control files are named by table number. "x" is no number and 99 no table, so just 2 and 47
    // are listed.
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
    // An index that belongs to no registered table must survive the rebuild.
    std::ofstream(companyFile("Ajeno.cdx")) << "not ours";
    GSERVIDORES = std::make_unique<SERVIDORES>();
    {
        JTABLE& c = GSERVIDORES->N(2);
        for (int i = 1; i <= 3; ++i) {
            c.APPEND();
            c.put("NUMERO", i);
        }
        c.GOTO(2);
        // One of three records is blanked and deleted, so packing has to leave 2.
        c.BORRAREGISTRO();
        // The definition has no such tag; the rebuild must drop it for the tag count below to
        // match.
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
    const std::string log = (root_ / "dev.log").string();
    ABRELOG(log);
    t.LOGDEFINES("PAR");
    // The log is ended before its file is read.
    GLOG.reset();
    // The three fields are numbered from 2, and the first line carries the last number, 3 + 1 = 4.
    EXPECT_EQ(dbf::testing::readBytes(log),
              "DEFINE BE_PAR                        :=  4\r\n"
              "DEFINE BE_PAR_ETIQUETA               :=  2   // C  20 0\r\n"
              "DEFINE BE_PAR_TEXTO                  :=  3   // C  64 0\r\n"
              "DEFINE BE_PAR_MAS                    :=  4   // L   1 0\r\n"
              "\r\n");
    t.MUESTRAESTADO();
    ASSERT_EQ(dialogs_.boxTexts(gui::BoxKind::Information).size(), 1u);
    // An empty table stands at record 1 with both flags up.
    EXPECT_EQ(dialogs_.boxTexts(gui::BoxKind::Information)[0],
              "Estado de PARAM\rRecno : 1\rDeleted : NO\rEOF : SI\rBOF : SI\rOrden : 0");
}

}  // namespace
}  // namespace data::testing
