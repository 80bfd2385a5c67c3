// The PDF export without its window: the orders file, the held orders of the first page, the
// signature box in points, param.ini, the signing utility's marker protocol under a clock of our
// own, and the whole road through the real generator to a PDF that poppler reads.
#include "merge/pdf_export.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "common/cipher.h"
#include "common/dialog_result.h"
#include "common/integrity.h"
#include "data/jserver.h"
#include "platform/os/paths.h"
#include "printing/page_table.h"
#include "tests/merge/merge_test_support.h"
#include "tests/printing/page_text.h"
#include "tests/support/byte_files.h"
#include "tests/support/command_output.h"
#include "tests/support/swapped_at_open.h"
#include "tests/support/swapped_names.h"
#include "tests/support/tree_snapshot.h"

namespace merge::testing {
namespace {

using printing::testing::dots;

std::string setupLine(int rows = 64, int cols = 64) {
    return dots("0~" + std::to_string(rows) + "~" + std::to_string(cols) + "~N|9|0|N|N|N~");
}
std::string pageText(const std::string& text) {
    return setupLine() + dots("\n1~" + text + "~10~5~40~2~~1~0");
}

// A preview's export whose person names the pages of `chosen`.
class TestExport : public PdfExport {
  public:
    using PdfExport::copiaDestino;
    using PdfExport::PdfExport;
    std::vector<int64_t> LISTADETERMINADAS() override { return chosen; }
    void PDFCORREO(std::string_view cFile) override { mailed.emplace_back(cFile); }
    std::vector<int64_t> chosen;
    std::vector<std::string> mailed;
};

// Builds pending pages and counts the requests.
struct LateOwner : printing::PageBuilder {
    std::vector<int64_t> asked;
    std::optional<std::string> IMP_HOJADIFERIDA(QWidget*, int64_t n, bool) override {
        asked.push_back(n);
        return pageText("tarde " + std::to_string(n));
    }
};

// The value of one "Name:   value" line of pdfinfo.
std::string infoField(const std::string& info, const std::string& name) {
    const size_t at = info.find(name + ":");
    if (at == std::string::npos) return {};
    const size_t start = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

std::string run(const std::string& command) {
    return testsupport::commandOutput(command);
}

class PdfExportTest : public MergeTest {
  protected:
    void SetUp() override {
        MergeTest::SetUp();
        fs::create_directories(native("exten/pdf"));
        pages = CREADBHOJA();
    }
    void TearDown() override {
        pages.reset();
        data::JSERVER::closeAll();
        MergeTest::TearDown();
    }
    std::unique_ptr<TestExport> exporter(printing::PageBuilder* builder = nullptr) {
        auto e = std::make_unique<TestExport>(nullptr, pages.get(), nullptr, builder);
        e->jobWaiting = scriptedProcesses();
        return e;
    }
    // A signing utility the control file accepts.
    void installUtility() {
        const std::string content = "#!/bin/sh\nexit 0\n";
        const fs::path utility = native("exten/pdf/" + ROTULOFD());
        scratch.write("exten/pdf/" + ROTULOFD(), content);
        fs::permissions(utility, fs::perms::owner_all);
        const std::string name = ROTULOFD();
        scratch.write("exten/pdf/" + name.substr(0, name.size() - 3) + "con", controlText(content));
    }
    std::string pdfFile(const std::string& name) const { return native("exten/pdf/" + name); }

    std::unique_ptr<data::JSERVER> pages;
};

TEST_F(PdfExportTest, OrdersFileOfOnePageHasTheHeaderThePageAndOneH) {
    MASHOJA(*pages, pageText("Hola"));
    startup::GAJIMPANCHO = 100;
    auto e = exporter();
    const std::string file = e->PDFCREAFICHEROORDENES(e->LISTAELEGIDOS(false));
    EXPECT_EQ(file.rfind(GTMP + "T_", 0), 0u) << file;
    EXPECT_EQ(os::resolve(file).extension(), ".txt");
    const std::string fonts = GETSPECIALFOLDER(CSIDL_FONTS);
    EXPECT_EQ(read(os::resolve(file)),
              dots("S~2100~2970~100~0~") + fonts + "\r\n" + pageText("Hola") + "\r\nH\r\n");
    EXPECT_EQ(dialogs->texts("wait-open"), std::vector<std::string>{"TOMANDO_DATOS "});
    EXPECT_EQ(dialogs->numbers("wait-position"), std::vector<int64_t>{1});
}

TEST_F(PdfExportTest, ChosenPagesComeAscendingAndPendingOnesAreBuiltFirst) {
    MASHOJA(*pages, pageText("uno"));
    MASHOJA(*pages, std::nullopt);
    MASHOJA(*pages, std::nullopt);
    LateOwner owner;
    auto e = exporter(&owner);
    e->chosen = {1, 3};
    EXPECT_EQ(e->LISTAELEGIDOS(true), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(e->LISTAELEGIDOS(false), (std::vector<int64_t>{1, 2, 3}));
    const std::optional<PdfOrdersFile> orders =
        readPdfOrders(os::resolve(e->PDFCREAFICHEROORDENES({1, 3})));
    ASSERT_TRUE(orders);
    EXPECT_EQ(orders->pages, (std::vector<std::string>{pageText("uno"), pageText("tarde 3")}));
    EXPECT_EQ(owner.asked, std::vector<int64_t>{3});
}

TEST_F(PdfExportTest, FirstPageOrdersTheLaterOfEachTypeHeld) {
    MASHOJA(*pages, setupLine(10, 20) + "\r\n" + setupLine(50, 60) +
                        dots("\n6~0~54~4~14~5\n6~0~40~3~12~4\n2~1~1~1~1~1"));
    auto e = exporter();
    e->PDFPOSICIONFDYSETUP();
    ASSERT_TRUE(e->held.setup && e->held.firma);
    EXPECT_EQ(e->held.setup->NFILAS, 50);
    EXPECT_EQ(e->held.setup->NCOLUMNAS, 60);
    EXPECT_EQ(e->held.firma->DFILA, 40);
    EXPECT_EQ(e->held.firma->DANCHO, 12);
}

TEST_F(PdfExportTest, BoxInPoints) {
    struct Case {
        int rows, cols;
        double fila, columna, ancho, alto;
        int ptsFila, ptsColumna, ptsAlto, ptsAncho;
    };
    const Case cases[] = {
        {64, 64, 54, 4, 14, 5, 132, 37, 66, 130},
        // The box's bottom edge on the last row: its top is its height above the page's bottom.
        {64, 64, 59, 4, 14, 5, 66, 37, 66, 130},
    };
    for (const Case& c : cases) {
        CLDEFSETUP setup;
        setup.NFILAS = c.rows;
        setup.NCOLUMNAS = c.cols;
        CLDEFFIRMADIGITAL f;
        f.DFILA = c.fila, f.DCOLUMNA = c.columna, f.DANCHO = c.ancho, f.DALTO = c.alto;
        ASSERT_TRUE(convierteRecuadro(f, &setup, {2100, 2970}));
        EXPECT_EQ(f.PTSFILA, c.ptsFila);
        EXPECT_EQ(f.PTSCOLUMNA, c.ptsColumna);
        EXPECT_EQ(f.PTSALTO, c.ptsAlto);
        EXPECT_EQ(f.PTSANCHO, c.ptsAncho);
    }
    CLDEFFIRMADIGITAL f;
    CLDEFSETUP empty;
    EXPECT_FALSE(convierteRecuadro(f, nullptr, {2100, 2970}));
    EXPECT_FALSE(convierteRecuadro(f, &empty, {2100, 2970}));
}

TEST_F(PdfExportTest, ParamIniIsByteExact) {
    CLDEFFIRMADIGITAL f;
    f.CTIPO = "FICHERO";
    f.CVALOR = "c:\\certs\\yo.pfx";
    f.CMOTIVO = "Conforme";
    f.SIRECUADRO = true;
    f.CRECTEXTO =
        "Firmado\xB7"
        "Conforme";
    f.PTSFILA = 132, f.PTSCOLUMNA = 37, f.PTSALTO = 66, f.PTSANCHO = 130, f.PAGINA = 1;
    EXPECT_EQ(paramIni(f, "c:\\tmp\\T_1.pdf", "c:\\PDFs\\Factura.pdf"),
              "ORIGENPDF=c:\\tmp\\T_1.pdf\r\nDESTINOPDF=c:\\PDFs\\Factura.pdf\r\n"
              "TIPO=FICHERO\r\nVALOR=c:\\certs\\yo.pfx\r\nMOTIVO=Conforme\r\nSIRECUADRO=SI\r\n"
              "TEXTORECUADRO=Firmado\xB7"
              "Conforme\r\nFILARECUADRO=132\r\nCOLUMNARECUADRO=37\r\n"
              "ALTORECUADRO=66\r\nANCHORECUADRO=130\r\nPAGINA=1\r\n");
    f.SIRECUADRO = false;
    f.CMOTIVO.clear();
    EXPECT_EQ(paramIni(f, "a.pdf", "b.pdf"),
              "ORIGENPDF=a.pdf\r\nDESTINOPDF=b.pdf\r\nTIPO=FICHERO\r\n"
              "VALOR=c:\\certs\\yo.pfx\r\nSIRECUADRO=NO\r\n");
}

TEST_F(PdfExportTest, DamagedOrdersFilesAreRefused) {
    const std::pair<const char*, bool> cases[] = {
        {"S\xB7"
         "2100\xB7"
         "2970\xB7"
         "0\xB7"
         "0\xB7"
         "f\r\nx\r\nH\r\n",
         true},
        {"S\xB7"
         "2100\xB7"
         "2970\xB7"
         "0\xB7"
         "0\xB7"
         "f\r\nx\r\n",
         false},  // no closing H
        {"S\xB7"
         "2100\xB7"
         "2970\r\nH\r\n",
         false},  // short header
        {"X\xB7"
         "2100\xB7"
         "2970\xB7"
         "0\xB7"
         "0\xB7"
         "f\r\n",
         false},
        {"S\xB7"
         "0\xB7"
         "2970\xB7"
         "0\xB7"
         "0\xB7"
         "f\r\n",
         false},
    };
    for (const auto& [text, ok] : cases) {
        scratch.write("o.txt", text);
        EXPECT_EQ(readPdfOrders(native("o.txt")).has_value(), ok) << text;
    }
    EXPECT_FALSE(readPdfOrders(native("missing.txt")));
}

// The utility's side of the protocol, poll by poll: what it has done after so many polls.
struct UtilityScript {
    bool starts = true;
    int controlAt = -1;   // control.fd appears at this poll (-1 never)
    int endAt = -1;       // hola.txt goes at this poll (-1 never)
    std::string error{};  // errorFD.err written at the end
};

class SigningTest : public PdfExportTest {
  protected:
    std::unique_ptr<TestExport> signer(const UtilityScript& s) {
        auto e = exporter();
        e->held.firma = std::make_shared<CLDEFFIRMADIGITAL>();
        e->held.firma->CTIPO = "TARJETA";
        e->signingWaiting.start = [this, s](const fs::path& p, const std::vector<std::string>&) {
            startedUtility = p;
            if (s.controlAt == 0) scratch.write("exten/pdf/control.fd", "");
            return s.starts;
        };
        e->signingWaiting.pause = [this, s](std::chrono::milliseconds d) {
            if (startedUtility.empty()) return;  // waiting for its turn: no utility runs yet
            ++polls;
            EXPECT_EQ(d.count(), 100);
            if (polls == s.controlAt) scratch.write("exten/pdf/control.fd", "");
            if (polls == s.endAt) {
                if (!s.error.empty()) scratch.write("exten/pdf/errorFD.err", s.error);
                fs::remove(pdfFile("hola.txt"));
            }
        };
        return e;
    }
    int polls = 0;
    fs::path startedUtility;
};

TEST_F(SigningTest, AUtilityThatFinishesSigns) {
    installUtility();
    scratch.write("exten/pdf/errorFD.err", "viejo");
    scratch.write("destino.pdf", "viejo");
    auto e = signer({.controlAt = 3, .endAt = 5});
    EXPECT_TRUE(e->PDFFIRMADIGITAL(windows("origen.pdf"), windows("destino.pdf")));
    EXPECT_EQ(polls, 5);
    EXPECT_EQ(startedUtility, native("exten/pdf/" + ROTULOFD()));
    EXPECT_FALSE(fs::exists(native("destino.pdf")));  // the old target went first
    EXPECT_EQ(read(pdfFile("param.ini")), "ORIGENPDF=" + windows("origen.pdf") +
                                              "\r\nDESTINOPDF=" + windows("destino.pdf") +
                                              "\r\nTIPO=TARJETA\r\nVALOR=\r\nSIRECUADRO=NO\r\n");
    EXPECT_TRUE(dialogs->calls("box").empty());
}

// Two programs of one installation signing at once take turns at the utility's files: a
// program signing while another's utility ran wrote its own parameters over the other's, so
// the other's document was signed with its card into its target.
TEST_F(SigningTest, TwoProgramsSigningAtOnceEachGiveTheUtilityTheirOwnParameters) {
    installUtility();
    const fs::path running = native("running"), go = native("go");
    // A program signing `document` in a process of its own; its utility, once started, reads
    // the parameters after `held` returns. 0 when it signed with its own parameters.
    auto sign = [&](const std::string& document, const std::function<void()>& held) {
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        auto e = signer({.controlAt = 1, .endAt = 2});
        auto script = e->signingWaiting.pause;
        std::string read;
        e->signingWaiting.pause = [&](std::chrono::milliseconds d) {
            if (!startedUtility.empty() && polls == 1) {
                held();
                read = testsupport::readBytes(pdfFile("param.ini"));
            }
            script(d);
        };
        const bool signedIt = e->PDFFIRMADIGITAL(windows(document), windows("f_" + document));
        ::_exit(signedIt && read.starts_with("ORIGENPDF=" + windows(document) + "\r\n") ? 0 : 1);
    };
    const pid_t first = sign("a.pdf", [&] {
        testsupport::writeBytes(running, "");
        while (!fs::exists(go))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!fs::exists(running))
        ASSERT_EQ(childStatus(first, WNOHANG), -2)
            << "the first signing ended before its utility ran";
    const pid_t second = sign("b.pdf", [] {});
    // Where nothing makes it wait, the second signing runs its course meanwhile.
    int secondEnded = statusIfEndingSoon(second);
    testsupport::writeBytes(go, "");
    EXPECT_EQ(childStatus(first), 0);
    if (secondEnded == -2) secondEnded = childStatus(second);
    EXPECT_EQ(secondEnded, 0);
}

TEST_F(SigningTest, ADocumentSignedOntoItselfIsNotDeletedFirst) {
    installUtility();
    scratch.write("firmar.pdf", "el documento");
    auto e = signer({.controlAt = 1, .endAt = 2});
    EXPECT_TRUE(e->PDFFIRMADIGITAL(windows("firmar.pdf"), windows("FIRMAR.PDF")));
    EXPECT_EQ(read(native("firmar.pdf")), "el documento");
}

TEST_F(SigningTest, TheMarkerProtocolsFailures) {
    struct Case {
        const char* name;
        UtilityScript script;
        std::vector<gui::Button> answers;
        bool signs;
        int polls;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"never starts working",
         {.endAt = -1},
         {},
         false,
         101,
         {"NO_POSIBLE_EJECUTAR_UTILIDAD_FIRMADO "}},
        // 25 seconds: one question after about 20, No gives it ten more.
        {"slow, No",
         {.controlAt = 2, .endAt = 250},
         {gui::Button::No},
         true,
         250,
         {"DEMASIADO_TIEMPO "}},
        {"slow, Yes",
         {.controlAt = 2, .endAt = 250},
         {gui::Button::Yes},
         false,
         201,
         {"DEMASIADO_TIEMPO "}},
        {"reports an error",
         {.controlAt = 1, .endAt = 2, .error = "Clave incorrecta"},
         {},
         false,
         2,
         {"ERROR_AL_FIRMAR Clave incorrecta"}},
        // A program that cannot start at all is told at once.
        {"cannot start",
         {.starts = false},
         {},
         false,
         0,
         {"NO_POSIBLE_EJECUTAR_UTILIDAD_FIRMADO "}},
    };
    installUtility();
    for (const Case& c : cases) {
        dialogs.reset();
        dialogs = std::make_unique<gui::ScriptedDialogs>();
        for (gui::Button b : c.answers)
            dialogs->answerBox(b);
        // A stale marker of an earlier run does not count.
        scratch.write("exten/pdf/control.fd", "");
        polls = 0;
        auto e = signer(c.script);
        EXPECT_EQ(e->PDFFIRMADIGITAL("a.pdf", windows("b.pdf")), c.signs) << c.name;
        EXPECT_EQ(polls, c.polls) << c.name;
        std::vector<std::string> boxes;
        for (const auto& call : dialogs->calls("box"))
            boxes.push_back(call.text);
        EXPECT_EQ(boxes, c.boxes) << c.name;
    }
}

// The folder of the signing utility may be open to every user: param.ini and the start marker
// planted there as links to another user's files, or to names not there yet, are never written
// through. The links go, the files are written in their place, and nothing outside changes.
TEST_F(SigningTest, ParametersAndMarkerPlantedAsLinksLeadNothingOut) {
    installUtility();
    const ostest::ScratchFolder outside;
    scratch.write("destino.pdf", "viejo");
    for (const char* planted : {"param.ini", "hola.txt"}) {
        SCOPED_TRACE(planted);
        dialogs.reset();
        dialogs = std::make_unique<gui::ScriptedDialogs>();
        startedUtility.clear();
        polls = 0;
        outside.write("victim.txt", "lo que otro usuario guarda");
        std::error_code ec;
        fs::remove(outside.path() / "nuevo", ec);
        fs::remove(pdfFile("param.ini"), ec);
        fs::remove(pdfFile("hola.txt"), ec);
        fs::create_symlink(outside.path() / "victim.txt", pdfFile(planted));
        fs::create_symlink(outside.path() / "nuevo",
                           pdfFile(std::string(planted) == "param.ini" ? "hola.txt" : "param.ini"));
        const auto before = testsupport::treeSnapshot(outside.path());
        auto e = signer({.controlAt = 1, .endAt = 2});
        EXPECT_TRUE(e->PDFFIRMADIGITAL(windows("origen.pdf"), windows("destino.pdf")));
        EXPECT_EQ(testsupport::treeSnapshot(outside.path()), before);
        EXPECT_FALSE(fs::is_symlink(pdfFile("param.ini")));
        EXPECT_EQ(read(pdfFile("param.ini")).rfind("ORIGENPDF=" + windows("origen.pdf"), 0), 0u);
        EXPECT_TRUE(dialogs->calls("box").empty());
    }
}

// An error file planted as a pipe while the utility runs does not hang the program: signing
// ends as failed, the pipe is left where it is.
TEST_F(SigningTest, AnErrorFilePlantedAsAPipeIsNotWaitedOn) {
    installUtility();
    auto e = signer({.controlAt = 1});
    e->signingWaiting.pause = [this](std::chrono::milliseconds) {
        if (++polls == 1) scratch.write("exten/pdf/control.fd", "");
        if (polls != 2) return;
        ASSERT_EQ(::mkfifo(pdfFile("errorFD.err").c_str(), 0666), 0);
        fs::remove(pdfFile("hola.txt"));
    };
    EXPECT_FALSE(e->PDFFIRMADIGITAL(windows("origen.pdf"), windows("destino.pdf")));
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error), std::vector<std::string>{"ERROR_AL_FIRMAR "});
    EXPECT_EQ(fs::status(pdfFile("errorFD.err")).type(), fs::file_type::fifo);
}

TEST_F(SigningTest, AnAlteredUtilityIsNotStarted) {
    installUtility();
    scratch.write("exten/pdf/" + ROTULOFD(), "otra cosa");
    auto e = signer({});
    EXPECT_FALSE(e->PDFFIRMADIGITAL("a.pdf", windows("b.pdf")));
    EXPECT_TRUE(startedUtility.empty());
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"ERROR_FICHERO_GESTION_FIRMA "});
}

