// The list-report dialog: the entry opens it, its set-up, the grid and offered list in step
// with the printed columns, the total width against the page, and its screenshots.
#include "reports/widgets/form_report_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "common/arrays.h"
#include "common/dialog_result.h"
#include "common/widgets/popup_menu.h"
#include "controls/widgets/edit/masked_text.h"
#include "data/globals.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "data/table_def.h"
#include "designer/report_services.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/date.h"
#include "reports/report_preformats.h"
#include "tests/reports/reports_test_support.h"
#include "tests/support/test_output.h"

namespace reports {
namespace {

namespace fs = std::filesystem;

// Fixture for the dialog tests. It adds the Spanish captions the dialog looks up, so that
// expectations can compare visible text, and offers short helpers for columns and screenshots.
class FormReportDialogTest : public testing::ReportsTest {
  protected:
    static fs::path output() { return testsupport::testOutputFolder("reports"); }
    // Makes a column whose key also serves as its caption. The default flag decides whether the
    // column starts among the printed ones or in the offered list, and a level above 1 turns the
    // report into a multi-level one.
    static CLCOLREPORT col(const std::string& key, const std::string& type, double mm, bool dflt,
                           int level = 1) {
        CLCOLREPORT c = testing::column(key, type, key, mm, type == "N" ? 2 : 0);
        c.SIPORDEFECTO = dflt;
        c.NNIVEL = level;
        return c;
    }
    void SetUp() override {
        testing::ReportsTest::SetUp();
        const char* pairs[][2] = {{"TERMINAR", "Terminar"},
                                  {"VISTA_PREVIA", "Vista previa"},
                                  {"IMPRIMIR", "Imprimir"},
                                  {"VER_TOTALES", "Ver totales"},
                                  {"EXPORTAR", "Exportar"},
                                  {"FORMATOS", "Formatos"},
                                  {"NIVEL", "Nivel"},
                                  {"COLUMNAS_IMPRIMIR", "Columnas a imprimir"},
                                  {"CABECERA", "Cabecera"},
                                  {"ANCHO", "Ancho"},
                                  {"SUMAR", "Sumar"},
                                  {"ALINEACION", "Alineación"},
                                  {"COLOR", "Color"},
                                  {"NEGRITA", "Negrita"},
                                  {"CURSIVA", "Cursiva"},
                                  {"POR_DEFECTO", "Por defecto"},
                                  {"DERECHA", "Derecha"},
                                  {"IZQUIERDA", "Izquierda"},
                                  {"CENTRO", "Centro"},
                                  {"JUSTIFICADO", "Justificado"},
                                  {"OTRAS_COLUMNAS_DISPONIBLES", "Otras columnas disponibles"},
                                  {"A_DETERMINAR", "A determinar"},
                                  {"AUTOMATICO", "Automático"},
                                  {"MM_DE_ANCHO_MAX", "mm (ancho máximo %1 mm)"},
                                  {"EDITAR", "Editar"},
                                  {"CREAR_NUEVO", "Crear nuevo"},
                                  {"SOBREESCRIBIR", "Sobreescribir"},
                                  {"BORRAR", "Borrar"},
                                  {"PONER_QUITAR_POR_DEFECTO", "Poner/quitar por defecto"},
                                  {"CAMBIAR_NOMBRE_DE", "Cambiar nombre de"},
                                  {"ESTABLECER_POR_DEFECTO", "Establecer por defecto"},
                                  {"EDITAR_PRE_FORMATOS", "Editar pre-formatos"}};
        // The literals are UTF-8 but the program's texts are ANSI, so accented captions such as
        // Alineación must be converted before they are stored.
        for (const auto& [key, text] : pairs)
            texts_.set("FORM", key, rt::cp::utf8ToAnsi(text));
    }
    // The widget is shown and the pending events are run before the grab, so that layout and
    // painting are done when the picture is taken. A picture that can't be written fails the test.
    static void shoot(QWidget& w, const char* name) {
        w.show();
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QString::fromStdString((output() / name).string())));
    }
};

