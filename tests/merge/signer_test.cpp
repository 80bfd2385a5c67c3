// The signing utility as the export runs it: a PKCS#12 made by openssl and an NSS database made
// by certutil and pk12util sign a PDF that pdfsig finds valid, failures come back through
// errorFD.err, and a card module outside the system's library folders is never loaded. The
// files it is given survive refusals, kills and a full disk; its texts read back through qpdf
// and pdftotext.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/signer/credentials.h"
#include "app/signer/pdf_sign.h"
#include "common/cipher.h"
#include "data/jserver.h"
#include "merge/pdf_export.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/runtime/codepage.h"
#include "printing/page_table.h"
#include "tests/merge/merge_test_support.h"
#include "tests/merge/minimal_pdf.h"
#include "tests/platform/dbf/faulty_disk.h"
#include "tests/support/command_output.h"
#include "tests/support/swapped_at_open.h"
#include "tests/support/tree_snapshot.h"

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
        fs::copy_file(binaryFolder() / "tests/merge/FirmaDigitalScripted",
                      native("exten/pdf/FirmaDigitalScripted"));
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
    int runUtility(const std::string& ini, const std::string& env = "",
                   const std::string& program = "FirmaDigital.exe") {
        scratch.write("exten/pdf/param.ini", ini);
        scratch.write("exten/pdf/hola.txt", "");
        return sh(env + " ./exten/pdf/" + program + " 2>preguntas.txt");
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
                          "timeout 120",
                          "FirmaDigitalScripted");
    }
    bool marker(const char* name) const { return fs::exists(native("exten/pdf") / name); }
    bool valid(const std::string& file, size_t signatures = 1) {
        const std::string report = pdfsig(file);
        size_t found = 0;
        for (size_t at = report.find("Signature is Valid"); at != std::string::npos;
             at = report.find("Signature is Valid", at + 1))
            ++found;
        return found == signatures && report.find("Total document signed") != std::string::npos;
    }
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