TEST_F(SigningTest, ATargetThatWillNotGoIsAskedAboutUntilNo) {
    installUtility();
    fs::create_directories(native("ocupado.pdf/dentro"));  // a folder deletes as no file does
    dialogs->answerBox(gui::Button::Yes);
    dialogs->answerBox(gui::Button::No);
    auto e = signer({});
    EXPECT_FALSE(e->PDFFIRMADIGITAL("a.pdf", windows("ocupado.pdf")));
    EXPECT_EQ(dialogs->calls("box").size(), 2u);
    EXPECT_EQ(dialogs->calls("box")[0].text,
              "INTENTAMOS_LEER_DE_NUEVO " + os::displayPath(windows("ocupado.pdf")));
    EXPECT_TRUE(startedUtility.empty());
}

TEST_F(SigningTest, ABoxWithoutAGridIsLeftOut) {
    MASHOJA(*pages, dots("1~sin rejilla~1~1~5~2~~1~0"));
    installUtility();
    auto e = signer({.controlAt = 1, .endAt = 1});
    e->PDFPOSICIONFDYSETUP();
    e->held.firma = std::make_shared<CLDEFFIRMADIGITAL>();
    e->held.firma->SIRECUADRO = true;
    e->held.firma->DFILA = 3;
    EXPECT_TRUE(e->PDFFIRMADIGITAL("a.pdf", windows("b.pdf")));
    EXPECT_NE(read(pdfFile("param.ini")).find("SIRECUADRO=NO\r\n"), std::string::npos);
}