// Goes through the public entry instead of building the dialog, so it also covers the installed
// opener and the modal run.
TEST_F(FormReportDialogTest, EntryOpensTheDialogWithTrimmedTitlesAndDefaultColumns) {
    installFormReportDialog();
    std::vector<std::string> seen;
    ReportRequest r;
    r.cGeneralTitle = "  Empresa ";
    r.cJobTitle = " Clientes 1.2 ";
    r.aColumns = {col("NOMBRE", "C", 60, true), col("NIF", "C", 25, false),
                  col("SALDO", "N", 25, true)};
    // JFORMREPORT doesn't return until the modal dialog closes, so the checks are queued
    // beforehand and run inside its event loop. They only collect values; the comparison is made
    // after the dialog has gone.
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<VFORMREPORT*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen.push_back(d->CTITULOGENERAL());
        seen.push_back(d->CTITULOTRABAJO());
        // The file title is the job title made fit for a file name: the dot of 1.2 becomes an
        // underscore.
        seen.push_back(d->CTITULOFICHERO());
        // Two of the three columns are marked as default, so two are selected for printing.
        seen.push_back(std::to_string(d->engine.ASELIMPRIMIR.size()));
        seen.push_back(gui::fromQt(d->windowTitle()));
        // Closes the dialog, which lets JFORMREPORT return to the test.
        d->TOOLS(101);
    });
    JFORMREPORT(std::move(r));
    // The installed opener outlives this test unless it is cleared, and would then answer report
    // requests made by later ones.
    setReportDialogOpener({});
    EXPECT_EQ(seen, (std::vector<std::string>{"Empresa", "Clientes 1.2", "Clientes 1_2", "2",
                                              rt::cp::utf8ToAnsi("Impresión")}));
}

TEST_F(FormReportDialogTest, SingleLevelTooWideIsRedAndOfferedColumnsAreAdded) {
    VFORMREPORT d(nullptr);
    ReportRequest r;
    r.cJobTitle = "Clientes";
    r.aColumns = {col("NOMBRE", "C", 90, true), col("DIRECCION", "C", 80, true),
                  col("SALDO", "N", 40, true), col("NIF", "C", 25, false),
                  col("CUENTA", "C", 20, false)};
    d.open(std::move(r));
    EXPECT_EQ(d.toolbar()->itemCommands().size() > 0, true);
    EXPECT_EQ(d.offered()->topLevelItemCount(), 2);
    // The request names NIF before CUENTA, yet CUENTA comes first: the offered list is not in the
    // order of the request.
    EXPECT_EQ(gui::fromQt(d.offered()->topLevelItem(0)->text(0)), "CUENTA");
    // The paper width found on opening depends on the machine's printer, so it is fixed here and
    // the total worked out again.
    d.DANCHOPAPEL = 210;
    d.PONANCHOTOTAL();
    // The printed columns add up to 90 + 80 + 40 = 210 mm, exactly the page. The total must still
    // be larger, because it counts more than the bare column widths.
    EXPECT_GT(totalWidth(d.engine, 210), 210.0);
    EXPECT_EQ(d.totalWidthLabel()->palette().color(QPalette::WindowText), d.OCOLOREXCESO);
    d.offered()->topLevelItem(0)->setSelected(true);
    // MAS moves the selected offered columns to the printed ones, so the counts go from 3 and 2 to
    // 4 and 1.
    d.MAS();
    EXPECT_EQ(d.engine.ASELIMPRIMIR.size(), 4u);
    EXPECT_EQ(d.offered()->topLevelItemCount(), 1);
    shoot(d, "form_report_single.png");
}