// The utility's folder may be open to every user, and its signals can be planted there as links
// to another user's files once the program has cleared them: the utility makes its signals
// anew, writes nothing through the links, and still says why it failed.
TEST_F(SignerTest, SignalsPlantedAsLinksLeadNothingOut) {
    const ostest::ScratchFolder outside;
    outside.write("victim.txt", "lo que otro usuario guarda");
    fs::create_symlink(outside.path() / "victim.txt", native("exten/pdf/control.fd"));
    fs::create_symlink(outside.path() / "nuevo", native("exten/pdf/errorFD.err"));
    const auto before = testsupport::treeSnapshot(outside.path());
    EXPECT_EQ(runUtility(ini("FICHERO", windows("no.pfx"))), 1 << 8);
    EXPECT_EQ(testsupport::treeSnapshot(outside.path()), before);
    for (const char* signal : {"control.fd", "errorFD.err"})
        EXPECT_FALSE(fs::is_symlink(native("exten/pdf") / signal)) << signal;
    EXPECT_NE(read(native("exten/pdf/errorFD.err")).find("no se puede leer"), std::string::npos);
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

// The utility a person runs asks the person alone: the descriptor that answers the tests' build
// answers nothing there, and the prompt waits for a person until the guard ends it, nothing
// signed. Run with no parameters to read, it says so and leaves its folder as it was.
TEST_F(SignerTest, TheShippedUtilityTakesNoAnswersFromTheEnvironmentAndSaysWhatItNeeds) {
    writePkcs12(native("clave.pfx"), "Secreta1", -1, 30);
    scratch.write("respuestas.txt", "Secreta1\n");
    EXPECT_EQ(runUtility(ini("FICHERO", windows("clave.pfx")),
                         "QT_QPA_PLATFORM=offscreen FIRMADIGITAL_RESPUESTAS=3 3<respuestas.txt "
                         "timeout 5"),
              124 << 8);
    EXPECT_FALSE(fs::exists(native("out.pdf")));
    const std::string shipped = read(native("exten/pdf/FirmaDigital.exe"));
    EXPECT_EQ(shipped.find("FIRMADIGITAL_RESPUESTAS"), std::string::npos);
    EXPECT_NE(read(native("exten/pdf/FirmaDigitalScripted")).find("FIRMADIGITAL_RESPUESTAS"),
              std::string::npos);

    for (const char* name : {"param.ini", "hola.txt", "control.fd", "errorFD.err"})
        fs::remove(native("exten/pdf") / name);
    EXPECT_EQ(sh("./exten/pdf/FirmaDigital.exe 2>preguntas.txt"), 2 << 8);
    const std::string said = read(native("preguntas.txt"));
    EXPECT_EQ(said.rfind("FirmaDigital: no hay param.ini en ", 0), 0u) << said;
    EXPECT_NE(said.find("Uso: FirmaDigital"), std::string::npos) << said;
    EXPECT_FALSE(marker("control.fd"));
    EXPECT_FALSE(marker("errorFD.err"));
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

TEST_F(SignerTest, ADocumentSignedOntoItselfTwiceHoldsTwoValidSignaturesUnderTheirOwnNames) {
    for (size_t round = 1; round <= 2; ++round) {
        ASSERT_EQ(runUtility(ini("FICHERO", windows("yo.pfx"), "in.pdf")), 0)
            << read(native("exten/pdf/errorFD.err"));
        EXPECT_TRUE(valid("in.pdf", round)) << pdfsig("in.pdf");
    }
    const std::string report = pdfsig("in.pdf");
    EXPECT_NE(report.find("Signature Field Name: Firma1"), std::string::npos) << report;
    EXPECT_NE(report.find("Signature Field Name: Firma2"), std::string::npos) << report;
    const std::string json =
        testsupport::commandOutput("qpdf --json '" + native("in.pdf").string() + "'");
    EXPECT_NE(json.find("\"fullname\": \"Firma2\""), std::string::npos) << "qpdf is needed";
    EXPECT_FALSE(marker("errorFD.err"));
}

TEST_F(SignerTest, ARefusedCertificateLeavesTheSourceAndTheTargetAsTheyWere) {
    writePkcs12(native("clave.pfx"), "Secreta1", -1, 30);
    writePkcs12(native("caducado.pfx"), "", -60, -1);
    const std::string pdf = minimalPdf(2);
    struct Case {
        const char* certificate;
        const char* answers;
        const char* target;
    };
    const Case cases[] = {
        {"clave.pfx", "mala\n", "in.pdf"},
        {"clave.pfx", "", "out.pdf"},
        {"caducado.pfx", "N\n", "in.pdf"},
        {"caducado.pfx", "N\n", "out.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + " onto " + c.target);
        scratch.write("in.pdf", pdf);
        scratch.write("out.pdf",
                      "lo que hab\xED"
                      "a");
        scratch.write("preguntas.txt", "");
        scratch.write("respuestas.txt", "");
        const std::vector<std::string> before = ostest::namesIn(scratch.path());
        EXPECT_EQ(runAnswered(ini("FICHERO", windows(c.certificate), c.target), c.answers), 1 << 8);
        EXPECT_EQ(read(native("in.pdf")), pdf);
        if (std::string(c.target) == "out.pdf") {
            EXPECT_EQ(read(native("out.pdf")),
                      "lo que hab\xED"
                      "a");
        }
        EXPECT_EQ(ostest::namesIn(scratch.path()), before);
    }
}

// What openssl writes with -legacy (RC2-40 certificates, a 3DES key) signs with its password.
TEST_F(SignerTest, AnOlderPkcs12FileSignsWithItsPassword) {
    ASSERT_EQ(sh("openssl pkcs12 -export -legacy -inkey k.pem -in c.pem -name firma "
                 "-out viejo.pfx -passout pass:Vieja1"),
              0);
    ASSERT_NE(testsupport::commandOutput("cd '" + scratch.path().string() +
                                         "' && openssl pkcs12 -info -legacy -noout -in viejo.pfx "
                                         "-passin pass:Vieja1 2>&1")
                  .find("40BitRC2"),
              std::string::npos);
    EXPECT_EQ(runAnswered(ini("FICHERO", windows("viejo.pfx")), "Vieja1\n"), 0)
        << read(native("exten/pdf/errorFD.err"));
    EXPECT_TRUE(valid("out.pdf")) << pdfsig("out.pdf");
}

TEST_F(SignerTest, TheTextsReadBackThroughQpdfAndPdftotext) {
    struct Case {
        std::string text;   // CP1252
        std::string read;   // UTF-8
        std::string shown;  // UTF-8, as the box shows it
    };
    const Case cases[] = {
        // Held by PDFDocEncoding.
        {"Pago de 5 \x80 al Se\xF1or", "Pago de 5 € al Señor", "Pago de 5 € al Señor"},
        // A soft hyphen is not, so the text goes in UTF-16; the box shows it as a hyphen.
        {"Se\xAD"
         "al de 5 \x80 \x93ya\x94",
         "Se\u00AD"
         "al de 5 € “ya”",
         "Se-al de 5 € “ya”"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        fs::remove(native("out.pdf"));
        const std::string box = "TEXTORECUADRO=" + c.text +
                                "\xB7"
                                "Firmado en Espa\xF1"
                                "a\r\n"
                                "FILARECUADRO=132\r\nCOLUMNARECUADRO=37\r\nALTORECUADRO=66\r\n"
                                "ANCHORECUADRO=200\r\nPAGINA=1\r\n";
        std::string text = ini("FICHERO", windows("yo.pfx"));
        text.replace(text.find("SIRECUADRO=NO"), 13, "SIRECUADRO=SI\r\n" + box);
        text += "MOTIVO=" + c.text + "\r\nUBICACION=" + c.text + "\r\nCONTACTO=" + c.text + "\r\n";
        ASSERT_EQ(runUtility(text), 0) << read(native("exten/pdf/errorFD.err"));
        EXPECT_TRUE(valid("out.pdf"));
        const std::string json =
            testsupport::commandOutput("qpdf --json '" + native("out.pdf").string() + "'");
        for (const char* key : {"/Reason", "/Location", "/ContactInfo"})
            EXPECT_NE(json.find("\"" + std::string(key) + "\": \"u:" + c.read + "\""),
                      std::string::npos)
                << key << " (qpdf is needed)";
        const std::string page =
            testsupport::commandOutput("pdftotext '" + native("out.pdf").string() + "' -");
        EXPECT_NE(page.find(c.shown), std::string::npos) << page;
        EXPECT_NE(page.find("Firmado en España"), std::string::npos) << page;
    }
}

// The signing run in a child process that dies just before its nth change to a file, at every
// change a signing makes, and on a disk that fills up part way: the source stays byte for byte
// and the target holds what it held or the whole signed document.
TEST_F(SignerTest, AKillOrAFullDiskLeavesTheOldFileOrTheSignedOne) {
    // Large enough to be written in several pieces.
    const std::string pdf = minimalPdf(1200);
    const std::string old =
        "lo que hab\xED"
        "a";
    const signer::CmsSigner cms = signer::pkcs12Signer(
        native("yo.pfx"), [](const std::string&) -> std::optional<std::string> { return {}; });
    signer::SignatureInfo info;
    info.reason = "Conforme";
    auto sign = [&](const std::string& target) {
        signer::signPdf(native("in.pdf").string(), native(target).string(), info, cms);
    };
    uint64_t changes = 0;
    {
        scratch.write("in.pdf", pdf);
        dbf::testing::FaultyDisk counting;
        sign("out.pdf");
        changes = counting.changes();
        ASSERT_TRUE(valid("out.pdf"));
    }
    ASSERT_GE(changes, 4u);
    for (const char* target : {"in.pdf", "out.pdf"}) {
        for (uint64_t n = 1; n <= changes + 1; ++n) {
            SCOPED_TRACE(std::string(target) + ", killed before change " + std::to_string(n));
            scratch.write("in.pdf", pdf);
            scratch.write("out.pdf", old);
            const bool killed = dbf::testing::runKilledBefore(n, [&] { sign(target); });
            EXPECT_EQ(killed, n <= changes);
            const std::string now = read(native(target));
            if (std::string(target) == "out.pdf") {
                EXPECT_EQ(read(native("in.pdf")), pdf);
            }
            if (now != (std::string(target) == "in.pdf" ? pdf : old))
                EXPECT_TRUE(valid(target)) << "neither the old file nor the signed one";
            else
                EXPECT_TRUE(killed);
        }
        for (const uint64_t room : {uint64_t{0}, uint64_t{pdf.size() / 2}}) {
            SCOPED_TRACE(std::string(target) + ", room " + std::to_string(room));
            scratch.write("in.pdf", pdf);
            scratch.write("out.pdf", old);
            const std::vector<std::string> before = ostest::namesIn(scratch.path());
            {
                dbf::testing::FaultyDisk full(0, room);
                EXPECT_THROW(sign(target), std::runtime_error);
            }
            EXPECT_EQ(read(native("in.pdf")), pdf);
            EXPECT_EQ(read(native("out.pdf")), old);
            EXPECT_EQ(ostest::namesIn(scratch.path()), before);
        }
    }
}

// The target's folder may be one others write: the file made beside the target, swapped for a
// link to another user's file whenever it is opened by its name, leads nothing out. The target
// keeps what it held, and the failure is told.
TEST_F(SignerTest, TheFileBesideTheTargetSwappedForALinkLeadsNothingOut) {
    const ostest::ScratchFolder shared, outside;
    shared.write("firmado.pdf", "el de ayer");
    outside.write("victim.txt", "lo que otro usuario guarda");
    scratch.write("in.pdf", minimalPdf(2));
    const auto before = testsupport::treeSnapshot(outside.path());
    const signer::CmsSigner cms = signer::pkcs12Signer(
        native("yo.pfx"), [](const std::string&) -> std::optional<std::string> { return {}; });
    const signer::SignatureInfo info;
    const std::string target = (shared.path() / "firmado.pdf").string();
    auto sign = [&] { signer::signPdf(native("in.pdf").string(), target, info, cms); };
    const testsupport::SwappedAtOpen run =
        testsupport::runWithNamesSwappedAtOpen(shared.path(), outside.path() / "victim.txt", [&] {
            try {
                sign();
            } catch (const std::runtime_error& e) {
                scratch.write("told.txt", e.what());
            }
        });
    if (run.status < 0) GTEST_SKIP() << "the signing cannot be traced here";
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(run.swapped.empty());
    EXPECT_EQ(testsupport::treeSnapshot(outside.path()), before);
    EXPECT_EQ(testsupport::treeSnapshot(shared.path()),
              (std::map<std::string, std::string>{{"firmado.pdf", "el de ayer"}}));
    EXPECT_EQ(read(native("told.txt")), "no se pudo escribir " + target);
    // Left alone, the document is signed.
    sign();
    EXPECT_EQ(shared.read("firmado.pdf").substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace merge::testing
