// Document formats: the three sources, numbering and order, the stored text, the default-format
// file, storing, deleting and copying formats, and the page plan.
#include "formats/document_formats.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>

#include "common/arrays.h"
#include "common/dialog_result.h"
#include "data/globals.h"
#include "data/record_arrays.h"
#include "platform/os/paths.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "printing/jprint.h"
#include "printing/preview_launcher.h"
#include "tests/formats/document_formats_support.h"
#include "tests/formats/formats_test_support.h"
#include "tests/platform/dbf/dbf_test_support.h"
#include "tests/printing/fake_printers.h"

namespace formats {
namespace {

using testing::addFormat;
using testing::addSheet;
using testing::dots;

// A provider with two detail fields (one without caption) and one variable.
class Provider : public FormatProvider {
  public:
    std::vector<CLAPUFORM> FMINITRABAJO(const std::string&) override {
        ++fieldRequests;
        // The literal is split after \xED because the c that follows is a hexadecimal digit and
        // would be read as part of the escape.
        return {{rt::Symbol{"ARTICULO"},
                 "Art\xED"
                 "culo"},
                {rt::Symbol{"PRECIO"}, ""}};
    }
    std::vector<OfferedVariable> FMLISTAVARIABLES() override {
        ++variableRequests;
        return {{"Cliente", "CLIENTE"}};
    }
    rt::Value FMAPUNTE(const std::vector<FieldRequest>&, int32_t) override {
        // Moves the table on with every detail row, as a provider reading its records from a table
        // does.
        if (db) db->SKIP(1);
        return rt::Value::array();
    }
    rt::Value FMVARIABLE(const std::string&) override { return {}; }
    bool FMENBLANCO(int32_t nBlanks) override {
        // Called page by page with the number of blank records on that page, so the vector's
        // length also tells how many pages were filled.
        blanksPerPage.push_back(nBlanks);
        return true;
    }
    bool FMCONTROL(const std::vector<std::string>& aNames) override {
        controlNames = aNames;
        return true;
    }
    int32_t FMNUMAPUNTES(QWidget*) override {
        // Notes how many field requests came before this count, which lets a test check that none
        // follows it.
        order.push_back(fieldRequests);
        // Moves the caller's table on purpose: a job that does not restore the position afterwards
        // is caught by the cancelling test.
        if (db) db->GOTOP();
        return records;
    }
    data::JSERVER* DB() override { return db; }
    int fieldRequests = 0;
    int variableRequests = 0;
    int32_t records = 0;
    std::vector<int32_t> blanksPerPage;
    std::vector<std::string> controlNames;
    std::vector<int> order;  // field requests made before each record count
    // Not owned. A test that sets it must keep the table alive for as long as the provider is
    // used.
    data::JSERVER* db = nullptr;
};

// Keeps the page texts of every finished job.
class RecordingOutput : public DocumentOutput {
  public:
    // The installed output is one global pointer. It is set here and cleared in the destructor, so
    // that no later job reaches a destroyed object.
    RecordingOutput() { installDocumentOutput(this); }
    ~RecordingOutput() override { installDocumentOutput(nullptr); }
    void preview(QWidget*, const std::string& cTitle, data::JSERVER& oPages, JPRINT& oDevice,
                 bool lTest) override {
        title = cTitle;
        test = lTest;
        paper = oDevice.PAPERSIZE();
        // The texts are copied during the call because the job drops its page table once it has
        // finished.
        pages = texts(oPages);
    }
    void print(QWidget*, const JPRINT& oDevice, data::JSERVER& oPages) override {
        printed = true;
        paper = oDevice.PAPERSIZE();
        pages = texts(oPages);
    }
    static std::vector<std::string> texts(data::JSERVER& oPages) {
        std::vector<std::string> out;
        // Reads from the top and leaves the table past its last record.
        for (oPages.GOTOP(); !oPages.EOF_(); oPages.SKIP(1))
            out.push_back(oPages.FIELDGET("HOJA").asString());
        return out;
    }
    std::string title;
    bool test = false;
    bool printed = false;
    int32_t paper = 0;
    std::vector<std::string> pages;
};

TEST(FormatTextTest, RowsAndOptionsAsTheReadersTakeThem) {
    struct Case {
        std::string text;
        std::vector<FormatRow> rows;
        bool preview;
        bool setup;
        std::optional<FormatDevice> device;
    };
    const std::string n = "TAMA\xD1O=";
    // The cases fix these rules: blank row lines are skipped, a missing or non-numeric condition
    // is 0, and flags are true when absent. Of two VISTA lines the first counts, so S then N gives
    // true. A paper size before IMPRESORA is not taken, one after it is, and an empty ORIENTACION
    // gives no value. A second bar ends the options, so the VISTA=N behind it has no effect.
    const std::vector<Case> cases = {
        {dots("3|1|1"), {{3, 1, 1}}, true, true, std::nullopt},
        {"", {}, true, true, std::nullopt},
        {dots("3|1|1\r\n  \r\n4|2|x") + "|VISTA=N\r\nCONFIMP=s",
         {{3, 1, 1}, {4, 2, 0}},
         false,
         false,
         std::nullopt},
        {dots("1|1") + "|VISTA=S\r\nVISTA=N\r\nIMPRESORA=\r\n" + n + "9\r\nORIENTACION=",
         {{1, 1, 0}},
         true,
         true,
         FormatDevice{"", 9, std::nullopt}},
        {"|" + n + "9\r\nIMPRESORA=Laser\r\nORIENTACION=2",
         {},
         true,
         true,
         FormatDevice{"Laser", std::nullopt, 2}},
        {"|IMPRESORA=Laser\r\n" + n + "9\r\nORIENTACION=1|VISTA=N",
         {},
         true,
         true,
         FormatDevice{"Laser", 9, 1}},
        // Lower-case keys are not keys.
        {"|vista=N\r\nimpresora=Laser", {}, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FormatText t = parseFormatText(c.text);
        EXPECT_EQ(t.rows, c.rows);
        EXPECT_EQ(formatOptionFlag(t, "VISTA"), c.preview);
        EXPECT_EQ(formatOptionFlag(t, "CONFIMP"), c.setup);
        EXPECT_EQ(formatDevice(t), c.device);
    }
}

TEST(DefaultFormatFileTest, RecordsReadAndWrittenBackUnchanged) {
    // Two separators in a row leave an empty record between them, which is dropped: four pieces,
    // three records. The last one has a type and nothing more.
    const std::string text =
        "01,P,  5" + std::string(kDot) + "02,C, 12" + std::string(kDot) + std::string(kDot) + "03";
    const auto records = parseDefaultFormats(text);
    ASSERT_EQ(records.size(), 3u);
    // The number stays text with its padding. Trimming it would change the file when the records
    // are written back.
    EXPECT_EQ(records[1].number, " 12");
    EXPECT_EQ(records[2].type, "03");
    EXPECT_EQ(records[2].letter, "");
    EXPECT_EQ(writeDefaultFormats({records[0], records[1]}),
              "01,P,  5" + std::string(kDot) + "02,C, 12");
}

TEST(PagePlanTest, TheWorkedPlans) {
    // Sheet 1 once/always/10, sheet 2 repeated/with records/20, sheet 3 once/always/5.
    const std::vector<int32_t> caps = {10, 20, 5};
    const std::vector<FormatRow> rows = {{1, 1, 1}, {2, 2, 2}, {3, 1, 1}};
    struct Case {
        int32_t records;
        std::vector<PlanChunk> chunks;
    };
    // With 45 records, sheet 1 takes 10 and sheet 2 takes 20, leaving 15. Sheet 2 then takes 14,
    // not 15, because sheet 3 is printed in any case and gets the last one. With 12, the 2 left
    // after sheet 1 fit on sheet 3, so sheet 2 is passed over. With none, the two sheets that are
    // always printed still appear, empty. The flag is true for rows with condition 1 and false for
    // the row with condition 2.
    const std::vector<Case> cases = {
        {45, {{1, 10, true}, {2, 20, false}, {2, 14, false}, {3, 1, true}}},
        {28, {{1, 10, true}, {2, 17, false}, {3, 1, true}}},
        {12, {{1, 10, true}, {3, 2, true}}},
        {0, {{1, 0, true}, {3, 0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        const PagePlan plan = planPages(c.records, caps, rows);
        EXPECT_EQ(plan.chunks, c.chunks);
        EXPECT_EQ(plan.leftOver, 0);
    }
}

TEST(PagePlanTest, RecordsNoSheetTakesAreCountedAndSheetsWithoutDetailAreaFollowTheirCondition) {
    const PagePlan once = planPages(25, {10}, {{1, 1, 1}});
    EXPECT_EQ(once.chunks, (std::vector<PlanChunk>{{1, 10, true}}));
    // The single sheet is used once for 10 of the 25 records, and 25 - 10 = 15 have nowhere to go.
    EXPECT_EQ(once.leftOver, 15);
    // Sheet 1 is wanted only with records and can hold none, so it is left out. Sheet 2 is always
    // printed and goes in with 0 records. Sheet 3 takes the 5.
    const PagePlan noArea = planPages(5, {0, 0, 10}, {{1, 1, 2}, {2, 1, 1}, {3, 2, 1}});
    EXPECT_EQ(noArea.chunks, (std::vector<PlanChunk>{{2, 0, true}, {3, 5, true}}));
}

class DocumentFormatsTest : public testing::FormatsTest {
  protected:
    void SetUp() override {
        // The base fixture must run first: the sources are created in folders whose paths it sets.
        FormatsTest::SetUp();
        testing::createFormatSources();
    }

    // {TIPO, NUMERO, TEXTO} of every row of source s, in table order.
    std::vector<std::string> rowsOf(int32_t s, int table = 23) {
        // The table is opened from the current location. It is closed before the location changes,
        // or rows of the source opened earlier would be read, and closed again at the end so that
        // the next reader starts afresh.
        data::GSERVIDORES->DBFCIERRA(table);
        PONGSITUACION(CLFORMATOS::sourceFolder(s));
        data::JTABLE& t = data::GSERVIDORES->N(table);
        std::vector<std::string> out;
        for (t.GOTOP(); !t.EOF_(); t.SKIP(1))
            out.push_back(t.get("TIPO").asString() + std::to_string(t.get("NUMERO").asInt()) + " " +
                          rt::rTrim(t.get("TEXTO").asString()));
        data::GSERVIDORES->DBFCIERRA(table);
        return out;
    }
    static std::vector<std::string> listing(CLFORMATOS& f) {
        std::vector<std::string> out;
        // Gives entries such as "P2 Alfa": source letter, number, trimmed name. Record elements
        // count from 1, so 3 is the number and 4 the name.
        for (const FormatEntry& e : f.ADOCS())
            out.push_back(CLFORMATOS::sourceLetter(e.source) + std::to_string(e.record[3].asInt()) +
                          " " + rt::rTrim(e.record[4].asString()));
        return out;
    }
    // Builds a record in the order the editor hands over: an empty first element, type, number,
    // name, blanks flag, copies, text. The number is 0 because storing the format assigns one.
    static rt::Value newRecord(const std::string& name, const std::string& text) {
        return rt::Value::array({rt::Value(), rt::Value("01"), rt::Value(int64_t{0}),
                                 rt::Value(name), rt::Value(false), rt::Value(int64_t{1}),
                                 rt::Value(text)});
    }

    Provider provider_;
};

TEST_F(DocumentFormatsTest, ListingOrderAndTheLocationLeftAtTheCompany) {
    addFormat(3, "01", 1, "Zeta");
    addFormat(2, "01", 1, "Alfa");
    addFormat(1, "01", 1, "Beta");
    addFormat(3, "01", 2, "Alfa");
    addFormat(3, "02", 3, "Otro tipo");
    CLFORMATOS f("1", nullptr, &provider_);
    // The type is filled up to two characters, so "1" becomes "1 " and is not the same type as
    // "01".
    EXPECT_EQ(f.CTIPO(), "1 ");
    f.CTIPO("01");
    // Company first, then common, then standard, and by name within a source: Alfa with number 2
    // comes before Zeta with number 1. The format of type 02 is left out.
    EXPECT_EQ(listing(f), (std::vector<std::string>{"P2 Alfa", "P1 Zeta", "C1 Alfa", "E1 Beta"}));
    EXPECT_EQ(DAMEGSITUACION(), "");
    EXPECT_EQ(f.POSICIONTIPO(3), 2);
    // Positions run from 1 to 4 here. Both 0 and 5 lie outside and answer 0 instead of failing.
    EXPECT_EQ(f.POSICIONTIPO(0), 0);
    EXPECT_EQ(f.POSICIONTIPO(5), 0);
}

TEST_F(DocumentFormatsTest, ChoosingASourceMovesTheLocationOnlyWhenChosen) {
    struct Case {
        bool all;
        std::vector<int64_t> answer;
        int32_t result;
        std::string location;
    };
    texts_.set("FORM", "ELIJA_TIPO", "Elija el tipo");
    texts_.set("FORM", "PARTICULARES_ESTA_EMPRESA", "Particulares");
    const std::string standard = CLFORMATOS::sourceFolder(1);
    // The answer is the place in the offered list, not the source number. Without the standard
    // source the list has two entries, so place 1 means common and place 2 the company. An empty
    // pick answers 0 and leaves the location as it was.
    for (const Case& c :
         {Case{true, {1}, 1, standard}, Case{true, {3}, 3, ""}, Case{false, {1}, 1, GCOMUN},
          Case{false, {2}, 2, ""}, Case{false, {}, 0, "sin cambio"}}) {
        // A location no source uses, so a change by mistake shows up in the cancelled case.
        PONGSITUACION("sin cambio");
        CLFORMATOS f("01", nullptr, &provider_);
        dialogs_.answerPick(c.answer);
        EXPECT_EQ(f.ELIGETIPO(c.all), c.result);
        EXPECT_EQ(DAMEGSITUACION(), c.location);
        const auto pick = dialogs_.calls("pick").back();
        EXPECT_EQ(pick.title, "Elija el tipo");
        EXPECT_EQ(pick.args.size(), c.all ? 3u : 2u);
        EXPECT_EQ(pick.args.back(), "Particulares");
    }
}

TEST_F(DocumentFormatsTest, RepeatedAndZeroNumbersAreRenumberedAndWritten) {
    addFormat(3, "01", 4, "Primero");
    addFormat(3, "01", 5, "Segundo");
    addFormat(3, "01", 4, "Tercero");
    addFormat(3, "01", 0, "Cuarto");
    addFormat(2, "01", 4, "Comun");  // another source keeps its own numbers
    CLFORMATOS f("01", nullptr, &provider_);
    // Tercero keeps 4 and Segundo 5. Primero, which also had 4, ends at 6, and Cuarto goes from 0
    // to 1. The 4 of the common source does not count as a repeat.
    EXPECT_EQ(listing(f), (std::vector<std::string>{"P1 Cuarto", "P6 Primero", "P5 Segundo",
                                                    "P4 Tercero", "C4 Comun"}));
    // The new numbers are in the table too, with the rows still in the order they were added. Each
    // text starts with the type: "016 Primero" is type 01, number 6.
    EXPECT_EQ(rowsOf(3), (std::vector<std::string>{"016 Primero", "015 Segundo", "014 Tercero",
                                                   "011 Cuarto"}));
}

TEST_F(DocumentFormatsTest, ANewFormatTakesOneAboveTheHighestOfEverySource) {
    addFormat(3, "01", 7, "Empresa");
    addFormat(2, "01", 2, "Comun");
    CLFORMATOS f("01", nullptr, &provider_);
    // The new format goes into the common source, whose highest number is 2, but it gets 8 because
    // the company already has a 7.
    EXPECT_EQ(f.GRABA(0, 2, newRecord("Nuevo", dots("1|1|1"))), 3);
    EXPECT_EQ(rowsOf(2), (std::vector<std::string>{"012 Comun", "018 Nuevo"}));
    // Storing leaves the location at the source that was written.
    EXPECT_EQ(DAMEGSITUACION(), GCOMUN);
    // An existing format is rewritten in its own source whatever source is given.
    const int32_t p = 1;  // "Empresa"
    rt::Value rec = f.ADOCS()[0].record.clone();
    rec[4] = rt::Value("Empresa cambiada");
    // Source 2 is passed but the row stays in the company's table, keeping its number 7. The
    // answer is not the format's position, which is 1.
    EXPECT_EQ(f.GRABA(p, 2, rec), 3);
    EXPECT_EQ(rowsOf(3), (std::vector<std::string>{"017 Empresa cambiada"}));
}

TEST_F(DocumentFormatsTest,
       PastNineHundredNinetyNineANewFormatTakesTheLowestFreeNumberOfItsSource) {
    addFormat(3, "01", 999, "Alto");
    addFormat(2, "01", 1, "Uno");
    CLFORMATOS f("01", nullptr, &provider_);
    // One above the company's 999 would be 1000, so the search falls back to the gaps of the
    // target source. Common holds 1, and the new format gets 2.
    f.GRABA(0, 2, newRecord("Nuevo", ""));
    EXPECT_EQ(rowsOf(2), (std::vector<std::string>{"011 Uno", "012 Nuevo"}));
    data::GSERVIDORES->DBFCIERRA(23);
    PONGSITUACION(GCOMUN);
    data::JTABLE& t = data::GSERVIDORES->N(23);
    // Fills 3 to 999 straight in the table. With the 1 and 2 already there, the source has no free
    // number left.
    for (int n = 3; n <= 999; ++n) {
        t.APPEND();
        t.put("TIPO", std::string("01"));
        t.put("NUMERO", n);
    }
    t.COMMIT();
    data::GSERVIDORES->DBFCIERRA(23);
    // A new object, so that its list is read after the rows were added directly to the table.
    CLFORMATOS full("01", nullptr, &provider_);
    EXPECT_THROW(full.GRABA(0, 2, newRecord("Sobra", "")), rt::RuntimeError);
    // The refused format must not leave a half-written row: still 999.
    EXPECT_EQ(rowsOf(2).size(), 999u);
}

TEST_F(DocumentFormatsTest, DeletingAsksAndRefusesStandardFormats) {
    addSheet(3, "01", "Hoja", 10);
    addFormat(3, "01", 1, "Empresa", dots("1|1|1"));
    addFormat(1, "01", 1, "Estandar");
    texts_.set("FORM", "BORRAMOS_EL_FORMATO",
               "\xBF"
               "Borramos %1?");
    CLFORMATOS f("01", nullptr, &provider_);
    // Position 2 is the standard format. It is refused with one notice and no question, and the
    // list stays as it was.
    EXPECT_FALSE(f.BORRA(2));
    EXPECT_EQ(dialogs_.calls("box").size(), 1u);
    EXPECT_EQ(f.ADOCS().size(), 2u);

    dialogs_.answerBox(gui::Button::No);
    // The return value is true when the user answers No. Both the refusal above and the completed
    // deletion below give false, so it does not tell whether a format was deleted.
    EXPECT_TRUE(f.BORRA(1));
    EXPECT_EQ(dialogs_.calls("box").back().text,
              "\xBF"
              "Borramos Empresa?");
    EXPECT_EQ(f.ADOCS().size(), 2u);

    dialogs_.answerBox(gui::Button::Yes);
    EXPECT_FALSE(f.BORRA(1));
    EXPECT_EQ(listing(f), (std::vector<std::string>{"E1 Estandar"}));
    EXPECT_TRUE(rowsOf(3).empty());
    EXPECT_EQ(rowsOf(3, 24).size(), 1u);  // the sheet stays
}

TEST_F(DocumentFormatsTest, TheSheetsOfAFormatMissingOnesDroppedFromTheRows) {
    const int32_t a = addSheet(2, "01", "Cabecera", 10);
    const int32_t b = addSheet(2, "01", "Detalle", 20);
    addSheet(3, "01", "De la empresa", 5);  // another source: not seen
    addFormat(2, "01", 1, "Factura", dots("1|1|1\r\n7|1|1\r\n2|2|2") + "|VISTA=N");
    CLFORMATOS f("01", nullptr, &provider_);
    // Passed by reference below: the call removes the row naming sheet 7, which the common source
    // does not have. Rows and sheets then match index by index, which the caller relies on when
    // planning pages.
    std::vector<FormatRow> rows = f.POSICIONPARAM(1);
    const std::vector<FORMATOHOJA> sheets = f.POSICIONHOJAS(1, rows);
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_EQ(rows, (std::vector<FormatRow>{{a, 1, 1}, {b, 2, 2}}));
    // The sheets read from the table also receive the provider's detail fields, with the captions
    // already completed.
    EXPECT_EQ(sheets[1].ACAPUNTES[1].CTEXTO, f.ACAPUNTES()[1].CTEXTO);
    EXPECT_EQ(DAMEGSITUACION(), GCOMUN);

    std::vector<FormatRow> none;
    // Counts from zero again to show that fields and variables are each requested once even when
    // there is no sheet to load.
    provider_.fieldRequests = provider_.variableRequests = 0;
    EXPECT_TRUE(f.POSICIONHOJAS(1, none).empty());
    EXPECT_EQ(provider_.fieldRequests, 1);
    EXPECT_EQ(provider_.variableRequests, 1);
}

TEST_F(DocumentFormatsTest, EmptyCaptionsOfDetailFieldsAreFilled) {
    texts_.set("FORM", "ETIQUETA_VACIA", "(%1)");
    CLFORMATOS f("01", nullptr, &provider_);
    const auto fields = f.ACAPUNTES();
    EXPECT_EQ(fields[0].CTEXTO,
              "Art\xED"
              "culo");
    // An empty caption is built from the ETIQUETA_VACIA text with the field's name in place of %1.
    // The field that has a caption keeps it.
    EXPECT_EQ(fields[1].CTEXTO, "(PRECIO)");
}

TEST_F(DocumentFormatsTest, CopyingSheetsIntoAnotherSourceNamesTheCopies) {
    texts_.set("FORM", "NUEVA", "NUEVA");
    addSheet(3, "01", "Cabecera", 10);
    addSheet(3, "01", "Pie", 0);
    addSheet(2, "01", "Ya estaba", 0);
    addFormat(3, "01", 1, "Factura", dots("1|1|1\r\n5|2|2\r\n2|1|2") + "|VISTA=N\r\nCONFIMP=S");
    addFormat(3, "01", 2, "Sin opciones", dots("2|1|1"));
    CLFORMATOS f("01", nullptr, &provider_);
    // Common already has sheet 1, so the copies become 2 and 3 and the rows are rewritten to name
    // them. Times and condition are kept, the row for the missing sheet 5 is dropped, and the
    // options follow unchanged.
    EXPECT_EQ(f.COPIAHOJAS(1, 2),
              dots("2|1|1") + "\r\n" + dots("3|1|2") + "\r\n|VISTA=N\r\nCONFIMP=S");
    EXPECT_EQ(rowsOf(2, 24),
              (std::vector<std::string>{"011 Ya estaba", "012 Cabecera-NUEVA", "013 Pie-NUEVA"}));
    // Sheet 2 is copied again, as number 4, although an earlier copy of it exists. Without options
    // the text ends after the rows.
    EXPECT_EQ(f.COPIAHOJAS(2, 2), dots("4|1|1") + "\r\n");
    EXPECT_EQ(DAMEGSITUACION(), GCOMUN);
}

TEST_F(DocumentFormatsTest, TheDefaultFormatFileIsUpdatedInPlace) {
    addFormat(3, "01", 5, "Factura");
    addFormat(2, "01", 12, "Comun");
    CLFORMATOS f("01", nullptr, &provider_);
    EXPECT_EQ(f.PORDEFECTOPOSICION(), 0);  // no file
    const std::string dot(kDot);
    writeBytes(companyDir() / "FormDef.txt", "01,C, 12" + dot + "02,E,  3");
    // The record 01,C, 12 is looked up by source letter and number, and the common format 12
    // stands second in the list.
    EXPECT_EQ(f.PORDEFECTOPOSICION(), 2);
    f.PORDEFECTOGRABA(1);
    // Only the record of this type is replaced. The one for type 02 keeps its place and its text.
    EXPECT_EQ(readBytes(companyDir() / "FormDef.txt"), "01,P,  5" + dot + "02,E,  3");
    EXPECT_EQ(f.PORDEFECTOPOSICION(), 1);

    CLFORMATOS other("03", nullptr, &provider_);
    // Added after the object was made and still found by the next call, so the list is not read in
    // the constructor.
    addFormat(1, "03", 4, "Albaran");
    other.PORDEFECTOGRABA(1);
    // There was no record for type 03, so one is added at the end, its number padded to three
    // characters.
    EXPECT_EQ(readBytes(companyDir() / "FormDef.txt"),
              "01,P,  5" + dot + "02,E,  3" + dot + "03,E,  4");
    // A short record or a letter outside "ECP" names no format.
    writeBytes(companyDir() / "FormDef.txt", "01,X,  5" + dot + "03");
    EXPECT_EQ(f.PORDEFECTOPOSICION(), 0);
    EXPECT_EQ(other.PORDEFECTOPOSICION(), 0);
}

TEST_F(DocumentFormatsTest, TheIndependentReaderReadsTheStoredFormats) {
    CLFORMATOS f("01", nullptr, &provider_);
    const std::string text = dots("1|1|1") + "|TAMA\xD1O=9";
    f.GRABA(0, 3, newRecord("Se\xF1or", text));
    // Closes the tables so that the other reader sees complete files on disk.
    data::GSERVIDORES->CERRAR();
    const auto r =
        dbf::testing::python(root_,
                             "import dbfread\n"
                             "t = dbfread.DBF(r'" +
                                 companyFile("Formdoc.dbf").string() +
                                 "', encoding='latin-1')\n"
                                 "for rec in t:\n"
                                 "    print(repr((rec['TIPO'], int(rec['NUMERO']), rec['TEXTO'], "
                                 "int(rec['COPIAS']))))\n"
                                 "    print(rec['DATOS'].encode('latin-1').hex())\n");
    ASSERT_EQ(r.status, 0) << r.output;
    // The stored text is compared as bytes: b7 is the separator between row values, 7c the bar
    // before the options and d1 the single-byte letter in the paper key. The name comes out as
    // UTF-8 because the script decodes it.
    EXPECT_EQ(r.output, "('01', 1, 'Se\xC3\xB1or', 1)\n31b731b7317c54414d41d14f3d39\n");
}

class DocumentPrintTest : public DocumentFormatsTest {
  protected:
    void SetUp() override {
        DocumentFormatsTest::SetUp();
        printing::testing::FakePrinter laser;
        // Paper 9 is the one size this printer offers. Any other size in a format's options counts
        // as missing.
        laser.papers = std::vector<printing::Paper>{{9, "A4", 2100, 2970}};
        printers_.printers["Laser"] = laser;
        printers_.defaultName = "Laser";
        texts_.set("FORM", "NUEVA", "NUEVA");
    }
    void makeFormat(const std::vector<std::pair<int, FormatRow>>& sheets,
                    const std::string& options =
                        "|VISTA=S\r\nCONFIMP=N\r\nIMPRESORA=Laser\r\n"
                        "TAMA\xD1O=9",
                    bool blanks = false, int copies = 0) {
        // The qualified name is needed: this method hides the helper of the same name, and a plain
        // call would refer to the method itself.
        testing::makeFormat(sheets, options, blanks, copies);
    }

    printing::testing::FakePrinters printers_;
    RecordingOutput output_;
};

TEST_F(DocumentPrintTest, CopiesAreCollatedPageByPage) {
    // The options name no printer, so the job asks for one even with CONFIMP=N. The answer
    // prepared below supplies it.
    makeFormat({{10, {1, 1, 1}}, {20, {2, 2, 2}}, {5, {3, 1, 1}}}, "|VISTA=S\r\nCONFIMP=N", false,
               3);
    provider_.records = 12;  // pages {1,10} and {3,2}
    CLFORMATOS f("01", nullptr, &provider_);
    dialogs_.answerPrinterSetup(gui::PrinterSetup{"Laser", 1, 1, 9});
    f.IMPRIMEV(1, true, nullptr, true, true, "  Factura 7  ");
    // Two planned pages times three copies. The title has also lost its outer spaces.
    ASSERT_EQ(output_.pages.size(), 6u);
    EXPECT_EQ(output_.title, "Factura 7");
    EXPECT_TRUE(output_.test);
    // Pages 0 to 2 are copies of the first page and 3 to 5 of the second, so the copies of a page
    // come out next to each other.
    for (size_t i : {1u, 2u, 4u, 5u})
        EXPECT_EQ(output_.pages[i], output_.pages[i < 3 ? 0 : 3]);
    EXPECT_NE(output_.pages[0], output_.pages[3]);
    EXPECT_NE(output_.pages[0].find("Hoja1"), std::string::npos);
    EXPECT_NE(output_.pages[3].find("Hoja3"), std::string::npos);
    // Closing the job drops its page table. A table left behind would be taken for an open job.
    EXPECT_EQ(f.pageTable(), nullptr);
    // Every variable of every sheet, sheet by sheet.
    EXPECT_EQ(provider_.controlNames, (std::vector<std::string>{"VHoja1", "VHoja2", "VHoja3"}));
}

TEST_F(DocumentPrintTest, BlankRecordsOpenTheFirstPages) {
    // The sheet holds 10 records and may repeat, and the last argument makes the format ask for
    // blank records.
    makeFormat({{10, {1, 2, 1}}}, "|VISTA=N\r\nCONFIMP=N\r\nIMPRESORA=Laser\r\nTAMA\xD1O=9", true);
    provider_.records = 13;
    dialogs_.answerValue("12");
    CLFORMATOS f("01", nullptr, &provider_);
    f.IMPRIMEV(1, false, nullptr, true, true, "Albaran");
    // 12 blanks and 13 records make 25 places, so three pages of 10, 10 and 5. The blanks fill the
    // first page and 2 places of the second, and the third is still reported, with 0.
    EXPECT_EQ(provider_.blanksPerPage, (std::vector<int32_t>{10, 2, 0}));
    // Asked as a number of seven digits.
    ASSERT_EQ(dialogs_.calls("value").size(), 1u);
    EXPECT_EQ(dialogs_.calls("value")[0].number, 7);
    // VISTA=N sends the pages to the printer instead of the preview.
    EXPECT_TRUE(output_.printed);
    EXPECT_EQ(output_.pages.size(), 3u);
    EXPECT_TRUE(dialogs_.calls("printer").empty());  // fixed printer, its paper offered
    // The last detail-field request comes right before the record count.
    ASSERT_EQ(provider_.order.size(), 1u);
    // The requests made before the count equal the total, so no request came after it.
    EXPECT_EQ(provider_.order[0], provider_.fieldRequests);
}

TEST_F(DocumentPrintTest, APaperThePrinterLacksAsksForThePrinterAndCancellingRestoresThePosition) {
    // Paper 8 is not among the printer's papers, so the fixed printer cannot be used as it stands.
    makeFormat({{10, {1, 1, 1}}}, "|VISTA=S\r\nCONFIMP=N\r\nIMPRESORA=Laser\r\nTAMA\xD1O=8");
    provider_.records = 3;
    // The layout of table 23 is borrowed just to have a table with records. Its fields play no
    // part.
    data::createTableFile(*data::findTableByNumber(23), GTMP + "Doc");
    data::JSERVER db(GTMP + "Doc");
    for (int i = 0; i < 3; ++i)
        db.APPEND();
    // Record 2 is neither the first nor the last, so a position left at either end would be
    // noticed.
    db.GOTO(2);
    provider_.db = &db;  // the record count moves it to the top
    CLFORMATOS f("01", nullptr, &provider_);
    // No answer was prepared for the printer dialog, which therefore counts as cancelled.
    f.IMPRIMEV(1, false, nullptr, true, true, "Factura");
    EXPECT_EQ(dialogs_.calls("printer").size(), 1u);
    EXPECT_EQ(f.pageTable(), nullptr);
    EXPECT_TRUE(output_.pages.empty());
    EXPECT_EQ(db.RECNO(), 2);
}

TEST_F(DocumentPrintTest, AJobOverSeveralDocumentsAndAJobNobodyOpened) {
    makeFormat({{10, {1, 2, 1}}});
    CLFORMATOS f("01", nullptr, &provider_);
    // The fourth argument says whether this call opens the job. False with no job open is an
    // error, not a silent start.
    EXPECT_THROW(f.IMPRIMEV(1, false, nullptr, false, true, "x"), rt::RuntimeError);
    provider_.records = 15;
    // Opens the job and leaves it open: 15 records give two pages, which wait in the page table
    // and are not shown yet.
    f.IMPRIMEV(1, false, nullptr, true, false, "uno");
    ASSERT_NE(f.pageTable(), nullptr);
    EXPECT_TRUE(output_.pages.empty());
    provider_.records = 5;
    f.IMPRIMEV(1, false, nullptr, false, true, "dos");
    // The second document adds one page to the two waiting, and closing the job shows the three
    // together.
    EXPECT_EQ(output_.pages.size(), 3u);
    EXPECT_EQ(output_.paper, 9);
    EXPECT_EQ(f.pageTable(), nullptr);
}

TEST_F(DocumentPrintTest, RecordsTheSheetsCannotHoldAreReported) {
    makeFormat({{10, {1, 1, 1}}});
    provider_.records = 25;
    CLFORMATOS f("01", nullptr, &provider_);
    f.IMPRIMEV(1, false, nullptr, true, true, "Factura");
    // The job is not stopped: the 10 records that fit are still printed.
    EXPECT_EQ(output_.pages.size(), 1u);
    ASSERT_EQ(dialogs_.calls("box").size(), 1u);
    // The message gives the number left out, 25 - 10 = 15.
    EXPECT_NE(dialogs_.calls("box")[0].text.find("15"), std::string::npos);
}

TEST_F(DocumentPrintTest, WithoutAnOutputOfItsOwnThePagesGoToTheProgramsPreview) {
    makeFormat({{10, {1, 1, 1}}});
    provider_.records = 3;
    // Removes the recording output that the fixture installed, so that the job falls back to the
    // program's own preview.
    installDocumentOutput(nullptr);
    std::vector<std::string> shown;
    std::string title;
    // The launcher writes to local variables by reference. It is taken out again right after the
    // job, before those variables go out of scope.
    printing::setPreviewLauncher([&](const printing::PreviewRequest& r) {
        title = r.title;
        shown = RecordingOutput::texts(*r.pages);
    });
    CLFORMATOS f("01", nullptr, &provider_);
    f.IMPRIMEV(1, false, nullptr, true, true, " Factura 9 ");
    printing::setPreviewLauncher({});
    EXPECT_EQ(title, "Factura 9");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Hoja1"), std::string::npos);
}

// The leaves of a popup description, depth first, each with the captions above it.
void leaves(const rt::Value& items, const std::string& path, std::vector<std::string>& out) {
    // A branch is an array whose first element is its caption and whose other elements are its
    // items. Leaves come out in reading order, which is also the order of the command numbers, so
    // index 0 is command 202.
    for (size_t i = 1; i <= items.len(); ++i) {
        if (items[i].isArray()) {
            rt::Value rest = rt::Value::array();
            for (size_t j = 2; j <= items[i].len(); ++j)
                rest.add(items[i][j]);
            leaves(rest, path + items[i][1].asString() + "/", out);
        } else {
            out.push_back(path + items[i].asString());
        }
    }
}

// An editor that accepts with a record of the given name and text.
class FakeEditor : public FormatEditor {
  public:
    FakeEditor() { installFormatEditor(this); }
    ~FakeEditor() override { installFormatEditor(nullptr); }
    void VEFORMATODOC(QWidget*, int32_t p, CLFORMATOS&) override {
        opened.push_back(p);
        // With an empty name nothing is handed back, which the menu takes as cancelling. A test
        // sets the name to make the editor accept.
        if (!name.empty())
            GR_DATOS = rt::Value::array({rt::Value(), rt::Value("01"), rt::Value(int64_t{0}),
                                         rt::Value(name), rt::Value(false), rt::Value(int64_t{1}),
                                         rt::Value(std::string())});
    }
    std::string name;
    std::vector<int32_t> opened;
};

class DocumentMenuTest : public DocumentPrintTest {
  protected:
    void SetUp() override {
        DocumentPrintTest::SetUp();
        for (const char* key :
             {"IMPRIMIR_CON", "ESTABLECER_POR_DEFECTO", "EDITAR", "MODIFICAR_CONSULTAR", "BORRAR",
              "CREAR_NUEVO", "EN_BLANCO", "COPIA_DE", "PARTICULAR_ESTA_EMPRESA",
              "COMUN_A_TODAS_LAS_EMPRESAS", "ESTANDAR", "COMUN", "PARTICULAR"})
            texts_.set("FORM", key, key);
        // The leading space matters: this is appended to the copied format's name, so E becomes "E
        // nuevo".
        texts_.set("FORM", "NUEVO", " nuevo");
        texts_.set("FORM", "CREANDO_FORMATO", "Creado %1");
    }
    // Listed in the order A, B, C, D, at positions 1 to 4: two of the company, one common, one
    // standard.
    void fourFormats() {
        addFormat(3, "01", 1, "A", "|VISTA=N");
        addFormat(3, "01", 2, "B", "|VISTA=N");
        addFormat(2, "01", 3, "C", "|VISTA=N");
        addFormat(1, "01", 4, "D", "|VISTA=N");
    }
    FakeEditor editor_;
};

TEST_F(DocumentMenuTest, TheMenuOfFourFormatsAndItsCommandNumbers) {
    fourFormats();
    writeBytes(companyDir() / "FormDef.txt", "01,P,  2");
    CLFORMATOS f("01", nullptr, &provider_);
    std::vector<std::string> items;
    leaves(f.MENUDESCRIPCION(), "", items);
    // Four formats to print with, four to set as default, four to modify, three to delete (not the
    // standard one), and for each of the two target sources one blank and four copies: 4 + 4 + 4 +
    // 3 + 5 + 5 = 25.
    ASSERT_EQ(items.size(), 25u);  // commands 202 to 226
    // In this list = marks the default format and % stands before the first format of a further
    // source.
    const std::vector<std::string> list = {"A [PARTICULAR]", "=B [PARTICULAR]", "%C [COMUN]",
                                           "%D [ESTANDAR]"};
    auto at = [&](int command) { return items[static_cast<size_t>(command - 202)]; };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(at(202 + static_cast<int>(i)), "IMPRIMIR_CON/" + list[i]);
        EXPECT_EQ(at(206 + static_cast<int>(i)), "%ESTABLECER_POR_DEFECTO/" + list[i]);
        EXPECT_EQ(at(210 + static_cast<int>(i)), "%EDITAR/MODIFICAR_CONSULTAR/" + list[i]);
        EXPECT_EQ(at(218 + static_cast<int>(i)),
                  "%EDITAR/%CREAR_NUEVO/PARTICULAR_ESTA_EMPRESA/%COPIA_DE/" + list[i]);
        EXPECT_EQ(at(223 + static_cast<int>(i)),
                  "%EDITAR/%CREAR_NUEVO/%COMUN_A_TODAS_LAS_EMPRESAS/%COPIA_DE/" + list[i]);
    }
    EXPECT_EQ(at(216), "%EDITAR/%BORRAR/%C [COMUN]");
    EXPECT_EQ(at(217), "%EDITAR/%CREAR_NUEVO/PARTICULAR_ESTA_EMPRESA/EN_BLANCO");
    EXPECT_EQ(at(222), "%EDITAR/%CREAR_NUEVO/%COMUN_A_TODAS_LAS_EMPRESAS/EN_BLANCO");

    dialogs_.answerBox(gui::Button::Yes);
    // Deletion starts at 214 with A, so 215 is B, which is also the current default.
    f.MENUEJECUTA(215, "");
    EXPECT_EQ(listing(f), (std::vector<std::string>{"P1 A", "C3 C", "E4 D"}));

    // The list is read again: three formats, the default commands are 205 to 207.
    f.MENUEJECUTA(205, "");
    EXPECT_EQ(readBytes(companyDir() / "FormDef.txt"), "01,P,  1");
    f.MENUEJECUTA(206, "");
    EXPECT_EQ(readBytes(companyDir() / "FormDef.txt"), "01,C,  3");
}

// The company's default formats file planted as a pipe (the company folder is everyone's): the
// menu is built without a default instead of waiting for a writer, and making a format the
// default refuses in Spanish, naming the file, and leaves the pipe.
TEST_F(DocumentMenuTest, ADefaultsFilePlantedAsAPipeIsNotWaitedOn) {
    fourFormats();
    const std::filesystem::path defaults = companyDir() / "FormDef.txt";
    // Opening a pipe to read normally waits until someone opens it to write. Nobody does here, so
    // a plain open would hang the test.
    ASSERT_EQ(::mkfifo(defaults.c_str(), 0666), 0);
    texts_.set("COMUN", "ERROR_GENERANDO_EL_FICHERO", "No se ha podido generar el fichero %1.");
    CLFORMATOS f("01", nullptr, &provider_);
    std::vector<std::string> items;
    leaves(f.MENUDESCRIPCION(), "", items);
    ASSERT_EQ(items.size(), 25u);
    EXPECT_EQ(items[0], "IMPRIMIR_CON/A [PARTICULAR]");  // no format marked the default
    EXPECT_EQ(f.PORDEFECTOPOSICION(), 0);
    // Caught by hand instead of with EXPECT_THROW, because the message and the file name in it are
    // checked as well.
    try {
        f.MENUEJECUTA(206, "");
        ADD_FAILURE() << "the default was not refused";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.info().description,
                  "No se ha podido generar el fichero " + defaults.string() + ".");
    }
    EXPECT_EQ(std::filesystem::symlink_status(defaults).type(), std::filesystem::file_type::fifo);
}

TEST_F(DocumentMenuTest, WithoutFormatsOnlyTheNewBranches) {
    CLFORMATOS f("01", nullptr, &provider_);
    std::vector<std::string> items;
    leaves(f.MENUDESCRIPCION(), "", items);
    // With no formats there is nothing to print, set or delete, so the commands start at 202 with
    // the blank company format, followed by the blank common one.
    EXPECT_EQ(items, (std::vector<std::string>{
                         "EDITAR/CREAR_NUEVO/PARTICULAR_ESTA_EMPRESA/EN_BLANCO",
                         "EDITAR/CREAR_NUEVO/%COMUN_A_TODAS_LAS_EMPRESAS/EN_BLANCO"}));
    f.MENUEJECUTA(202, "");  // cancelled: nothing stored
    editor_.name = "Nuevo comun";
    f.MENUEJECUTA(203, "");
    // Position 0 tells the editor that the format is new. It was opened both times, but only the
    // second call stored something.
    EXPECT_EQ(editor_.opened, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(listing(f), (std::vector<std::string>{"C1 Nuevo comun"}));
}

TEST_F(DocumentMenuTest, CopiesShareOrDuplicateTheSheets) {
    const int32_t sheet = addSheet(3, "01", "Hoja", 10);
    addFormat(3, "01", 1, "A", dots(std::to_string(sheet) + "|1|1") + "\r\n");
    addSheet(1, "01", "Estandar", 10);
    addFormat(1, "01", 1, "E", dots("1|1|1") + "\r\n");
    CLFORMATOS f("01", nullptr, &provider_);
    dialogs_.answerBox(gui::Button::Yes);
    // The first argument is the target source and the second the position of the format to copy.
    // Yes makes the copy use the same sheets.
    f.MENUEDCOPIADE(3, 1);  // share
    dialogs_.answerBox(gui::Button::No);
    f.MENUEDCOPIADE(3, 1);                        // copy
    // The two copies now stand after A in the company's part of the list, which moves the standard
    // format from position 2 to 4.
    f.MENUEDCOPIADE(2, 4);                        // standard into common: copied without a question
    EXPECT_EQ(dialogs_.calls("box").size(), 5u);  // two questions, three notices
    EXPECT_EQ(dialogs_.calls("box").back().text, "Creado E nuevo");
    // Rows by format number: the shared copy names sheet 1, the duplicated one a new sheet 2.
    std::map<int64_t, std::vector<FormatRow>> rows;
    // The key is the number times 10 plus the source: 23 is format 2 of the company, 42 format 4
    // of the common source.
    for (int32_t p = 1; p <= static_cast<int32_t>(f.ADOCS().size()); ++p)
        rows[f.POSICIONDATO(p, 3).asInt() * 10 + f.POSICIONTIPO(p)] = f.POSICIONPARAM(p);
    EXPECT_EQ(rows[23], (std::vector<FormatRow>{{1, 1, 1}}));
    EXPECT_EQ(rows[33], (std::vector<FormatRow>{{2, 1, 1}}));
    // Sheet 1 here is the first sheet of the common source, a copy made for this format, not the
    // standard sheet of the same number.
    EXPECT_EQ(rows[42], (std::vector<FormatRow>{{1, 1, 1}}));
    EXPECT_EQ(rowsOf(3, 24), (std::vector<std::string>{"011 Hoja", "012 Hoja-NUEVA"}));
    EXPECT_EQ(rowsOf(2, 24), (std::vector<std::string>{"011 Estandar-NUEVA"}));
}

TEST_F(DocumentMenuTest, PrintingFromTheMenuUsesTheChosenFormatsSource) {
    makeFormat({{10, {1, 1, 1}}});
    provider_.records = 3;
    CLFORMATOS f("01", nullptr, &provider_);
    // The menu's commands start at 202, so 201 is ignored.
    f.MENUEJECUTA(201, "nada");  // not a menu command
    EXPECT_TRUE(output_.pages.empty());
    f.MENUEJECUTA(202, "Factura");
    EXPECT_EQ(output_.pages.size(), 1u);
    // The text passed with the command becomes the title of the job.
    EXPECT_EQ(output_.title, "Factura");
}

}  // namespace
}  // namespace formats