TEST_F(FormReportDialogTest, MultiLevelShowsTheLevelColumn) {
    VFORMREPORT d(nullptr);
    ReportRequest r;
    r.cJobTitle = "Ventas por cliente";
    r.aColumns = {col("CLIENTE", "C", 50, true, 1), col("TOTAL", "N", 25, true, 1),
                  col("FACTURA", "C", 20, true, 2), col("IMPORTE", "N", 25, true, 2),
                  col("FECHA", "F", 20, false, 2)};
    d.open(std::move(r));
    // Nothing in the request says multi-level; it follows from the columns having levels 1 and 2.
    ASSERT_TRUE(d.engine.SIMULTINIVEL);
    EXPECT_TRUE(d.grid()->core().SIESTACAMPO(rt::Value(rt::Symbol{"NIVEL"})));
    // The grid's columns depend on the kind of report: the level column is there and the sum
    // column is not.
    EXPECT_FALSE(d.grid()->core().SIESTACAMPO(rt::Value(rt::Symbol{"SUMAR"})));
    // In a multi-level report an offered column carries its level in brackets before its caption.
    EXPECT_EQ(gui::fromQt(d.offered()->topLevelItem(0)->text(0)), "[2] FECHA");
    shoot(d, "form_report_levels.png");
}

TEST_F(FormReportDialogTest, WithoutAUsablePrinterThePageIs210mm) {
    VFORMREPORT d(nullptr);
    ReportRequest r;
    r.aColumns = {col("NOMBRE", "C", 30, true)};
    d.open(std::move(r));
    // The result depends on the machine: with a printer that reports a paper name the fallback is
    // never used, so the test is skipped instead of failing.
    if (d.engine.OJPRINT && !d.engine.OJPRINT->CNOMBREPAPEL().empty())
        GTEST_SKIP() << "this machine has a usable default printer";
    EXPECT_EQ(gui::fromQt(d.printerLabel()->text()), "A determinar");
    EXPECT_EQ(d.DANCHOPAPEL, 210.0);
    EXPECT_TRUE(d.portrait());
}

TEST_F(FormReportDialogTest, PreviewReadsTheCallerThroughTheDialogEdits) {
    VFORMREPORT d(nullptr);
    ReportRequest r;
    int next = 0;
    // The caller's record source: true starts again at the first row, false moves on, and the
    // answer is 1 while there is a row and 0 after the third. Restarting the counter on true lets
    // the rows be read more than once.
    r.symNextRecord = [&](bool lFirst) {
        next = lFirst ? 1 : next + 1;
        return rt::Value(next <= 3 ? 1 : 0);
    };
    // The value ignores the column asked for and depends only on the current row, so the text
    // found in the preview tells which row was read.
    r.symValue = [&](const rt::Symbol&, ReportEngine&) {
        return rt::Value("fila " + std::to_string(next));
    };
    r.aColumns = {col("NOMBRE", "C", 60, true)};
    d.open(std::move(r));
    // Changed after opening, so the preview's title can only come from the dialog's edit and not
    // from the request.
    d.CTITULOTRABAJO("Clientes de prueba");
    d.TOOLS(105);
    EXPECT_EQ(preview_.title.find("Clientes de prueba") != std::string::npos, true)
        << preview_.title;
    ASSERT_EQ(preview_.pages, 1);
    // The text of the last row proves that the reading went on to the end of the records.
    EXPECT_NE(preview_.texts[0].find("fila 3"), std::string::npos);
}

TEST_F(FormReportDialogTest, TheDateIsAMaskedDateEditThatTheReportPrints) {
    VFORMREPORT d(nullptr);
    ReportRequest r;
    r.symNextRecord = [](bool lFirst) { return rt::Value(lFirst ? 1 : 0); };
    r.aColumns = {col("NOMBRE", "C", 60, true)};
    d.open(std::move(r));
    auto* date = d.findChild<controls::RUNDELSLE*>("FECHA");
    ASSERT_NE(date, nullptr);
    // On opening the edit holds today's date.
    EXPECT_EQ(date->VALUE().asDate(), rt::Date::today());
    // The start is already a month's end, so the key goes on to the next one: 31 January 2025
    // becomes 28 February, with the day cut to the shorter month.
    date->TEXTVALUE(rt::dtoc(rt::Date::fromYmd(2025, 1, 31)));
    date->setCursorPosition(0);
    QTest::keyClicks(date, "m");  // the date keys move to the month's end
    d.TOOLS(105);
    // The engine receives the date as text when the report is printed, so the expected value is
    // formatted by the same function.
    EXPECT_EQ(d.engine.CFECHA, rt::dtoc(rt::Date::fromYmd(2025, 2, 28)));
}

