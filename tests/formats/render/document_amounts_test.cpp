// The amounts of a document's records printed through its sheet into a PDF and drawn by the
// preview: each shows whole, with its field's decimals and sign, or as the overflow mark where its
// box cannot hold it, never as another amount.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <sstream>

#include <QImage>
#include <QPainter>

#include "common/numbers.h"
#include "formats/sheet.h"
#include "platform/dbf/work_area.h"
#include "platform/gui/widgets/painter_canvas.h"
#include "platform/runtime/codepage.h"
#include "printing/jprint.h"
#include "printing/page_table.h"
#include "printing/widgets/qt_printing.h"
#include "printing/widgets/vvisor.h"
#include "startup/parametros.h"
#include "startup/pargen.h"
#include "tests/formats/formats_test_support.h"
#include "tests/printing/widgets/preview_owner.h"
#include "tests/support/command_output.h"
#include "tests/support/pdf_words.h"

namespace formats {
namespace {

// The detail fields and their decimals; REF names the line.
const std::vector<dbf::FieldDef> kLines = {{"REF", 'C', 4, 0},
                                           {"CANTIDAD", 'N', 10, 3},
                                           {"PRECIO", 'N', 16, 4},
                                           {"DTO", 'N', 6, 2},
                                           {"IMPORTE", 'N', 16, 2}};

// A document window's answers: each amount as the suite shows one, with its field's decimals and
// thousands marks, blank for zero; the variable TOTAL is the sum of IMPORTE, PRECIO the last
// line's.
class LinesDocument : public SheetOwner {
  public:
    explicit LinesDocument(const std::filesystem::path& table) { lines_.open(table, true, true); }
    rt::Value FMAPUNTE(const std::vector<FieldRequest>& aFields, int32_t) override {
        rt::Value values = rt::Value::array();
        for (const FieldRequest& f : aFields)
            values.add(text(f.SCAMPO.name, lines_.fieldGet(f.SCAMPO.name)));
        lines_.skip();
        return values;
    }
    rt::Value FMVARIABLE(const std::string& cName) override {
        if (cName == "PRECIO") {
            lines_.goBottom();
            const std::string price = text("PRECIO", lines_.fieldGet("PRECIO"));
            lines_.goTop();
            return rt::Value(price);
        }
        if (cName != "TOTAL") return rt::Value(std::string());
        double total = 0;
        for (lines_.goTop(); !lines_.eof(); lines_.skip())
            total += lines_.fieldGet("IMPORTE").asNumber();
        lines_.goTop();
        return rt::Value(CPNUMERO(rt::Value(total), 0, 2));
    }

