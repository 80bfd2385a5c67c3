/*
 * Builds an HTML page as a stream of text: the constructor writes the head, the element methods
 * append to it, and a closing call ends the file. All writing passes through FW, where open_ stops
 * further output once creation or a write has failed. Text arguments are escaped on the way, while
 * attributes and DIRECTO lines go out as given and must already be valid HTML. Callers pair their
 * own opening and closing calls, except that indented blocks still open are counted in depth_ and
 * closed at the end.
 */
#include "common/html_report.h"

#include "common/shell.h"
#include "common/texts.h"
#include "platform/runtime/date.h"
#include "platform/runtime/strings.h"

DOCHTM::DOCHTM(std::string_view cFile, std::string_view cTitle) : file_(cFile, true), name_(cFile) {
    // Must be set before the first FWLN, because FW drops text while open_ is false.
    open_ = file_.isOpen();
    const std::string title = CAMBIOTEXTO(cTitle);
    FWLN("<html>");
    FWLN("<head>");
    FWLN("<meta http-equiv=\"Content-Type\" content=\"TEXT/html; charset=iso-8859-1\">");
    // The accented letter is the single byte F3, which matches the charset declared in the line
    // above.
    FWLN("<meta name=\"GENERATOR\" content=\"Gesti\xF3n QUB\">");
    FWLN("<title>" + title + "</title>");
    FWLN("<LINK REL=\"stylesheet\" HREF=\"estilo.css\" TYPE=\"TEXT/css\">");
    FWLN("</head>");
    FWLN("<body background=\"cuaderno.gif\">");
    FWLN("<font face=\"Arial\">");
    FWLN("<hr size=\"4\" noshade>");
    FWLN("<p ALIGN=\"center\"><font color=\"#800040\" size=\"6\" ><strong>");
    FWLN(rt::rTrim(title) + "</strong></font></p>");
    FWLN("<hr size=\"4\" noshade>");
    FWLN("<br><br>");
}

DOCHTM::~DOCHTM() {
    CIERRA();
}

void DOCHTM::FW(std::string_view cText) {
    // After the first failed write open_ is false, so the closing methods also return at once and
    // add no footer.
    if (open_ && !file_.WRITE(cText)) open_ = false;
}

void DOCHTM::FWLN(std::string_view cText) {
    FW(std::string(cText) + "\r\n");
}

void DOCHTM::DIRECTO(std::string_view cLine) {
    FWLN(cLine);
}

std::string DOCHTM::CAMBIOTEXTO(std::string_view cText) {
    return rt::htmlEscape(cText);
}

void DOCHTM::element(std::string_view tag, std::string_view attr, std::string_view text) {
    std::string line = "<" + std::string(tag);
    if (!attr.empty()) line += " " + std::string(attr);
    FWLN(line + ">" + CAMBIOTEXTO(text) + "</" + std::string(tag) + ">");
}

void DOCHTM::ENCABEZADO(int nLevel, std::string_view cText) {
    element("h" + std::to_string(nLevel), "", cText);
}

void DOCHTM::PARRAFO(std::string_view cText) {
    element("p", "", cText);
}

void DOCHTM::LISTA(bool lOpen) {
    FWLN(lOpen ? "<ul>" : "</ul>");
}

void DOCHTM::LISTAELEM(std::string_view cText) {
    element("li", "", cText);
}

void DOCHTM::IDENTAR(bool lOpen) {
    FWLN(lOpen ? "<blockquote>" : "</blockquote>");
    // depth_ is unsigned: without the test, a surplus close would wrap it to 4294967295 and
    // closeBlocks would write that many closing tags.
    if (lOpen)
        ++depth_;
    else if (depth_ > 0)
        --depth_;
}

void DOCHTM::TABLA(bool lOpen, std::string_view cAttr) {
    std::string line = lOpen ? "<table" : "</table";
    if (!cAttr.empty()) line += " " + std::string(cAttr);
    FWLN(line + ">");
}

void DOCHTM::FILA(bool lOpen) {
    FWLN(lOpen ? "<tr>" : "</tr>");
}

void DOCHTM::CELDA(std::string_view cText, std::string_view cAttr) {
    element("td", cAttr, cText);
}

void DOCHTM::CELDACABECERA(std::string_view cText, std::string_view cAttr) {
    element("th", cAttr, cText);
}

void DOCHTM::ROTULO(std::string_view cText) {
    FWLN("<table border=\"0\" width=\"100%\">");
    FWLN("    <tr>");
    FWLN("        <td width=\"100%\" bgcolor=\"#4A4A95\">");
    FWLN("        <font color=\"#FFFFFF\" size=\"4\" face=\"Verdana\"><b>");
    FWLN("        " + CAMBIOTEXTO(cText));
    FWLN("        </b></font></td>");
    FWLN("    </tr>");
    FWLN("</table>");
}

void DOCHTM::CRLF(int n) {
    for (int i = 0; i < n; ++i)
        FWLN("<br>");
}

void DOCHTM::closeBlocks() {
    // IDENTAR lowers depth_ even when its write fails, so the loop ends on a full disk too.
    while (depth_ != 0)
        IDENTAR(false);
    FWLN("<hr>");
}

void DOCHTM::CIERRA() {
    // Makes a repeated close harmless, as when the destructor runs after CIERRA, CIERRAN or
    // MUESTRA.
    if (!open_) return;
    closeBlocks();
    const std::string updated =
        common::texts::VARIOS("ACTUALIZADO_EL", rt::dtoc(rt::Date::today()));
    FWLN("<p align=\"right\"><font size=\"1\">" + updated +
         "</p>\r\n</font></body>\r\n</html>\r\n");
    file_.CLOSE();
    open_ = false;
}

void DOCHTM::CIERRAN() {
    if (!open_) return;
    closeBlocks();
    file_.CLOSE();
    open_ = false;
}

void DOCHTM::MUESTRA() {
    // The footer is written and the file closed first, so that the desktop's program finds the
    // finished page.
    CIERRA();
    common::openDocument(name_);
}
