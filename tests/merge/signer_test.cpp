// The signing utility as the export runs it: a PKCS#12 made by openssl and an NSS database made
// by certutil and pk12util sign a PDF that pdfsig finds valid, failures come back through
// errorFD.err, and a card module outside the system's library folders is never loaded.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "common/cipher.h"
#include "data/jserver.h"
#include "merge/pdf_export.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/runtime/codepage.h"
#include "printing/page_table.h"
#include "tests/merge/merge_test_support.h"
#include "tests/merge/minimal_pdf.h"
#include "tests/support/command_output.h"

namespace merge::testing {
namespace {

// A PKCS#12 file with a self-signed certificate valid from `fromDays` to `toDays` days from now,
// for the dates that openssl's command line cannot make.
void writePkcs12(const fs::path& file, const std::string& password, long fromDays, long toDays) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
    X509_gmtime_adj(X509_getm_notBefore(cert), fromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), toDays * 86400);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Ana Prueba"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_set_pubkey(cert, key);
    X509_sign(cert, key, EVP_sha256());
    PKCS12* p12 = PKCS12_create(password.c_str(), "firma", key, cert, nullptr, 0, 0, 0, 0, 0);
    unsigned char* der = nullptr;
    const int n = i2d_PKCS12(p12, &der);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<char*>(der), n);
    OPENSSL_free(der);
    PKCS12_free(p12);
    X509_free(cert);
    EVP_PKEY_free(key);
}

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
        return sh(env + " ./exten/pdf/FirmaDigital.exe 2>preguntas.txt");
    }
    std::string ini(const std::string& tipo, const std::string& valor,
                    const std::string& target = "out.pdf") {
        return "ORIGENPDF=" + windows("in.pdf") + "\r\nDESTINOPDF=" + windows(target) +
               "\r\nTIPO=" + tipo + "\r\nVALOR=" + valor + "\r\nSIRECUADRO=NO\r\n";
    }
    // Runs the utility with its questions answered, line by line, through its real windows;
    // what it asked is left in preguntas.txt.
    int runAnswered(const std::string& ini, const std::string& answers) {
        scratch.write("respuestas.txt", answers);
        // A utility that cannot be answered would wait for ever: the guard ends it.
        return runUtility(ini,
                          "QT_QPA_PLATFORM=offscreen FIRMADIGITAL_RESPUESTAS=3 3<respuestas.txt "
                          "timeout 120");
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
        std::string kind, value, config, error, target = "out.pdf";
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
        {"FICHERO", windows("yo.pfx"), "", "no existe la carpeta del PDF firmado", "falta/out.pdf"},
    };
    scratch.write("mio.so", "");
    for (const Case& c : cases) {
        scratch.write("exten/pdf/pkcs11.cfg", c.config);
        EXPECT_EQ(
            runUtility(ini(c.kind, c.value, c.target), "HOME='" + native("vacio").string() + "'"),
            1 << 8)
            << c.kind;
        EXPECT_NE(read(native("exten/pdf/errorFD.err")).find(c.error), std::string::npos)
            << c.kind << ": " << read(native("exten/pdf/errorFD.err"));
        EXPECT_FALSE(marker("hola.txt"));
        EXPECT_FALSE(fs::exists(native("out.pdf"))) << c.kind;
        fs::remove(native("exten/pdf/errorFD.err"));
    }
}

TEST_F(SignerTest, APasswordIsAskedUntilRightAndAWrongOneIsNamed) {
    writePkcs12(native("clave.pfx"), "Secreta1", -1, 30);
    struct Case {
        std::string answers;
        int status;
        std::string error;
    };
    const Case cases[] = {
        {"Secreta1\n", 0, ""},
        {"mala\nSecreta1\n", 0, ""},
        {"mala\n", 1,
         "contrase\xF1"
         "a incorrecta"},
        {"", 1, "firma cancelada"},
    };
    for (const Case& c : cases) {
        fs::remove(native("out.pdf"));
        EXPECT_EQ(runAnswered(ini("FICHERO", windows("clave.pfx")), c.answers), c.status << 8)
            << c.answers;
        const std::string asked = read(native("preguntas.txt"));
        EXPECT_NE(asked.find("Contrase\xC3\xB1"
                             "a del certificado clave.pfx"),
                  std::string::npos)
            << asked;
        // Each wrong answer is named in the question that follows it.
        EXPECT_EQ(asked.find("incorrecta") != std::string::npos,
                  c.answers.find("mala\n") != std::string::npos)
            << asked;
        if (c.status == 0) {
            EXPECT_FALSE(marker("errorFD.err"));
            const std::string report = pdfsig("out.pdf");
            EXPECT_NE(report.find("Signature is Valid"), std::string::npos) << report;
        } else {
            EXPECT_NE(read(native("exten/pdf/errorFD.err")).find(c.error), std::string::npos)
                << read(native("exten/pdf/errorFD.err"));
            EXPECT_FALSE(fs::exists(native("out.pdf")));
        }
        EXPECT_FALSE(marker("hola.txt"));
    }
}

TEST_F(SignerTest, ACertificateOutsideItsDatesIsSignedOnlyWhenTheUserSaysSo) {
    struct Case {
        long from, to;
        std::string answer, problem;
        int status;
    };
    const Case cases[] = {
        {-60, -1, "N", "caduc\xF3", 1},
        {2, 30, "N", "no es v\xE1lido hasta", 1},
        {-60, -1, "S", "caduc\xF3", 0},
    };
    for (const Case& c : cases) {
        fs::remove(native("out.pdf"));
        fs::remove(native("exten/pdf/errorFD.err"));
        writePkcs12(native("fechas.pfx"), "", c.from, c.to);
        EXPECT_EQ(runAnswered(ini("FICHERO", windows("fechas.pfx")), c.answer + "\n"),
                  c.status << 8)
            << c.problem;
        const std::string utf8Problem = rt::cp::ansiToUtf8(c.problem);
        EXPECT_NE(read(native("preguntas.txt")).find(utf8Problem), std::string::npos)
            << read(native("preguntas.txt"));
        if (c.status == 0) {
            const std::string report = pdfsig("out.pdf");
            EXPECT_NE(report.find("Certificate has Expired"), std::string::npos) << report;
        } else {
            EXPECT_NE(read(native("exten/pdf/errorFD.err")).find(c.problem), std::string::npos);
            EXPECT_FALSE(fs::exists(native("out.pdf")));
        }
    }
}

}  // namespace
}  // namespace merge::testing
