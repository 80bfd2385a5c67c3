// The PDF options without their window: defaults, stored values, "Recordar", the checks before
// accepting and the 20-item result.
#include "merge/pdf_options.h"

#include <gtest/gtest.h>

#include "common/dialog_result.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"
#include "tests/merge/merge_test_support.h"

namespace merge::testing {
namespace {

// The byte that separates the pieces of PDFCERTIFICADO and PDFRECUADRO and that, alone in
// PDFAUTOR, stands for an empty author. It is written as an escape because the other literals here
// are UTF-8, where the same character takes two bytes.
const std::string kDot = "\xB7";

class PdfOptionsTest : public MergeTest {
  protected:
    // An open company 7 with these stored values.
    void openCompany(const std::vector<std::pair<std::string, std::string>>& stored = {}) {
        // company() has to come first: the first test shows GPARAMETROS null without it, and the
        // next lines dereference it.
        company();
        startup::GPARAMETROS->NUMEMPRESA = 7;
        // The literal is split because a hex escape takes every hex digit that follows: unsplit,
        // the "a" after \xED would be read as part of the number.
        startup::GPARAMETROS->IDNOMBRE =
            "Muebles Garc\xED"
            "a SL";
        for (const auto& [key, value] : stored)
            startup::GPARAMETROS->ESCRIBIRCOMANDO(key, value);
    }
    std::string stored(const std::string& key) const {
        return startup::GPARAMETROS->VALORCOMANDO(key);
    }
};

TEST_F(PdfOptionsTest, WithoutACompanyNothingIsReadOrStored) {
    PdfOptionsCore core;
    // The document's name becomes a file name, so its "/" turns into "_": otherwise "Factura 12"
    // would be a folder.
    core.SETUP2("Factura 12/2024", nullptr);
    EXPECT_FALSE(core.SIEMPRESA);
    EXPECT_EQ(core.form.autor, "");
    EXPECT_EQ(core.form.tipo, "ALMACEN");
    EXPECT_EQ(core.form.fichero, GRAIZ + "PDFs\\Factura 12_2024.pdf");
    // With no stored folder the target falls in PDFs under GRAIZ, which must exist once SETUP2
    // returns.
    EXPECT_TRUE(fs::is_directory(native("PDFs")));
    EXPECT_EQ(core.form.texto,
              "FECHA  : {FECHA}\r\nMOTIVO  : {MOTIVO}\r\nCONTACTO  : {CONTACTO}\r\n"
              "UBICACION  : {UBICACION}");
    core.form.autor = "Yo";
    core.GUARDARAUTOR();  // does nothing, and needs no company parameters
    EXPECT_FALSE(startup::GPARAMETROS);
}

TEST_F(PdfOptionsTest, StoredValuesFillTheDialog) {
    // PDFRECUADRO holds, in this order, the tick, fila, columna, alto, ancho, text and page.
    // Inside the text a line break is kept as two characters, a backslash and an "n", which SETUP2
    // turns back into CR LF.
    openCompany({{"PDFAUTOR", kDot},
                 {"PDFSICORREO", "S"},
                 {"PDFSIFIRMA", "S"},
                 {"PDFCERTIFICADO", "FICHERO" + kDot + "c:\\yo.pfx"},
                 {"PDFMOTIVO", "Conforme"},
                 {"PDFRECUADRO", "S" + kDot + "10" + kDot + "5" + kDot + "3" + kDot + "20" + kDot +
                                     "L\xEDnea 1\\nL\xEDnea 2" + kDot + "2"},
                 {"DIRPDFGUARDAR", "c:\\Salida"}});
    // Set before SETUP2, which puts it in front of the file name.
    startup::GPARAMETROS->INICIALEXP = "EXP_";
    PdfOptionsCore core;
    core.SETUP2("Listado.Pdf", nullptr);
    EXPECT_TRUE(core.SIEMPRESA);
    // A stored "·" means an empty author, whatever the company's name.
    EXPECT_EQ(core.form.autor, "");
    EXPECT_TRUE(core.form.correo);
    EXPECT_TRUE(core.form.firma);
    EXPECT_EQ(core.form.tipo, "FICHERO");
    EXPECT_EQ(core.form.pfx, "c:\\yo.pfx");
    EXPECT_EQ(core.form.motivo, "Conforme");
    EXPECT_TRUE(core.form.recuadro);
    EXPECT_EQ(core.form.fila, "10");
    EXPECT_EQ(core.form.columna, "5");
    EXPECT_EQ(core.form.alto, "3");
    EXPECT_EQ(core.form.ancho, "20");
    EXPECT_EQ(core.form.texto, "L\xEDnea 1\r\nL\xEDnea 2");
    EXPECT_EQ(core.form.pagina, "2");
    // The stored folder lacks its final backslash and gains one. "Listado.Pdf" keeps its extension
    // as written, since the check for ".pdf" ignores case.
    EXPECT_EQ(core.form.fichero, "c:\\Salida\\EXP_Listado.Pdf");
}

TEST_F(PdfOptionsTest, BoxValuesByTheirPieces) {
    struct Case {
        std::string value;
        bool ticked;
        std::string fila, pagina;
    };
    // How many pieces there are decides what is read. With five the tick counts but fila stays
    // empty; with six the positions are filled and the page is "1"; with seven the last piece is
    // the page. An "N" clears the tick only: the third case still fills fila with "1" and pagina
    // with "3".
    const Case cases[] = {
        {"S" + kDot + "1" + kDot + "2" + kDot + "3" + kDot + "4", true, "", "1"},
        {"S" + kDot + "1" + kDot + "2" + kDot + "3" + kDot + "4" + kDot + "t", true, "1", "1"},
        {"N" + kDot + "1" + kDot + "2" + kDot + "3" + kDot + "4" + kDot + "t" + kDot + "3", false,
         "1", "3"},
    };
    for (const Case& c : cases) {
        openCompany({{"PDFRECUADRO", c.value}});
        // A new core for each case, so no field keeps what the case before left in it.
        PdfOptionsCore core;
        core.SETUP2("Doc", nullptr);
        EXPECT_EQ(core.form.recuadro, c.ticked) << c.value;
        EXPECT_EQ(core.form.fila, c.fila) << c.value;
        EXPECT_EQ(core.form.pagina, c.pagina) << c.value;
    }
}

TEST_F(PdfOptionsTest, TheSignatureOrderPlacesTheBox) {
    openCompany({{"PDFRECUADRO", "S" + kDot + "1" + kDot + "2" + kDot + "3" + kDot + "4" + kDot +
                                     "t" + kDot + "1"}});
    CLDEFFIRMADIGITAL firma;
    // These four numbers win over the stored 1, 2, 3 and 4. They reach the edits as text without
    // needless decimals: 54 gives "54" and 4.5 gives "4.5".
    firma.DFILA = 54, firma.DCOLUMNA = 4.5, firma.DALTO = 5, firma.DANCHO = 14;
    PdfOptionsCore core;
    core.SETUP2("Doc", &firma);
    EXPECT_EQ(core.form.fila, "54");
    EXPECT_EQ(core.form.columna, "4.5");
    EXPECT_EQ(core.form.alto, "5");
    EXPECT_EQ(core.form.ancho, "14");
}

TEST_F(PdfOptionsTest, RememberButtonsStoreTheirKeys) {
    openCompany();
    PdfOptionsCore core;
    core.SETUP2("Doc", nullptr);
    // An author of blanks counts as empty and is stored as the dot, which SETUP2 reads back as an
    // empty author.
    core.form.autor = "  ";
    core.GUARDARAUTOR();
    EXPECT_EQ(stored("PDFAUTOR"), kDot);
    core.form.firma = true;
    core.GUARDARSIFIRMA();
    EXPECT_EQ(stored("PDFSIFIRMA"), "S");
    // The second piece depends on tipo: the alias for ALMACEN, the path of the pfx for FICHERO, as
    // the stored values test reads it.
    core.form.tipo = "ALMACEN";
    core.form.alias = "mi firma";
    core.GUARDARCERTIFICADO();
    EXPECT_EQ(stored("PDFCERTIFICADO"), "ALMACEN" + kDot + "mi firma");
    core.form.recuadro = true;
    core.form.fila = "10", core.form.columna = "5", core.form.alto = "3", core.form.ancho = "20";
    core.form.pagina = "2";
    // A dot typed in the text would add a piece and push the page out of its place, so it is
    // stored as "-". The CR LF becomes a backslash and an "n".
    core.form.texto = "Uno" + kDot + "dos\r\nTres";
    core.GUARDARRECUADRO();
    EXPECT_EQ(stored("PDFRECUADRO"), "S" + kDot + "10" + kDot + "5" + kDot + "3" + kDot + "20" +
                                         kDot + "Uno-dos\\nTres" + kDot + "2");
    // What was stored comes back, with the "-" in place of the dot.
    PdfOptionsCore again;
    again.SETUP2("Doc", nullptr);
    EXPECT_EQ(again.form.texto, "Uno-dos\r\nTres");
    // Without the tick the whole value is emptied; the positions are not kept behind an "N".
    core.form.recuadro = false;
    core.GUARDARRECUADRO();
    EXPECT_EQ(stored("PDFRECUADRO"), "");
}

TEST_F(PdfOptionsTest, ChecksInTheirOrder) {
    // This file makes the fourth case pass; the third names one that does not exist.
    scratch.write("yo.pfx", "x");
    struct Case {
        std::string fichero;
        bool firma;
        std::string tipo, pfx, alias;
        bool ok;
        std::string message;
        PdfTab tab;
    };
    // The first failure wins: the first case lacks the pfx too, but the complaint is about the
    // target. Blanks count as missing, and the path is trimmed before it is looked up and shown.
    // TARJETA needs neither pfx nor alias, and without firma the certificate is not checked. The
    // tab is the one holding the field at fault, General when all is well.
    const Case cases[] = {
        {"", true, "FICHERO", "", "", false, "FALTA_NOMBRE_FICHERO_PDF_GENERAR ", PdfTab::General},
        {"a.pdf", true, "FICHERO", "  ", "", false,
         "FALTA_NOMBRE_FICHERO_PFX_NECESARIO_PARA_CERTIFICAR_FIRMA ", PdfTab::Firma},
        {"a.pdf", true, "FICHERO", " c:\\no.pfx ", "", false, "NO_EXISTE_EL_FICHERO c:\\no.pfx",
         PdfTab::Firma},
        {"a.pdf", true, "FICHERO", windows("yo.pfx"), "", true, "", PdfTab::General},
        {"a.pdf", true, "ALMACEN", "", " ", false, "FALTA_ALIAS_UTILIZAR_PARA_CERTIFICAR ",
         PdfTab::Firma},
        {"a.pdf", true, "TARJETA", "", "", true, "", PdfTab::General},
        {"a.pdf", false, "ALMACEN", "", "", true, "", PdfTab::General},
    };
    for (const Case& c : cases) {
        // SETUP2 is not called: CONTROLERRORES works on the form alone and needs no company.
        PdfOptionsCore core;
        core.form.fichero = c.fichero;
        core.form.firma = c.firma;
        core.form.tipo = c.tipo;
        core.form.pfx = c.pfx;
        core.form.alias = c.alias;
        const PdfCheck check = core.CONTROLERRORES();
        EXPECT_EQ(check.ok, c.ok) << c.tipo << c.pfx;
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.tab, c.tab);
    }
}

TEST_F(PdfOptionsTest, TheResultHasItsTwentyItems) {
    PdfOptionsCore core;
    // A reference, so the changes made further down reach the later calls to resultado().
    PdfForm& f = core.form;
    f.fichero = "c:\\PDFs\\a.pdf";
    f.parcial = true;
    f.autor = "Ana  ", f.titulo = "Factura ", f.asunto = "Cobro", f.palClave = "x";
    f.firma = true;
    f.tipo = "ALMACEN", f.alias = "  mi firma ", f.motivo = "Conforme ";
    f.contacto = "ana@example.com", f.ubicacion = "Vigo";
    f.recuadro = true;
    f.fila = "54", f.columna = "4", f.alto = "5", f.ancho = "abc", f.pagina = "2";
    // The variables take the trimmed fields: "Factura " enters as "Factura" and "Conforme " as
    // "Conforme". The blanks at the end of the text go too.
    f.texto = "{AUTOR} firma {TITULO}\r\n{MOTIVO} en {UBICACION} ({autor})   ";
    // Leaves the result in the global GR_DATOS, from which fromResult rebuilds the options.
    core._GRABADATOS();
    ASSERT_TRUE(GR_CONDATOS());
    ASSERT_EQ(GR_DATOS.len(), 20u);
    const std::optional<PdfOptions> o = PdfOptions::fromResult(GR_DATOS);
    // Stops the test here if the items could not be read, since the lines below dereference the
    // optional.
    ASSERT_TRUE(o);
    EXPECT_EQ(o->autor, "Ana");
    EXPECT_EQ(o->titulo, "Factura");
    EXPECT_EQ(o->valor, "mi firma");
    EXPECT_EQ(o->motivo, "Conforme");
    EXPECT_EQ(o->fila, 54);
    EXPECT_EQ(o->ancho, 0);  // a box edit that is no number reads 0
    EXPECT_EQ(o->pagina, 2);
    // Variables are replaced case-sensitively, the lines joined by the dot.
    EXPECT_EQ(o->textoRecuadro, "Ana firma Factura" + kDot + "Conforme en Vigo ({autor})");
    // resultado() builds the options without going through GR_DATOS. The alias is still in the
    // form, but valor follows tipo: empty for TARJETA, the pfx for FICHERO.
    f.tipo = "TARJETA";
    f.recuadro = false;
    const PdfOptions card = core.resultado();
    EXPECT_EQ(card.valor, "");
    EXPECT_EQ(card.textoRecuadro, "");
    f.tipo = "FICHERO";
    f.pfx = "c:\\yo.pfx";
    EXPECT_EQ(core.resultado().valor, "c:\\yo.pfx");
}

TEST_F(PdfOptionsTest, TheTargetChooser) {
    openCompany();
    PdfOptionsCore core;
    core.SETUP2("Doc", nullptr);
    const std::string before = core.form.fichero;
    // Cancelled: nothing changes.
    EXPECT_FALSE(core.BUSCARPDF());
    EXPECT_EQ(core.form.fichero, before);
    // An existing file the user will not overwrite keeps the old target.
    scratch.write("otra/existe.pdf", "x");
    // Two answers are needed, the file and then the reply to the overwrite question, which comes
    // up because the file exists.
    dialogs->answerFile((scratch.path() / "otra/existe.pdf").string());
    dialogs->answerBox(gui::Button::No);
    EXPECT_FALSE(core.BUSCARPDF());
    EXPECT_EQ(core.form.fichero, before);
    // A new name gets its extension and its folder is remembered.
    dialogs->answerFile((scratch.path() / "otra/nuevo").string());
    EXPECT_TRUE(core.BUSCARPDF());
    EXPECT_EQ(core.form.fichero, windows("otra\\nuevo.pdf"));
    // The folder is stored with its final backslash, in Windows form, under the key SETUP2 reads
    // for the target's folder.
    EXPECT_EQ(stored("DIRPDFGUARDAR"), windows("otra\\"));
    const auto request = dialogs->calls("file").front();
    EXPECT_EQ(request.title, "NOMBRE_FICHERO ");
    // The file dialog answers a native path in the suite's code page: a folder and a name
    // holding "ñ" and "€" reach the target and the certificate in the suite's Windows form.
    fs::create_directories(scratch.path() / "año €");
    // Only the answer is converted; the folder above was created from the UTF-8 literal, so both
    // forms must lead to the same place.
    dialogs->answerFile(rt::cp::utf8ToAnsi((scratch.path() / "año €/señal").string()));
    EXPECT_TRUE(core.BUSCARPDF());
    EXPECT_EQ(core.form.fichero, windows(rt::cp::utf8ToAnsi("año €\\señal.pdf")));
    EXPECT_EQ(stored("DIRPDFGUARDAR"), windows(rt::cp::utf8ToAnsi("año €\\")));
    // This pfx is never written to disk: BUSCARPFX takes the name as given, and it is
    // CONTROLERRORES that looks for the file.
    dialogs->answerFile(rt::cp::utf8ToAnsi((scratch.path() / "año €/firma ñ.pfx").string()));
    EXPECT_TRUE(core.BUSCARPFX());
    EXPECT_EQ(core.form.pfx, windows(rt::cp::utf8ToAnsi("año €\\firma ñ.pfx")));
}

TEST_F(PdfOptionsTest, TheCardConfigurationDefault) {
    // Lines end in CR LF and spaces around "=" are optional, the same form readPkcs11Config takes
    // in the signer tests.
    EXPECT_EQ(defaultPkcs11Config(),
              "name = PKCS11\r\nlibrary = /usr/lib/x86_64-linux-gnu/opensc-pkcs11.so\r\nslot=1");
    EXPECT_EQ(pkcs11ConfigPath(), GRAIZ + "exten\\pdf\\pkcs11.cfg");
}

}  // namespace
}  // namespace merge::testing