class ExportRoadTest : public PdfExportTest {
  protected:
    void SetUp() override {
        PdfExportTest::SetUp();
        fs::create_directories(native("exten/bin"));
        fs::copy_file(binaryFolder() / "exten/bin/ZadadiRudivu", native("exten/bin/ZadadiRudivu"));
        fs::create_directories(native("PDFs"));
    }
    PdfOptions options() const {
        PdfOptions o;
        o.fichero = windows("PDFs\\Listado de prueba.pdf");
        o.autor =
            "Ana Pe\xF1"
            "a";
        o.titulo = "Listado de prueba";
        o.asunto = "Clientes";
        o.palClave = "lista, clientes";
        return o;
    }
};

TEST_F(ExportRoadTest, TheGeneratorMakesThePdfOfTheChosenPagesAndItIsOpened) {
    for (const char* t : {"Primera hoja", "Segunda hoja", "Tercera hoja"})
        MASHOJA(*pages, pageText(t));
    auto e = exporter();
    e->jobWaiting = realProcesses();
    e->chosen = {1, 3};
    PdfOptions o = options();
    o.soloElegidas = true;
    o.correo = true;
    o.asunto =
        "Cobros en \x80 de Espa\xF1"
        "a";
    GR_DATOS = o.toResult();
    const std::string target = e->exporta();
    ASSERT_EQ(target, o.fichero);
    EXPECT_FALSE(GR_CONDATOS());
    const fs::path pdf = os::resolve(target);
    const std::string info = run("pdfinfo '" + pdf.string() + "'");
    EXPECT_EQ(infoField(info, "Pages"), "2") << info;
    EXPECT_EQ(infoField(info, "Title"), "Listado de prueba") << info;
    EXPECT_EQ(infoField(info, "Author"), "Ana Peña") << info;
    EXPECT_EQ(infoField(info, "Subject"), "Cobros en € de España") << info;
    EXPECT_EQ(infoField(info, "Keywords"), "lista, clientes") << info;
    EXPECT_NE(run("pdfinfo -meta '" + pdf.string() + "'").find("Ana Peña"), std::string::npos);
    const std::string text = run("pdftotext '" + pdf.string() + "' -");
    EXPECT_NE(text.find("Primera hoja"), std::string::npos) << text;
    EXPECT_NE(text.find("Tercera hoja"), std::string::npos) << text;
    EXPECT_EQ(text.find("Segunda hoja"), std::string::npos) << text;
    const auto starts = dialogs->calls("start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].title, "xdg-open");
    EXPECT_EQ(starts[0].args, std::vector<std::string>{pdf.string()});
    EXPECT_EQ(e->mailed, std::vector<std::string>{target});
    // What a person may look at: the PDF's first page and the orders file.
    fs::path out = outputFolder().parent_path() / "pdf";
    fs::create_directories(out);
    for (const auto& entry : fs::directory_iterator(native("tmp")))
        if (entry.path().extension() == ".txt")
            fs::copy_file(entry.path(), out / "export-orders.txt",
                          fs::copy_options::overwrite_existing);
    fs::copy_file(pdf, out / "export.pdf", fs::copy_options::overwrite_existing);
    run("pdftoppm -png -r 60 -f 1 -l 1 -singlefile '" + pdf.string() + "' '" +
        (out / "export-page1").string() + "'");
}

// The generator's PDF step killed at writes spread over its run (by strace, counting the write
// calls): the target named by the job holds what it held before or the whole new document.
TEST_F(ExportRoadTest, AKilledGeneratorLeavesTheOldPdfOrTheNewOne) {
    for (const char* t : {"Primera hoja", "Segunda hoja", "Tercera hoja"})
        MASHOJA(*pages, pageText(t));
    auto e = exporter();
    const std::string orders = e->PDFCREAFICHEROORDENES(e->LISTAELEGIDOS(false));
    XFUSION job(nullptr);
    job.CREAFICHERO();
    job.GRABA("C", "ORIGEN", "C", rt::Value(GRAIZ + "exten\\pdf\\ExportPDF.py"));
    job.GRABA("C", "FDATOS", "C", rt::Value(orders));
    job.GRABA("C", "DESTINO", "C", rt::Value(windows("PDFs\\informe.pdf")));
    job.GRABA("C", "AUTOR", "C", rt::Value("Ana"));
    job.CIERRA();
    const std::string generator = "'" + native("exten/bin/ZadadiRudivu").string() + "' '" +
                                  os::resolve(job.fichero()->CNOMBRE).string() + "'";
    const fs::path target = native("PDFs/informe.pdf");
    const std::string old = "el informe de ayer";
    scratch.write("PDFs/informe.pdf", old);
    const std::string log = native("writes.log").string();
    // strace ends with the status of the program it follows, so only a trivial program tells
    // whether this machine lets it follow one; the generator's own run must then succeed.
    if (std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace cannot follow a program here";
    ASSERT_EQ(std::system(("strace -f -qq -o '" + log + "' -e trace=write " + generator +
                           " >/dev/null 2>&1")
                              .c_str()),
              0)
        << "the generator failed";
    const std::string calls = read(log);
    const auto writes = static_cast<int>(std::count(calls.begin(), calls.end(), '\n'));
    ASSERT_GE(writes, 2);
    auto whole = [&] {
        const std::string text = run("pdftotext '" + target.string() + "' -");
        return text.find("Primera hoja") != std::string::npos &&
               text.find("Tercera hoja") != std::string::npos &&
               infoField(run("pdfinfo '" + target.string() + "'"), "Author") == "Ana";
    };
    EXPECT_TRUE(whole());
    // Every write, the flush of the new file and its move into place.
    std::vector<std::string> kills = {"fsync:when=1", "rename:when=1"};
    for (int n = 1; n <= writes; ++n)
        kills.push_back("write:when=" + std::to_string(n));
    for (const std::string& at : kills) {
        SCOPED_TRACE("killed at " + at + " (" + std::to_string(writes) + " writes)");
        scratch.write("PDFs/informe.pdf", old);
        const int status = std::system(
            ("strace -f -qq -o /dev/null -e inject=" + at.substr(0, at.find(':')) + ":signal=KILL" +
             at.substr(at.find(':')) + " " + generator + " >/dev/null 2>&1")
                .c_str());
        EXPECT_NE(status, 0) << "the generator was not stopped";
        EXPECT_EQ(read(target), old) << "a killed run touched the target";
    }
}

TEST_F(ExportRoadTest, TheRoadStopsSilentlyWithoutOpeningAnything) {
    MASHOJA(*pages, pageText("Hoja"));
    // No dialog result.
    auto e = exporter();
    GR_LIMPIA();
    EXPECT_EQ(e->exporta(), "");
    // The person named no page: the result is cleared all the same.
    PdfOptions o = options();
    o.soloElegidas = true;
    GR_DATOS = o.toResult();
    EXPECT_EQ(e->exporta(), "");
    EXPECT_FALSE(GR_CONDATOS());
    // The generator fails.
    runs.push_back({0, 4});
    GR_DATOS = options().toResult();
    EXPECT_EQ(e->exporta(), "");
    EXPECT_TRUE(dialogs->calls("start").empty());
    EXPECT_TRUE(dialogs->calls("box").empty());
}

TEST_F(ExportRoadTest, AFailedCopyNeverOpensAnOlderThingOfThatName) {
    MASHOJA(*pages, pageText("Hoja"));
    // Something of the target's name that the new file cannot replace.
    scratch.write("PDFs/informe.pdf/viejo.txt", "viejo");
    auto e = exporter();
    e->jobWaiting = realProcesses();
    PdfOptions o = options();
    o.fichero = windows("PDFs\\informe.pdf");
    o.correo = true;
    GR_DATOS = o.toResult();
    EXPECT_EQ(e->exporta(), "");
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"ERROR_GENERANDO_EL_FICHERO " + os::displayPath(o.fichero)});
    EXPECT_TRUE(dialogs->calls("start").empty());
    EXPECT_TRUE(e->mailed.empty());
    EXPECT_EQ(read(native("PDFs/informe.pdf/viejo.txt")), "viejo");
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(native("PDFs")), fs::directory_iterator()), 1);
}