TEST_F(FormReportDialogTest, ALayoutSavedAsDefaultOpensTheNextDialog) {
    // Makes a new request for each dialog, because open takes it by move. Both have the same job
    // number, 20, under which the layouts are stored.
    auto request = [] {
        ReportRequest r;
        r.nJob = 20;
        r.cJobTitle = "Clientes";
        r.aColumns = {col("NOMBRE", "C", 60, true), col("NIF", "C", 25, false),
                      col("CUENTA", "C", 25, true)};
        return r;
    };
    {
        VFORMREPORT d(nullptr);
        d.open(request());
        // NIF is the only column not marked as default, so it is the one row of the offered list.
        d.offered()->topLevelItem(0)->setSelected(true);
        d.MAS();  // NOMBRE, CUENTA, NIF
        d.CTITULOTRABAJO("Guardado");
        // The answers are queued before the command that asks for them: first the layout's name,
        // then whether to keep the titles. The name is stored trimmed and with a capital, as
        // Ventas.
        dialogs_.answerInput(std::string("  ventas "));
        dialogs_.answerBox(gui::Button::Yes);  // keep the titles too
        d.FORMATOS(1);                         // no layouts yet: item 1 creates
        ASSERT_EQ(LEEFORMATOS(20).size(), 1u);
        EXPECT_EQ(rt::allTrim(LEEFORMATOS(20)[0].name), "Ventas");
        d.FORMATOS(4);  // d = 1: item 4 toggles the default of layout 1
        EXPECT_TRUE(LEEFORMATOS(20)[0].isDefault);
    }
    // The first dialog is destroyed by now, so what this one shows beyond the request comes from
    // the stored layout.
    VFORMREPORT next(nullptr);
    next.open(request());
    // Positions in the request's columns, counted from 1: NOMBRE, CUENTA, NIF. The defaults alone
    // would give 1 and 3.
    EXPECT_EQ(next.engine.ASELIMPRIMIR, (std::vector<int32_t>{1, 3, 2}));
    EXPECT_EQ(next.CTITULOTRABAJO(), "Guardado");
    EXPECT_EQ(next.offered()->topLevelItemCount(), 0);
    // Layouts belong to one job; another job number finds none.
    EXPECT_TRUE(LEEFORMATOS(21).empty());

    // Saved directly, without going through the dialog, before the menu is built for its picture.
    FORMATOSGRABAR(0, 20, "Resumen", "PREFORMATO=0");
    QMenu* menu = common::buildPopup(&next, layoutMenu(LEEFORMATOS(20)), 6001);
    ASSERT_NE(menu, nullptr);
    menu->adjustSize();
    EXPECT_TRUE(menu->grab().save(
        QString::fromStdString((output() / "form_report_layouts_menu.png").string())));
}

TEST_F(FormReportDialogTest, PreformatMenuChoosesSheetsAndFallsBackToAutomatic) {
    VFORMREPORT d(nullptr);
    ReportRequest r;
    r.aColumns = {col("NOMBRE", "C", 30, true), col("NIF", "C", 30, true)};
    d.open(std::move(r));
    // The third value is the sheet's number and the last its gap. The number is what the engine
    // keeps, not the place in the list, so item 3 gives 3 and 0.5 from the second entry.
    d.engine.APREFORMATOS = {{"Con recuadro", 4, 7, 1.0}, {"Sencillo", 2, 3, 0.5}};
    d.OTROS(3);  // item 3: the second sheet
    EXPECT_EQ(d.engine.NPREFORMATO, 3);
    EXPECT_EQ(d.engine.DSEPAPUNTES, 0.5);
    // Item 1 is the automatic layout: sheet number 0 and the gap back at 0.3.
    d.OTROS(1);
    EXPECT_EQ(d.engine.NPREFORMATO, 0);
    EXPECT_EQ(d.engine.DSEPAPUNTES, 0.3);
    d.engine.NPREFORMATO = 99;  // a sheet the list no longer has
    // A number that is no longer in the list is replaced by the automatic one, so a stale choice
    // is not kept.
    d.PONPREFORMATO();
    EXPECT_EQ(d.engine.NPREFORMATO, 0);

    const rt::Value items = preformatMenu(d.engine.APREFORMATOS, 7);
    ASSERT_EQ(items.len(), 5u);
    // The equals sign marks the current choice, here the sheet numbered 7.
    EXPECT_EQ(items[2].asString(), "=Con recuadro");
    EXPECT_EQ(items[4].len(), 4u);  // caption, automatic and the two sheets
    EXPECT_EQ(preformatMenu({}, 0).len(), 2u);
    QMenu* menu = common::buildPopup(&d, items, 5001);
    menu->adjustSize();
    EXPECT_TRUE(menu->grab().save(
        QString::fromStdString((output() / "form_report_preformat_menu.png").string())));
}