  private:
    static std::string text(const std::string& field, const rt::Value& value) {
        for (const dbf::FieldDef& f : kLines)
            if (f.name == field && f.type == 'N')
                return rt::allTrim(CPNUMERO(value, 0, f.decimals));
        return rt::allTrim(value.asString());
    }
    dbf::WorkArea lines_;
};

// Every text the preview draws, as it draws it.
class RecordingCanvas : public gui::PainterCanvas {
  public:
    using PainterCanvas::PainterCanvas;
    std::vector<std::string> texts;
    void drawText(const gui::Rect& box, std::string_view text, unsigned flags) override {
        texts.emplace_back(text);
        PainterCanvas::drawText(box, text, flags);
    }
    void textOut(gui::Point p, std::string_view text) override {
        texts.emplace_back(text);
        PainterCanvas::textOut(p, text);
    }
};

std::vector<std::string> wordsOf(const std::vector<std::string>& texts) {
    std::vector<std::string> words;
    for (const std::string& t : texts) {
        std::istringstream in(rt::cp::ansiToUtf8(t));
        for (std::string w; in >> w;)
            words.push_back(w);
    }
    std::sort(words.begin(), words.end());
    return words;
}

bool overflowMark(const std::string& w) {
    return !w.empty() && w.find_first_not_of('*') == std::string::npos;
}

class DocumentAmountsTest : public testing::FormatsTest {
  protected:
    void SetUp() override {
        FormatsTest::SetUp();
        texts_.set("FORM", "ERROR", "?");
        texts_.set("VARIOS", "CENTIMO", "c\xE9ntimo");
        PONSEPARADORES(",");
        MONEDAS("pesetas", "euros", 166.386);
        startup::GPARAMETROS = std::make_unique<startup::RPARAMETROS>();
        startup::GPARAMETROS->DECIMALES = 2;
        startup::GPARGEN = std::make_unique<startup::RPARGEN>();
        startup::GPARGEN->SIMBOLO2 = "\x80";
    }
    void TearDown() override {
        startup::GPARGEN.reset();
        startup::GPARAMETROS.reset();
        FormatsTest::TearDown();
    }
};

TEST_F(DocumentAmountsTest, EveryAmountPrintsWholeOrAsTheOverflowMarkOnPaperAndInThePreview) {
    // Signs, three and four decimals, thousands marks at every place, zero, the widest.
    const std::filesystem::path table = outputFolder() / "formats-lines.dbf";
    std::filesystem::remove(table);
    dbf::WorkArea::create(table, kLines);
    {
        dbf::WorkArea w;
        w.open(table, false, false);
        const std::vector<std::vector<double>> rows = {
            {1, 0.125, 0, 0.13},
            {-3, 1234.5678, 10, -3703.70},
            {12.345, 9999999.9999, 0, 123449999.88},
            {0, 0, 0, 0},
            {999999.999, 99999999.9999, 99.99, 999999999999.99},
            {-0.001, 2.675, 12.5, -999999999.99},
            {2, 1.995, 0, 3.99}};
        for (size_t i = 0; i < rows.size(); ++i) {
            w.append();
            w.fieldPut("REF", rt::Value("L" + std::to_string(i + 1)));
            for (size_t j = 0; j < rows[i].size(); ++j)
                w.fieldPut(kLines[j + 1].name, rt::Value(rows[i][j]));
        }
        w.close();
    }
    // The records as an outside reader reads them: each amount in the suite's form with its
    // field's decimals ("" for zero), and their sum.
    const std::string read = testsupport::commandOutput(
        "/usr/bin/python3 -c \"import dbfread,sys\n"
        "t = dbfread.DBF(sys.argv[1])\n"
        "d = dict((f.name, f.decimal_count) for f in t.fields)\n"
        "es = lambda v, n: '' if round(v, n) == 0 else "
        "'{:,.{}f}'.format(v, n).replace(',', '_').replace('.', ',').replace('_', '.')\n"
        "for r in t:\n"
        "    print(' '.join([r['REF']] + [es(r[f], d[f]) or '-' for f in "
        "('CANTIDAD', 'PRECIO', 'DTO', 'IMPORTE')]))\n"
        "print('TOTAL', es(sum(r['IMPORTE'] for r in t), 2))\" '" +
        table.string() + "'");
    std::map<std::string, std::vector<std::string>> record;
    for (std::istringstream in(read); !in.eof();) {
        std::string line;
        std::getline(in, line);
        std::istringstream words(line);
        std::string ref;
        if (!(words >> ref)) continue;
        for (std::string w; words >> w;)
            record[ref].push_back(w == "-" ? "" : w);
    }
    ASSERT_EQ(record.size(), 8u) << read;

    // The amount twice: in a column that holds the widest, and with the currency symbol in a
    // narrow column of two rows.
    const std::string sheetText =
        testing::sheetLine("APUNTE", "REF|2|2|5|6|1|1|0|N|1|0|0|A") +
        testing::sheetLine("APUNTE", "CANTIDAD|1|7|9|6|1|1|0|N|1|0|0|A") +
        testing::sheetLine("APUNTE", "PRECIO|1|16|12|6|1|1|0|N|1|0|0|A") +
        testing::sheetLine("APUNTE", "DTO|1|28|5|6|1|1|0|N|1|0|0|A") +
        testing::sheetLine("APUNTE", "IMPORTE|1|33|14|6|1|1|0|N|1|0|0|A") +
        testing::sheetLine("APUNTE", "IMPORTE|1|49|7|6|1|1|0|N|2|0|0|S") +
        testing::sheetLine("TEXTO", "TOTAL|40|2|10|2|6|1|1|1|0|0|A") +
        testing::sheetLine("VARIABLE", "TOTAL|40|33|14|1|6|1|1|1|0|0|A") +
        testing::sheetLine("VARIABLE", "TOTAL|42|49|7|1|6|1|1|2|0|0|S") +
        testing::sheetLine("VARIABLE", "PRECIO|46|2|60|2|6|1|1|1|0|0|F") +
        "APFILA=10\r\nAPSALTO=3\r\nAPNUMERO=10\r\n";
    LinesDocument document(table);
    std::vector<CLAPUFORM> fields;
    for (const dbf::FieldDef& f : kLines)
        fields.push_back({rt::Symbol{f.name}, f.name});
    FORMATOHOJA sheet(&document, sheetText, fields);
    const std::string page = sheet.IMPRIMEVDIF(7, 0, 1, 1);

    const std::filesystem::path pdf = outputFolder() / "formats-amounts.pdf";
    std::filesystem::remove(pdf);
    {
        printing::PdfPrinters printers(pdf, 2100, 2970);
        printing::setPrinters(&printers);
        auto pages = CREADBHOJA();
        MASHOJA(*pages, page);
        IMPRIMEHOJAS(nullptr, JPRINT("PDF"), *pages);
        pages->CLOSE();
        printing::setPrinters(nullptr);
    }
    const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(pdf);
    ASSERT_FALSE(words.empty());

    // Each line's words by the reference that starts it, and the words of the line under it.
    const auto lineOf = [&](size_t i) {
        std::vector<std::string> line;

        for (size_t j = i + 1;
             j < words.size() && std::lround(words[j].yMin) == std::lround(words[i].yMin); ++j)
            line.push_back(words[j].text);
        return line;
    };
    size_t marked = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& ref = words[i].text;
        if (!record.contains(ref)) continue;
        const std::vector<std::string>& fields = record[ref];
        std::vector<std::string> expected;
        for (const std::string& f : fields)
            if (!f.empty()) expected.push_back(f);
        std::vector<std::string> line = lineOf(i);
        SCOPED_TRACE(ref + ":" +
                     std::accumulate(line.begin(), line.end(), std::string(),
                                     [](std::string a, const std::string& b) {
                                         return std::move(a) + " " + b;
                                     }));
        if (ref == "TOTAL") {
            // The fixed text TOTAL, the sum, and the sum with its symbol below.
            ASSERT_EQ(line.size(), 1u);
            EXPECT_EQ(line[0], fields.at(0));
            continue;
        }
        const std::string& amount = fields.at(3);
        if (amount.empty()) {
            // The currency symbol alone stands where the narrow column's amount is blank.
            if (!line.empty() && line.back() == "\u20AC") line.pop_back();
            EXPECT_EQ(line, expected);
            continue;
        }
        ASSERT_EQ(line.size(), expected.size() + 1);
        EXPECT_EQ(std::vector<std::string>(line.begin(), line.end() - 1), expected);
        const std::string& narrow = line.back();
        EXPECT_TRUE(narrow == amount + "\u20AC" || narrow == amount || overflowMark(narrow))
            << narrow;
        marked += overflowMark(narrow);
    }
    EXPECT_GT(marked, 0u);
    // The last unit price in words, as it prints: 1,9950 is two euros, not a hundred cents.
    EXPECT_EQ(record["L7"].at(1), "1,9950");
    EXPECT_NE(testsupport::pdfText(words).find("Dos euros"), std::string::npos);
    EXPECT_EQ(testsupport::pdfText(words).find("cien"), std::string::npos);
    // The words the PDF holds for one line, checked above, hold every line.
    EXPECT_NE(testsupport::pdfText(words).find("L7"), std::string::npos);

    // The preview, at every zoom, draws the words the paper holds: each amount whole or marked
    // as the paper has it.
    std::vector<std::string> paper;
    for (const testsupport::PdfWord& w : words)
        paper.push_back(w.text);
    std::sort(paper.begin(), paper.end());
    for (int zoom : {25, 50, 75, 100, 150, 200, 400}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        printing::testing::RecordingOwner owner;
        VVISOR view(nullptr, &owner, 1000, 0, 0, 100, 100);
        view.SITESTF = false;
        view.NZOOM = zoom;
        view.SETPAGESIZE(2100 * 100, 2970 * 100);
        const int bar = view.width() - view.NVISTAANCHO;
        view.SETNEWSIZE(0, 0, view.NANCHOPIX + bar + 16, view.NALTOPIX + bar + 16);
        owner.page = MEMO2ORDENES(page);
        QImage image(view.NVISTAANCHO, view.NVISTAALTO, QImage::Format_RGB32);
        QPainter painter(&image);
        RecordingCanvas canvas(painter);
        view.paintOn(canvas);
        painter.end();
        EXPECT_EQ(wordsOf(canvas.texts), paper);
    }
}

}  // namespace
}  // namespace formats