// The person's folder for PDFs may be one others write: the new file made beside the target,
// swapped for a link to another user's file while the copy runs, leads nothing out. The copy is
// refused as not made and the target keeps what it held.
TEST_F(ExportRoadTest, TheCopyBesideTheTargetSwappedForALinkLeadsNothingOut) {
    const ostest::ScratchFolder shared, outside;
    shared.write("informe.pdf", "el informe de ayer");
    outside.write("victim.txt", "lo que otro usuario guarda");
    const std::string temporal = GTMP + "T_9.pdf";
    scratch.write("tmp/T_9.pdf", "%PDF-1.4 nuevo");
    const auto before = testsupport::treeSnapshot(outside.path());
    auto e = exporter();
    {
        testsupport::NamesSwappedForLinks swapping(shared.path(), outside.path() / "victim.txt",
                                                   os::resolve(temporal));
        if (!swapping.available()) GTEST_SKIP() << "fanotify needs CAP_SYS_ADMIN";
        EXPECT_FALSE(e->copiaDestino(temporal, shared.windows() + "informe.pdf"));
        EXPECT_EQ(swapping.swapped().size(), 1u);
    }
    EXPECT_EQ(testsupport::treeSnapshot(outside.path()), before);
    EXPECT_EQ(testsupport::treeSnapshot(shared.path()),
              (std::map<std::string, std::string>{{"informe.pdf", "el informe de ayer"}}));
    EXPECT_FALSE(fs::is_symlink(shared.path() / "informe.pdf"));
    EXPECT_EQ(dialogs->boxTexts(gui::BoxKind::Error),
              std::vector<std::string>{"ERROR_GENERANDO_EL_FICHERO " +
                                       os::displayPath(shared.windows() + "informe.pdf")});
    // Left alone, the copy is made.
    EXPECT_TRUE(e->copiaDestino(temporal, shared.windows() + "informe.pdf"));
    EXPECT_EQ(shared.read("informe.pdf"), "%PDF-1.4 nuevo");
}