TEST_F(FormReportDialogTest, ASheetChosenInThePreformatListIsTheReportsAndTheLocationComesBack) {
    // The pre-format sheets are the common folder's; the company has a sheet table of its own.
    const data::TableDef& sheets = *data::findTableByClass("FFORMHOJA");
    data::createTableFile(sheets, GCOMUN + "Formhoja");
    // Both folders get the table, so reading from the wrong one would not fail to open but would
    // find no sheets.
    data::createTableFile(sheets, root_.string() + "/Formhoja");
    {
        data::JSERVER t(GCOMUN + "Formhoja");
        t.APPEND();
        t.FIELDPUT("TIPO", rt::Value("00"));
        t.FIELDPUT("NUMERO", rt::Value(7));
        t.FIELDPUT("TEXTO", rt::Value("Rayado"));
        // The literal is broken after each separator because a hexadecimal escape takes in all hex
        // digits that follow; written together, the next digit would become part of the character.
        t.FIELDPUT("DATOS", rt::Value("FILAS=64\r\nPREFORMATO=1\xB7"
                                      "0.80\xB7"
                                      "3\r\nAPNUMERO=40"));
        t.CLOSE();
    }
    data::GSERVIDORES = std::make_unique<data::SERVIDORES>();
    const std::string company = root_.string() + "/";
    PONGSITUACION(company);
    // Stands in for the sheet list. It notes the current location at the moment of the call, which
    // can't be seen afterwards, and answers with a row whose third value is the chosen sheet
    // number, 7.
    struct FakeList : designer::SheetList {
        std::string location;
        designer::SheetListRequest seen;
        void EDICIONFORMATOSHOJA(const designer::SheetListRequest& r) override {
            location = GSITUACION;
            seen = r;
            GR_DATOS = rt::Value::array({1, "00", 7, "Rayado", ""});
        }
    } list;
    designer::installSheetList(&list);
    // Uninstalls in its destructor, so the global pointer is cleared even when an ASSERT leaves
    // the test early. Being declared after the list, it is destroyed before it.
    struct Uninstall {
        ~Uninstall() { designer::installSheetList(nullptr); }
    } uninstall;

    VFORMREPORT d(nullptr);
    ReportRequest r;
    r.aColumns = {col("NOMBRE", "C", 30, true)};
    d.open(std::move(r));
    // Opening reads the sheets of the common folder but must leave the caller's location as it
    // was.
    EXPECT_EQ(GSITUACION, company);
    ASSERT_EQ(d.engine.APREFORMATOS.size(), 1u);
    EXPECT_DOUBLE_EQ(d.engine.APREFORMATOS[0].gap, 0.8);
    d.OTROS(5);  // one sheet: 1 automatic, 2 the sheet, 3-4 defaults, then the sheet list
    EXPECT_EQ(list.location, GCOMUN);
    EXPECT_EQ(list.seen.cTipo, "00");
    EXPECT_EQ(list.seen.aVariables.size(), 3u);
    EXPECT_EQ(list.seen.nPreformatType, 3);
    EXPECT_EQ(d.engine.NPREFORMATO, 7);
    EXPECT_DOUBLE_EQ(d.engine.DSEPAPUNTES, 0.8);
    // The answer left by the list has been used up, so later code does not take it for its own.
    EXPECT_FALSE(GR_CONDATOS());
    EXPECT_EQ(GSITUACION, company);
}

}  // namespace
}  // namespace reports
