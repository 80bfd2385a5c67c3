// The signing utility as the export runs it: a PKCS#12 made by openssl and an NSS database made
// by certutil and pk12util sign a PDF that pdfsig finds valid, failures come back through
// errorFD.err, and a card module outside the system's library folders is never loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "common/cipher.h"
#include "data/jserver.h"
#include "merge/pdf_export.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "printing/page_table.h"
#include "tests/merge/merge_test_support.h"
#include "tests/merge/minimal_pdf.h"
#include "tests/support/command_output.h"

namespace merge::testing {
namespace {

class SignerTest : public MergeTest {
  protected:
    void SetUp() override {
        MergeTest::SetUp();
        fs::create_directories(native("exten/pdf"));
        for (const char* name : {"FirmaDigital.exe", "FirmaDigital.con"})
            fs::copy_file(binaryFolder() / "exten/pdf" / name, native("exten/pdf") / name);
        scratch.write("in.pdf", minimalPdf(2));
        ASSERT_EQ(sh("openssl req -x509 -newkey rsa:2048 -nodes -keyout k.pem -out c.pem "
                     "-days 30 -subj '/CN=Ana Prueba' && "
                     "openssl pkcs12 -export -inkey k.pem -in c.pem -name firma -out yo.pfx "
                     "-passout pass:"),
                  0);
    }
    int sh(const std::string& command) {
        return std::system(
            ("cd '" + scratch.path().string() + "' && (" + command + ") >/dev/null 2>&1").c_str());
    }
    std::string pdfsig(const std::string& file) {
        return testsupport::commandOutput("pdfsig '" + native(file).string() + "' 2>&1");
    }
    // Runs the utility on a param.ini, as the suite does, and waits for it to end.
    int runUtility(const std::string& ini, const std::string& env = "") {
        scratch.write("exten/pdf/param.ini", ini);
        scratch.write("exten/pdf/hola.txt", "");
        return sh(env + " ./exten/pdf/FirmaDigital.exe");
    }
    std::string ini(const std::string& tipo, const std::string& valor) {
        return "ORIGENPDF=" + windows("in.pdf") + "\r\nDESTINOPDF=" + windows("out.pdf") +
               "\r\nTIPO=" + tipo + "\r\nVALOR=" + valor + "\r\nSIRECUADRO=NO\r\n";
    }
    bool marker(const char* name) const { return fs::exists(native("exten/pdf") / name); }
};

TEST_F(SignerTest, TheExportSignsWithAPkcs12FileAndDrawsTheBox) {
    auto pages = CREADBHOJA();
    MASHOJA(*pages,
            "0\xB7"
            "64\xB7"
            "64\xB7N|9|0|N|N|N\xB7");
    PdfExport e(nullptr, pages.get(), nullptr, nullptr);
    e.PDFPOSICIONFDYSETUP();
    e.held.firma = std::make_shared<CLDEFFIRMADIGITAL>();
    CLDEFFIRMADIGITAL& f = *e.held.firma;
    f.CTIPO = "FICHERO";
    f.CVALOR = windows("yo.pfx");
    f.CMOTIVO = "Conforme";
    f.CCONTACTO = "ana@example.com";
    f.CUBICACION = "Vigo";
    f.SIRECUADRO = true;
    f.DFILA = 54, f.DCOLUMNA = 4, f.DANCHO = 14, f.DALTO = 5, f.PAGINA = 1;
    f.CRECTEXTO =
        "Firmado por Ana Prueba\xB7"
        "Conforme en Vigo";
    // The real utility; each pause lasts until it has ended, so no clock is involved.
    auto process = std::make_shared<os::Process>();
    e.signingWaiting.start = [process](const fs::path& p, const std::vector<std::string>& a) {
        return process->start(p, a);
    };
    e.signingWaiting.pause = [process](std::chrono::milliseconds) {
        while (process->running())
            std::this_thread::yield();
    };
    ASSERT_TRUE(e.PDFFIRMADIGITAL(windows("in.pdf"), windows("out.pdf")))
        << read(native("exten/pdf/errorFD.err"));
    EXPECT_TRUE(marker("control.fd"));
    EXPECT_FALSE(marker("hola.txt"));
    EXPECT_FALSE(marker("errorFD.err"));
    const std::string report = pdfsig("out.pdf");
    EXPECT_NE(report.find("Signature is Valid"), std::string::npos) << report;
    EXPECT_NE(report.find("Ana Prueba"), std::string::npos) << report;
    EXPECT_NE(report.find("Total document signed"), std::string::npos) << report;
    // What a person may look at: page 1 with its signature box.
    const fs::path out = outputFolder().parent_path() / "pdf";
    fs::create_directories(out);
    fs::copy_file(native("out.pdf"), out / "signed.pdf", fs::copy_options::overwrite_existing);
    sh("pdftoppm -png -r 60 -f 1 -l 1 -singlefile out.pdf '" + (out / "signed-page1").string() +
       "'");
    pages.reset();
    data::JSERVER::closeAll();
}

TEST_F(SignerTest, AnNssDatabaseSigns) {
    ASSERT_EQ(sh("mkdir -p home/.pki/nssdb && certutil -N --empty-password -d sql:home/.pki/nssdb "
                 "&& pk12util -i yo.pfx -d sql:home/.pki/nssdb -W ''"),
              0)
        << "certutil and pk12util (libnss3-tools) are needed";
    EXPECT_EQ(runUtility(ini("ALMACEN", "firma"), "HOME='" + native("home").string() + "'"), 0)
        << read(native("exten/pdf/errorFD.err"));
    const std::string report = pdfsig("out.pdf");
    EXPECT_NE(report.find("Signature is Valid"), std::string::npos) << report;
    EXPECT_FALSE(marker("hola.txt"));
}

TEST_F(SignerTest, FailuresAreWrittenToTheErrorFile) {
    struct Case {
        std::string kind, value, config, error;
    };
    const Case cases[] = {
        {"FICHERO", windows("no.pfx"), "", "no se puede leer"},
        {"FICHERO", windows("in.pdf"), "", "no es un fichero PFX"},
        {"ALMACEN", "nadie", "", "almac\xE9n de certificados"},
        // A module named by the shared configuration file but outside the system's library
        // folders is never loaded.
        {"TARJETA", "", "name = PKCS11\r\nlibrary = " + native("mio.so").string() + "\r\nslot=1",
         "no est\xE1 en las carpetas de bibliotecas del sistema"},
        {"OTRO", "", "", "tipo de certificado desconocido"},
    };
    scratch.write("mio.so", "");
    for (const Case& c : cases) {
        scratch.write("exten/pdf/pkcs11.cfg", c.config);
        EXPECT_EQ(runUtility(ini(c.kind, c.value), "HOME='" + native("vacio").string() + "'"),
                  1 << 8)
            << c.kind;
        EXPECT_NE(read(native("exten/pdf/errorFD.err")).find(c.error), std::string::npos)
            << c.kind << ": " << read(native("exten/pdf/errorFD.err"));
        EXPECT_FALSE(marker("hola.txt"));
        EXPECT_FALSE(fs::exists(native("out.pdf"))) << c.kind;
        fs::remove(native("exten/pdf/errorFD.err"));
    }
}

}  // namespace
}  // namespace merge::testing