// The generator draws the PDF beside its target, in a folder others may write: a file made
// there, swapped for a link to another user's file whenever it is opened by its name, leads
// nothing out. The target keeps what it held, and the generator says it was not written.
TEST_F(ExportRoadTest, TheGeneratorsFileBesideTheTargetSwappedForALinkLeadsNothingOut) {
    MASHOJA(*pages, pageText("Primera hoja"));
    auto e = exporter();
    const std::string orders = e->PDFCREAFICHEROORDENES(e->LISTAELEGIDOS(false));
    const ostest::ScratchFolder shared, outside;
    shared.write("informe.pdf", "el informe de ayer");
    outside.write("victim.txt", "lo que otro usuario guarda");
    const auto before = testsupport::treeSnapshot(outside.path());
    XFUSION job(nullptr);
    job.CREAFICHERO();
    job.GRABA("C", "ORIGEN", "C", rt::Value(GRAIZ + "exten\\pdf\\ExportPDF.py"));
    job.GRABA("C", "FDATOS", "C", rt::Value(orders));
    job.GRABA("C", "DESTINO", "C", rt::Value(shared.windows() + "informe.pdf"));
    job.CIERRA();
    const std::string generator = native("exten/bin/ZadadiRudivu").string();
    const std::string keyFile = os::resolve(job.fichero()->CNOMBRE).string();
    const testsupport::SwappedAtOpen traced =
        testsupport::runWithNamesSwappedAtOpen(shared.path(), outside.path() / "victim.txt", [&] {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::execl(generator.c_str(), generator.c_str(), keyFile.c_str(), nullptr);
        });
    if (traced.status < 0) GTEST_SKIP() << "the generator cannot be traced here";
    EXPECT_EQ(traced.status, 6);  // not written
    EXPECT_FALSE(traced.swapped.empty());
    EXPECT_EQ(testsupport::treeSnapshot(outside.path()), before);
    EXPECT_EQ(testsupport::treeSnapshot(shared.path()),
              (std::map<std::string, std::string>{{"informe.pdf", "el informe de ayer"}}));
    // Left alone, it is written.
    EXPECT_EQ(std::system(("'" + generator + "' '" + keyFile + "' 2>/dev/null").c_str()), 0);
    EXPECT_NE(
        run("pdftotext '" + (shared.path() / "informe.pdf").string() + "' -").find("Primera hoja"),
        std::string::npos);
}

