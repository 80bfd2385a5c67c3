// The key file as a program outside reads it: python3-dbfread sees the records in the order
// written, names and texts cut to their fields, numbers with their decimals.
#include <gtest/gtest.h>

#include "merge/job_key_file.h"
#include "merge/xfusion.h"
#include "platform/os/paths.h"
#include "platform/runtime/date.h"
#include "tests/merge/merge_test_support.h"
#include "tests/support/command_output.h"

namespace merge::testing {
namespace {

// One line per record: CLASE|NOMBRE|TIPO|NUMERO|DECIMALES|TEXTO, as dbfread gives them.
std::string dbfreadRows(const std::string& windowsPath) {
    // The script travels inside double quotes on a shell command line, so it must contain no
    // double quote, dollar sign or backtick. Fields left blank in a numeric column print as None,
    // and numbers print as Python floats, so 7 reads 7.0.
    const std::string script =
        "import sys\nfrom dbfread import DBF\n"
        "for r in DBF(sys.argv[1], encoding='cp1252'):\n"
        "    print('|'.join(str(r[f]) for f in ('CLASE','NOMBRE','TIPO','NUMERO','DECIMALES',"
        "'TEXTO')))\n";
    return testsupport::commandOutput("/usr/bin/python3 -c \"" + script + "\" '" +
                                      os::resolve(windowsPath).string() + "'");
}

using KeyFileTest = MergeTest;

TEST_F(KeyFileTest, ReadsInDbfreadInTheOrderWrittenWithFieldsCut) {
    XFUSION job(nullptr);
    job.CREAFICHERO();
    job.GRABA("C", "ORIGEN", "C", rt::Value("c:\\modelo.txt"));
    // One character too long for the name and 72 too long for the text: 31 becomes 30 and 200
    // becomes 128.
    job.GRABA("D", std::string(31, 'K'), "C", rt::Value(std::string(200, 'x')));
    // The decimals are stored in their own field and do not round the number: 1234.5678 stays
    // whole beside a 2.
    job.GRABA("D", "IMPORTE", "N", rt::Value(1234.5678), 2);
    job.GRABA("D", "SINDECIMALES", "N", rt::Value(7));
    // Closing comes before dbfread opens the file, since the records are read back by another
    // process.
    job.CIERRA();
    EXPECT_TRUE(job.fichero()->CNOMBRE.ends_with(".dbf"));
    EXPECT_NE(job.fichero()->CNOMBRE.find("tmp\\T0_"), std::string::npos);
    const std::string expected =
        "C|ORIGEN|C|None|None|c:\\modelo.txt\n"
        "D|" +
        std::string(30, 'K') + "|C|None|None|" + std::string(128, 'x') +
        "\n"
        "D|IMPORTE|N|1234.5678|2|\n"
        "D|SINDECIMALES|N|7.0|0|\n";
    EXPECT_EQ(dbfreadRows(job.fichero()->CNOMBRE), expected);
}

TEST_F(KeyFileTest, CommonKeysWithoutLabelsAreTheFifteenIdentityKeys) {
    startup::RPARAMETROS& p = company();
    // Only these three values are set. The other identity keys are still written, with blank text,
    // so a model naming them finds a key.
    p.EMPRESA = "Demo SL";
    p.IDNOMBRE = "Demo Sociedad";
    p.IDNIF = "B12345678";
    XFUSION job(nullptr);
    job.CREAFICHERO();
    job.GRABACOMUNES();
    job.CIERRA();
    // FECHA_HOY is stored as text in the form rt::dtoc gives, with type C and no number.
    const std::string today = rt::dtoc(rt::Date::today());
    const std::string expected =
        "D|EMPRESA|C|None|None|Demo SL\nD|NOMBRE|C|None|None|Demo Sociedad\n"
        "D|COMERCIAL|C|None|None|\nD|DOMICILIO|C|None|None|\nD|LOCALIDAD|C|None|None|\n"
        "D|PROVINCIA|C|None|None|\nD|COD_POSTAL|C|None|None|\nD|AP_CORREOS|C|None|None|\n"
        "D|EMAIL|C|None|None|\nD|TELEFONO|C|None|None|\nD|COLONIA|C|None|None|\n"
        "D|ESTADO|C|None|None|\nD|NIF|C|None|None|B12345678\nD|ADMINISTRADOR|C|None|None|\n"
        "D|FECHA_HOY|C|None|None|" +
        today + "\n";
    EXPECT_EQ(dbfreadRows(job.fichero()->CNOMBRE), expected);
}

TEST_F(KeyFileTest, CommonKeysStartWithCompanyThenGeneralLabelsUpperCased) {
    // The labels keep the order given here, Color before Banco, and their names reach the key file
    // in upper case.
    company({{"Color", "Rojo"}, {"Banco", "Caja 1"}});
    auto general = std::make_shared<startup::MemoryParameterSource>();
    general->set("_G01", "Web\xB7www.demo.es");
    startup::GPARGEN = std::make_unique<startup::RPARGEN>(general);
    // The general labels are loaded here, so this must run before GRABACOMUNES writes them.
    startup::GPARGEN->LEERCOMANDOS();
    XFUSION job(nullptr);
    job.CREAFICHERO();
    job.GRABACOMUNES();
    job.CIERRA();
    const std::string rows = dbfreadRows(job.fichero()->CNOMBRE);
    EXPECT_TRUE(
        rows.starts_with("D|COLOR|C|None|None|Rojo\nD|BANCO|C|None|None|Caja 1\n"
                         "D|WEB|C|None|None|www.demo.es\nD|EMPRESA|"))
        << rows;
}

TEST_F(KeyFileTest, AKeyFileThatCannotBeCreatedIsTheTableLayersError) {
    // The folder does not exist, so creating the key file inside it fails.
    GTMP = windows("missing\\folder\\");
    XFUSION job(nullptr);
    EXPECT_THROW(job.CREAFICHERO(), rt::RuntimeError);
    // The failed creation leaves the job without a key file object, not with a half-open one.
    EXPECT_EQ(job.fichero(), nullptr);
}

}  // namespace
}  // namespace merge::testing
