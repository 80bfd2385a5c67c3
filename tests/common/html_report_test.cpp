/*
 * Builds small HTML reports in a scratch folder and compares the bytes written with the expected
 * text. The constructor writes the head, each element call appends its markup, and closing adds
 * the footer, after which the file takes no more text. The fixture supplies the two things a
 * report reaches without being handed them: the translator for the footer wording and a desktop
 * that records what it is asked to open. A last test checks the escaping on its own.
 */
#include "common/html_report.h"

#include <gtest/gtest.h>

#include "fake_translator.h"
#include "platform/gui/dialog_service.h"
#include "platform/os/paths.h"
#include "platform/runtime/date.h"
#include "tests/platform/os/os_test_support.h"

namespace {

// The title keeps its two trailing blanks while the visible heading drops them. Tests that compare
// with this text must therefore pass exactly "Tablas <A> & B  " as the title.
const std::string kHead =
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"TEXT/html; charset=iso-8859-1\">\r\n"
    "<meta name=\"GENERATOR\" content=\"Gesti\xF3n QUB\">\r\n"
    "<title>Tablas &lt;A&gt; &amp; B  </title>\r\n"
    "<LINK REL=\"stylesheet\" HREF=\"estilo.css\" TYPE=\"TEXT/css\">\r\n"
    "</head>\r\n"
    "<body background=\"cuaderno.gif\">\r\n"
    "<font face=\"Arial\">\r\n"
    "<hr size=\"4\" noshade>\r\n"
    "<p ALIGN=\"center\"><font color=\"#800040\" size=\"6\" ><strong>\r\n"
    "Tablas &lt;A&gt; &amp; B</strong></font></p>\r\n"
    "<hr size=\"4\" noshade>\r\n"
    "<br><br>\r\n";

// The files the desktop is asked to open (native paths).
class RecordingDesktop : public gui::ScriptedDialogs {
  public:
    std::vector<std::string> opened;
    bool startProgram(const std::filesystem::path&, const std::vector<std::string>& args) override {
        // The file to open is the last argument. A call without arguments still adds an empty
        // entry, so that the number of entries equals the number of calls.
        opened.push_back(args.empty() ? std::string() : args.back());
        return true;
    }
};

class HtmlReport : public ::testing::Test {
  protected:
    void SetUp() override {
        common::installTranslator(&translator);
        // The %1 is where the date goes; footer() below spells out the same sentence with today's
        // date and has to change along with it.
        translator.set("VARIOS", "ACTUALIZADO_EL", "Actualizado el %1");
        name = scratch.windows() + "informe.htm";
    }
    std::string footer() const {
        return "<hr>\r\n<p align=\"right\"><font size=\"1\">Actualizado el " +
               rt::dtoc(rt::Date::today()) + "</p>\r\n</font></body>\r\n</html>\r\n\r\n";
    }
    FakeTranslator translator;
    // No report receives this object; it takes effect by existing, so it has to be alive whenever
    // MUESTRA is called.
    RecordingDesktop shell;
    ostest::ScratchFolder scratch;
    std::string name;
};

TEST_F(HtmlReport, HeadAndFooterAreByteExact) {
    { DOCHTM report(name, "Tablas <A> & B  "); }  // destruction closes it
    EXPECT_EQ(scratch.read("informe.htm"), kHead + footer());
}

TEST_F(HtmlReport, ElementsAreOneEscapedLineEach) {
    DOCHTM report(name, "Tablas <A> & B  ");
    report.ENCABEZADO(2, "Cap\xEDtulo <1>");
    report.PARRAFO("a < b & c > d");
    report.LISTA(true);
    report.LISTAELEM("uno");
    report.LISTA(false);
    report.TABLA(true, "border=\"1\"");
    report.FILA(true);
    report.CELDACABECERA("Campo", "");
    report.CELDA("<vac\xEDo>", "align=\"right\"");
    report.FILA(false);
    // The attributes are written in the closing tag too, giving </table border="1">; the call
    // after it shows the plain form.
    report.TABLA(false, "border=\"1\"");
    report.TABLA(false);
    report.DIRECTO("<b>sin escape</b>");
    // FW adds no line end and FWLN does, so these two calls produce the single line "ab".
    report.FW("a");
    report.FWLN("b");
    // Two breaks from this call and one from the default argument make the three <br> lines
    // expected below.
    report.CRLF(2);
    report.CRLF();
    report.ROTULO("Errores <graves>");
    // CIERRAN closes the file with just an <hr>: no date line and no closing body or html tags,
    // unlike CIERRA.
    report.CIERRAN();
    EXPECT_FALSE(report.isOpen());
    EXPECT_EQ(scratch.read("informe.htm"),
              kHead +
                  "<h2>Cap\xEDtulo &lt;1&gt;</h2>\r\n"
                  "<p>a &lt; b &amp; c &gt; d</p>\r\n"
                  "<ul>\r\n<li>uno</li>\r\n</ul>\r\n"
                  "<table border=\"1\">\r\n<tr>\r\n<th>Campo</th>\r\n"
                  "<td align=\"right\">&lt;vac\xEDo&gt;</td>\r\n</tr>\r\n"
                  "</table border=\"1\">\r\n</table>\r\n"
                  "<b>sin escape</b>\r\nab\r\n<br>\r\n<br>\r\n<br>\r\n"
                  "<table border=\"0\" width=\"100%\">\r\n"
                  "    <tr>\r\n"
                  "        <td width=\"100%\" bgcolor=\"#4A4A95\">\r\n"
                  "        <font color=\"#FFFFFF\" size=\"4\" face=\"Verdana\"><b>\r\n"
                  "        Errores &lt;graves&gt;\r\n"
                  "        </b></font></td>\r\n"
                  "    </tr>\r\n"
                  "</table>\r\n"
                  "<hr>\r\n");
    EXPECT_TRUE(shell.opened.empty());
}

TEST_F(HtmlReport, ClosingClosesTheIndentedBlocksFirst) {
    DOCHTM report(name, "T");
    report.IDENTAR(true);
    report.IDENTAR(true);
    // Two levels are open, so two </blockquote> lines must come before the footer; otherwise the
    // footer would sit inside the indented text.
    report.CIERRA();
    std::string text = scratch.read("informe.htm");
    EXPECT_NE(
        text.find("<blockquote>\r\n<blockquote>\r\n</blockquote>\r\n</blockquote>\r\n" + footer()),
        std::string::npos);
    report.PARRAFO("after closing");  // closed: nothing more is written
    EXPECT_EQ(scratch.read("informe.htm"), text);
}

TEST_F(HtmlReport, ClosingAtDepthZeroDoesNotLoop) {
    DOCHTM report(name, "T");
    // Nothing is open, yet the closing tag is written. CIERRA must still come to an end and put
    // the footer right after that tag, whatever this call did to the depth.
    report.IDENTAR(false);
    report.CIERRA();
    EXPECT_NE(scratch.read("informe.htm").find("</blockquote>\r\n<hr>\r\n"), std::string::npos);
}

TEST_F(HtmlReport, MuestraWritesTheFooterThenOpensTheFile) {
    DOCHTM report(name, "T");
    report.MUESTRA();
    EXPECT_NE(scratch.read("informe.htm").find(footer()), std::string::npos);
    // The desktop receives the resolved native path, not the Windows-style name the report was
    // created with.
    EXPECT_EQ(shell.opened, std::vector<std::string>{os::resolve(name).string()});
    report.MUESTRA();  // closed: only opens it again
    EXPECT_EQ(shell.opened.size(), 2u);
    // The first and last positions of the footer are the same, so the second MUESTRA did not write
    // it again.
    EXPECT_EQ(scratch.read("informe.htm").find(footer()),
              scratch.read("informe.htm").rfind(footer()));
}

TEST_F(HtmlReport, AReportThatCannotBeCreatedDoesNothing) {
    // The parent folders do not exist. The constructor does not throw; it leaves a closed report
    // on which the later calls have no effect.
    DOCHTM report(scratch.windows() + "no\\existe\\informe.htm", "T");
    EXPECT_FALSE(report.isOpen());
    report.PARRAFO("x");
    report.CIERRA();
    report.MUESTRA();  // there is nothing to open
    EXPECT_TRUE(shell.opened.empty());
}

TEST(HtmlEscape, NothingOfTheTextCanOpenATagOrAnEntity) {
    // "Garc\xED" is split from the "a" after it because a hex escape takes in every hex digit that
    // follows, and "a" is one. Input that already looks like an entity is escaped again, since it
    // counts as plain text. Byte 0x80 becomes &#128; while 0xED passes unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"Garc\xED"
         "a & Hijos",
         "Garc\xED"
         "a &amp; Hijos"},
        {"&amp;", "&amp;amp;"},
        {"<a href=\"x\">", "&lt;a href=&quot;x&quot;&gt;"},
        {"10 \x80", "10 &#128;"},
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(DOCHTM::CAMBIOTEXTO(text), escaped) << text;
}

}  // namespace