TEST_F(ExportRoadTest, SigningWithoutASignatureOrderTakesTheBoxFromTheDialog) {
    MASHOJA(*pages, pageText("Hoja"));
    installUtility();
    auto e = exporter();
    e->jobWaiting = realProcesses();
    // The utility does nothing: the run ends at once as an unstartable one.
    e->signingWaiting.start = [](const fs::path&, const std::vector<std::string>&) {
        return false;
    };
    PdfOptions o = options();
    o.firma = true;
    o.tipo = "TARJETA";
    o.recuadro = true;
    o.fila = 54, o.columna = 4, o.ancho = 14, o.alto = 5, o.pagina = 1;
    o.textoRecuadro = "Firmado";
    GR_DATOS = o.toResult();
    e->PDFPOSICIONFDYSETUP();
    EXPECT_EQ(e->exporta(), "");
    ASSERT_TRUE(e->held.firma);
    EXPECT_EQ(e->held.firma->PTSFILA, 132);
    EXPECT_EQ(e->held.firma->PTSANCHO, 130);
    EXPECT_NE(read(pdfFile("param.ini")).find("FILARECUADRO=132\r\n"), std::string::npos);
    EXPECT_TRUE(dialogs->calls("start").empty());
}

}  // namespace
}  // namespace merge::testing
