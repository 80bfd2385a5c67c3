/*
 * Turns a page's orders into canvas calls in three layers: drawPage picks the handler, the handler
 * converts grid cells to micrometres, and a primitive converts those to device units, tests
 * visibility, draws and reports through drawn(). A setup order has to come before the others,
 * since it fills the column and row sizes, the font cache and the picture numbers they read. Text
 * is wrapped and cut by widths measured in the canvas's current font, so FUENTEPON comes before
 * measuring and FUENTEQUITA after drawing. WRITETEXT leaves the height it used in NLASTH, and the
 * paragraph and block code steps down the page by it.
 */
#include "printing/render_core.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/arrays.h"
#include "common/services.h"
#include "printing/bitmap_helpers.h"

namespace printing {

namespace {

// The fallback that faces() hands out while no list is installed: it accepts any name, so font
// lookups do not depend on the machine.
class AllFaces : public FaceList {
  public:
    bool exists(std::string_view) override { return true; }
    std::string anyFace() override { return "Arial"; }
};

// Not owned: the caller of setFaces keeps the list alive for as long as it is installed.
FaceList* installedFaces = nullptr;
const common::ResetRegistration resetFaces([] { installedFaces = nullptr; });

// Integer() of the original: the fraction dropped, computed in floating point.
int32_t whole(double v) {
    // Converting NaN or infinity to an integer is undefined in C++, so both become 0 here.
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::trunc(v));
}

// A figure: digits with a sign before them and decimal or thousands marks among them, blanks
// around. Cut at a line's end it would read as another amount.
bool isFigure(std::string_view text) {
    // A sign or an opening parenthesis counts at the first character and a closing one at the
    // last: "-12,5" and "(12)" pass, "1-2" does not. Text of blanks alone is no figure.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
    bool digit = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '.' && c != ',' && !(i == 0 && (c == '-' || c == '+' || c == '(')) &&
                 !(i + 1 == text.size() && c == ')'))
            return false;
    }
    // Marks without a digit, such as "-" or "...", are no amount.
    return digit;
}

// Where the amount a word begins with ends, blanks before it skipped: a figure followed in the
// word only by what holds no digit, such as the currency written after it ("1.234,56€", "10%").
// 0 for any other word.
size_t amountEnd(std::string_view word) {
    // The result is an index into the word, leading blanks included. "1.234,56€" stops at the
    // currency sign and gives 8, "10%" gives 2, and "12x3" gives 0 because a digit follows the
    // part that was read.
    const size_t first = word.find_first_not_of(' ');
    if (first == std::string_view::npos) return 0;
    size_t end = first;
    while (end < word.size()) {
        const char c = word[end];
        if ((c >= '0' && c <= '9') || c == '.' || c == ',' ||
            (end == first && (c == '-' || c == '+' || c == '('))) {
            ++end;
        } else {
            // A closing parenthesis belongs to the amount, so "(12)" ends at 4 and not at 3.
            if (c == ')') ++end;
            break;
        }
    }
    if (!isFigure(word.substr(first, end - first))) return 0;
    return word.find_first_of("0123456789", end) == std::string_view::npos ? end : 0;
}

// `kept`, the start of `full` cut to fit its box, with the digits kept of an amount the cut went
// through turned into the overflow mark: what is left of the amount would read as another one.
// True when it marked.
bool markCutAmount(std::string& kept, std::string_view full) {
    // With full "Total 1234" and kept "Total 12", k is 8, the word starts at 6 and its amount is 4
    // long; 8 is short of 10, so kept becomes "Total **". A cut beside a blank, or no cut at all,
    // leaves kept alone.
    const size_t k = kept.size();
    if (k == 0 || k >= full.size() || kept.back() == ' ' || full[k] == ' ') return false;
    const size_t blank = kept.find_last_of(' ');
    const size_t start = blank == std::string::npos ? 0 : blank + 1;
    const size_t end = full.find(' ', start);
    const size_t figure =
        amountEnd(full.substr(start, end == std::string_view::npos ? end : end - start));
    // From here on the amount is whole and only what follows it was cut, as in "10%" cut to "10".
    // A word that holds no amount has figure 0 and leaves here too.
    if (k >= start + figure) return false;
    std::fill(kept.begin() + static_cast<std::ptrdiff_t>(start), kept.end(), '*');
    return true;
}

// The width of the widest of the text's lines on the canvas, in its current font.
int32_t widestLine(gui::Canvas& c, std::string_view text) {
    // Lines are split at the line feed, so a carriage return left at a line's end is taken off
    // before it can add to the width.
    int32_t widest = 0;
    for (const std::string& line : ADIVPALABRAS(text, "\n")) {
        std::string_view l = line;
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        widest = std::max(widest, c.textWidth(l));
    }
    return widest;
}

}  // namespace

FaceList& faces() {
    static AllFaces all;
    return installedFaces ? *installedFaces : all;
}

void setFaces(FaceList* list) {
    installedFaces = list;
}

gui::CanvasFont standardCanvasFont(int32_t nStd, int32_t nHeight, bool lBold, bool lItalic,
                                   bool lUnderline) {
    gui::CanvasFont font;
    // Numbers up to 2 give Courier New, 3 to 8 Times New Roman, 9 to 14 Arial, and larger ones MS
    // Sans Serif.
    if (nStd <= 2) {
        font.face = "Courier New";  // fixed pitch
    } else if (nStd <= 8) {
        font.face = "Times New Roman";  // Roman family
    } else if (nStd <= 14) {
        font.face = "Arial";  // Swiss family
    } else {
        font.face = "MS Sans Serif";  // default pitch and family
    }
    // FUENTEPON asks for heights as negative numbers; the canvas font takes the size without its
    // sign.
    font.pixelSize = std::abs(nHeight);
    font.bold = lBold;
    font.italic = lItalic;
    font.underline = lUnderline;
    return font;
}

gui::PenStyle penStyle(int32_t nStyle) {
    switch (nStyle) {
        case 1:
            return gui::PenStyle::Dash;
        case 2:
            return gui::PenStyle::Dot;
        case 3:
            return gui::PenStyle::DashDot;
        case 4:
            return gui::PenStyle::DashDotDot;
        case 5:
            return gui::PenStyle::None;
        // 0, 6 and unknown numbers draw solid.
        default:
            return gui::PenStyle::Solid;
    }
}

RenderCore::~RenderCore() = default;

// ---------------------------------------------------------------------------------------------
// Fonts

bool RenderCore::SIEXISTEFUENTE(std::string_view cFace) {
    return faces().exists(cFace);
}
std::string RenderCore::DAMEUNAFUENTECUALQUIERA() {
    return faces().anyFace();
}

FontHandle RenderCore::LOADWINFONT(std::string_view cFace, int32_t nHeight, bool lBold,
                                   bool lItalic, bool lUnderline) {
    gui::CanvasFont font;
    font.face = std::string(cFace);
    font.pixelSize = std::abs(nHeight);
    font.bold = lBold;
    font.italic = lItalic;
    font.underline = lUnderline;
    return std::make_shared<CanvasFontHandle>(std::move(font));
}

FontHandle RenderCore::LOADWINFONTSTD(int32_t nStd, int32_t nHeight, bool lBold, bool lItalic,
                                      bool lUnderline) {
    return std::make_shared<CanvasFontHandle>(
        standardCanvasFont(nStd, nHeight, lBold, lItalic, lUnderline));
}

// Looks the font up by IGUALQUE, so equal fonts in different orders share one loaded entry. The
// result is empty, and the canvas font unchanged, when there is no canvas, no font to choose or no
// canvas handle on the chosen one.
std::optional<gui::CanvasFont> RenderCore::FUENTEPON(const FontPtr& oFont) {
    FontPtr chosen;
    if (!oFont) {
        if (!AFONTS.empty()) chosen = AFONTS.front();
    } else {
        for (const FontPtr& entry : AFONTS) {
            if (oFont->IGUALQUE(*entry)) {
                chosen = entry;
                break;
            }
        }
        if (!chosen) {
            // Added before loading, so the first font put on after forgetFonts becomes
            // AFONTS.front(), the one that texts without a font get.
            AFONTS.push_back(oFont);
            NFONTS = static_cast<int32_t>(AFONTS.size());
            oFont->LOAD(-fontPixels(oFont->ALTURA()), *this);
            chosen = oFont;
        }
    }
    // There is one slot for the replaced font, not a stack: a second FUENTEPON before FUENTEQUITA
    // overwrites what the first one held.
    HOLDFONT.reset();
    gui::Canvas* c = canvas();
    if (c && chosen && chosen->HANDLE) {
        if (auto* handle = dynamic_cast<CanvasFontHandle*>(chosen->HANDLE.get())) {
            // The old font and its points are saved before the new ones overwrite them; in the
            // other order FUENTEQUITA would put back the font it is meant to remove.
            HOLDFONT = c->font();
            c->setFont(handle->font);
            heldPoints_ = points_;
            pointsFont_ = handle->font;
            points_ = chosen->ALTURA();
        }
    }
    return HOLDFONT;
}

// The points go back together with the font, so fontPoints() still matches the canvas afterwards.
// Without a held font nothing changes.
void RenderCore::FUENTEQUITA() {
    gui::Canvas* c = canvas();
    if (c && HOLDFONT) {
        c->setFont(*HOLDFONT);
        points_ = heldPoints_;
        pointsFont_ = *HOLDFONT;
    }
}

int32_t RenderCore::fontPoints() {
    gui::Canvas* c = canvas();
    // Comparing the fonts catches a canvas font that was changed without FUENTEPON, for which the
    // recorded points would be wrong.
    return c && points_ > 0 && c->font() == pointsFont_ ? points_ : 0;
}

// Drops the handles but keeps the entries. Both NFONTS and the list's size bound the loop, as both
// are public and can be set apart.
void RenderCore::CLOSEFONTS() {
    for (int32_t i = 0; i < NFONTS && i < static_cast<int32_t>(AFONTS.size()); ++i)
        AFONTS[static_cast<size_t>(i)]->HANDLE.reset();
}

void RenderCore::CLOSEIMAGES() {
    AIMAGES.clear();
}

// Emptying the list matters as much as closing it: an entry without a handle would still match in
// FUENTEPON, which loads a font only when it adds it, so the text would be drawn in whatever font
// was on the canvas.
void RenderCore::forgetFonts() {
    CLOSEFONTS();
    AFONTS.clear();
    NFONTS = 0;
}

// ---------------------------------------------------------------------------------------------
// Dispatch and the sheet grid

void RenderCore::drawPage(const Page& aOrdenes) {
    // Orders are drawn in list order, so later ones paint over earlier ones. Empty entries,
    // unknown types and orders that orderAs does not give back as the expected class are passed
    // over, and the rest of the page is still drawn.
    for (const PageEntry& entry : aOrdenes) {
        if (!entry.oOrden) continue;
        switch (entry.nTipo) {
            case kOrderSetup:
                if (auto* o = orderAs<CLDEFSETUP>(entry)) drawSetup(*o);
                break;
            case kOrderText:
                if (auto* o = orderAs<CLDEFTEXTO>(entry)) drawText(*o);
                break;
            case kOrderPicture:
                if (auto* o = orderAs<CLDEFGRAFICO>(entry)) drawPicture(*o);
                break;
            case kOrderShape:
                if (auto* o = orderAs<CLDEFLINEA>(entry)) drawShape(*o);
                break;
            case kOrderSignature:
                if (auto* o = orderAs<CLDEFFIRMADIGITAL>(entry)) drawSignature(*o);
                break;
            default:
                break;
        }
    }
}

void RenderCore::drawSetup(const CLDEFSETUP& oSetup) {
    // NCOLS and NROWS are set first because the column and row sizes below are derived from them.
    NCOLS = oSetup.NCOLUMNAS;
    NROWS = oSetup.NFILAS;
    FUENTEPON(oSetup.OFONT);
    // A damaged page may give no rows or columns: the grid is then zero, never a division by 0.
    NCOLW = NCOLS >= 1 ? whole(static_cast<double>(gridWidth()) * 100.0 / NCOLS) : 0;
    NROWH = NROWS >= 1 ? whole(static_cast<double>(gridHeight()) * 100.0 / NROWS) : 0;
    // Drops the fonts of the page before, along with the setup font added above. Otherwise an old
    // font would stay first in the cache and serve this page's texts that name none.
    forgetFonts();
    loadPictures(oSetup);
    if (SITESTF) {
        drawTestGrid();
        // The grid's own font must not become the page's first font: texts without a font of
        // their own are drawn in the page's default font, with or without the grid.
        forgetFonts();
    }
    // Put on again because its handle went with the cache. It is not taken off here, so it stays
    // on the canvas between the page's texts.
    FUENTEPON(oSetup.OFONT);
}

void RenderCore::loadPictures(const CLDEFSETUP& oSetup) {
    // A page draws only the pictures its own setup names: a row kept from an earlier page must
    // not answer for a number this page gives to another file.
    for (CachedImage& row : AIMAGES)
        row.number = 0;
    for (size_t i = 0; i < oSetup.AGRAFICOS.size(); ++i) {
        const std::string& file = oSetup.AGRAFICOS[i];
        // Picture orders refer to a file by its position in the setup's list, counted from 1.
        const auto number = static_cast<int32_t>(i + 1);
        bool cached = false;
        for (CachedImage& row : AIMAGES) {
            if (row.file == file) {
                row.number = number;
                cached = true;
                break;
            }
        }
        if (cached) continue;
        // A file that gave no bitmap is cached too, so it is not read again on each page; PAINTBMP
        // draws an empty box for it.
        AIMAGES.push_back({file, loadPagePicture(file), number});
    }
}

// ---------------------------------------------------------------------------------------------
// Text

int32_t RenderCore::TAM(std::string_view cText) {
    gui::Canvas* c = canvas();
    // Without a canvas each text measures 0.
    return c ? micX(c->textWidth(cText)) : 0;
}

std::vector<std::string> RenderCore::DIVPALABRAS(std::string_view cText) const {
    // The leading blanks are the text's indentation. They are taken off before the split and put
    // back on the first word: "  ab cd" gives "  ab" and "cd".
    size_t blanks = 0;
    if (!cText.empty() && cText.front() == ' ') {
        const size_t first = cText.find_first_not_of(' ');
        blanks = first == std::string_view::npos ? 0 : first;
        cText.remove_prefix(first == std::string_view::npos ? cText.size() : blanks);
    }
    std::vector<std::string> words = ADIVPALABRAS(cText, " ");
    if (!words.empty() && blanks > 0) words.front().insert(0, blanks, ' ');
    return words;
}

// An order of at most one row is cut to its width; one with more rows is wrapped instead.
void RenderCore::drawText(const CLDEFTEXTO& oText) {
    FUENTEPON(oText.OFONT);
    if (oText.NMAXFILAS > 1) {
        drawTextBlock(oText);
    } else {
        // DANCHO counts columns and NCOLW is in hundredths, hence the division: 10 columns of
        // 262500 make 26250 micrometres.
        drawLineOfText(oText.CTEXTO, gridY(oText.DFILA), gridX(oText.DCOLUMNA),
                       whole(NCOLW * oText.DANCHO / 100.0), oText.NALINEACION, oText.NCOLOR);
    }
    FUENTEQUITA();
}

void RenderCore::drawTextBlock(const CLDEFTEXTO& oText) {
    const int32_t width = whole(NCOLW * oText.DANCHO / 100.0);
    int32_t y = gridY(oText.DFILA);
    const int32_t x = gridX(oText.DCOLUMNA);
    // The row allowance is shared by all paragraphs of the block, and each one gets what those
    // before it left.
    int32_t freeRows = oText.NMAXFILAS;
    for (const std::string& paragraph : ADIVPALABRAS(oText.CTEXTO, "\r\n")) {
        const int32_t n =
            drawParagraph(paragraph, y, x, width, oText.NALINEACION, freeRows, oText.NCOLOR);
        freeRows -= n;
        if (freeRows <= 0) break;
        // NLASTH is the height of the last text drawn. A paragraph that drew nothing but reported
        // one row therefore moves down by the height of the text before it.
        y += n * NLASTH;
    }
}

// Works in three passes: words into pieces that fit the width, pieces into lines, lines onto the
// canvas. Returns the rows used, which drawTextBlock takes off its allowance.
int32_t RenderCore::drawParagraph(std::string_view cText, int32_t y, int32_t x, int32_t nWidth,
                                  int32_t nAlign, int32_t nMaxRows, uint32_t nColor) {
    const int32_t space = TAM(" ");
    std::vector<std::string> words = DIVPALABRAS(cText);
    // An empty paragraph still takes up one row, which keeps blank lines in the block.
    if (words.empty()) return 1;

    // Pieces: a word wider than the line is cut from its end, the rest going on as a new word.
    struct Piece {
        std::string text;
        int32_t width;
    };
    std::vector<Piece> pieces;
    for (size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        int32_t w = TAM(word);
        // Each round takes at least one character off the word or leaves the method, so the loop
        // ends.
        while (w > nWidth) {
            std::string prefix = word;
            while (w > nWidth && prefix.size() > 1) {
                prefix.pop_back();
                w = TAM(prefix);
            }
            if (w > nWidth) return 1;  // one character wider than the line: abandoned
            // An amount is never shared between lines: what the line holds of it is the
            // overflow mark, and only what follows the amount goes on.
            const size_t rest = markCutAmount(prefix, word) ? amountEnd(word) : prefix.size();
            // The asterisks may be wider than the digits they replaced, so they are shortened
            // again, down to one at the least.
            for (w = TAM(prefix); w > nWidth && prefix.size() > 1; w = TAM(prefix))
                prefix.pop_back();
            pieces.push_back({prefix, w});
            // With room for four characters, "123456€" puts "****" on this line and goes on with
            // "€", since the amount ends at 6. A plain word goes on right after its kept prefix.
            word = word.substr(rest);
            w = TAM(word);
        }
        // An amount that was the whole word leaves nothing over. An empty piece would add a stray
        // blank to the line.
        if (!word.empty()) pieces.push_back({word, w});
    }

    // Lines, greedy: a piece that does not fit after the running width starts a new line.
    std::vector<std::string> lines(1);
    int32_t running = 0;
    bool first = true;
    for (const Piece& piece : pieces) {
        // With a width of 100, a blank of 5 and pieces of 40, 50 and 20, the first two reach 95;
        // the third would reach 120 and starts a new line.
        if (running + (running > 0 ? space : 0) + piece.width > nWidth) {
            lines.emplace_back();
            running = 0;
            first = true;
        }
        running += (running > 0 ? space : 0) + piece.width;
        if (!first) lines.back() += ' ';
        lines.back() += piece.text;
        first = false;
    }

    // Lines beyond the allowance are dropped, and a negative allowance counts as 0.
    const auto rows = static_cast<int32_t>(
        std::min<size_t>(lines.size(), static_cast<size_t>(std::max(nMaxRows, 0))));
    for (int32_t i = 0; i < rows; ++i) {
        const std::string& line = lines[static_cast<size_t>(i)];
        int32_t align = nAlign;
        // The last row drawn is not stretched, unless it has a dot leader, which needs the
        // justified path to be filled.
        if (nAlign == 4 && i == rows - 1 && line.find("....") == std::string::npos) align = 2;
        drawLineOfText(line, y, x, nWidth, align, nColor);
        // Read after the line is drawn, since WRITETEXT sets it from the current font.
        y += NLASTH;
    }
    return rows;
}

// Fits the text into nWidth and then aligns it: 1 is right, 3 centred, 4 justified, anything else
// left.
void RenderCore::drawLineOfText(std::string_view cText, int32_t y, int32_t x, int32_t nWidth,
                                int32_t nAlign, uint32_t nColor) {
    std::string text(cText);
    int32_t t = TAM(text);
    // An amount too wide loses the blanks around it first; one the width still cannot hold shows
    // the run time's overflow mark, as many asterisks as fit, never its first digits.
    if (t > nWidth && isFigure(text)) {
        // isFigure has found a digit, so neither search can come back empty.
        text = text.substr(text.find_first_not_of(' '));
        text.resize(text.find_last_not_of(' ') + 1);
        t = TAM(text);
        if (t > nWidth) {
            // One asterisk for each character, then cut() below trims them to the width. Asterisks
            // are no amount, so markCutAmount leaves them alone.
            text.assign(text.size(), '*');
            t = TAM(text);
        }
    }
    // Copy of the text before cutting, which markCutAmount needs to see what was lost. In this
    // method the name hides the function whole().
    const std::string whole = text;
    const auto cut = [&] {
        // Stops once only blanks are left, so a text of blanks is not shortened further.
        while (t > nWidth && text.find_first_not_of(' ') != std::string::npos) {
            text.pop_back();
            t = TAM(text);
        }
    };
    cut();
    // The overflow mark may be wider than the digits it stands for.
    if (markCutAmount(text, whole)) {
        // The width is measured again because both the second cut and the justified path rely on
        // it.
        t = TAM(text);
        cut();
    }
    unsigned flags = 0;
    switch (nAlign) {
        case 3:
            flags = gui::TextCenter;
            break;
        case 1:
            flags = gui::TextRight;
            break;
        case 4:
            // drawJustified may call back here, but with alignment 2, so the two do not call each
            // other without end.
            drawJustified(text, y, x, nWidth, t, nColor);
            return;
        default:
            break;
    }
    WRITETEXT(x, y, nWidth, 0, text, nColor, flags);
}

void RenderCore::drawJustified(std::string_view cText, int32_t y, int32_t x, int32_t nWidth,
                               int32_t nTextWidth, uint32_t nColor) {
    const int32_t free = nWidth - nTextWidth;
    // A text that already fills the width has no slack to share out.
    if (free == 0) {
        drawLineOfText(cText, y, x, nWidth, 2, nColor);
        return;
    }
    const size_t leader = cText.find("....");
    if (leader != std::string_view::npos) {
        std::string text(cText);
        // At small zooms a dot may measure 0: the line is then drawn as it stands.
        const int32_t dot = TAM(".");
        const int32_t n = dot > 0 ? free / dot : 0;
        if (n > 0) text.replace(leader, 4, static_cast<size_t>(n), '.');
        drawLineOfText(text, y, x, nWidth, 2, nColor);
        return;
    }
    std::string trimmed(cText);
    // Trailing blanks would leave the last word short of the right edge.
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    const std::vector<std::string> words = DIVPALABRAS(trimmed);
    const auto k = static_cast<int32_t>(words.size());
    if (k == 0) return;
    std::vector<int32_t> widths;
    int32_t sum = 0;
    for (int32_t i = 0; i < k; ++i) {
        const std::string& word = words[static_cast<size_t>(i)];
        // Each word but the last is measured with its blank, so the slack shared out below comes
        // on top of normal spacing.
        widths.push_back(i < k - 1 ? TAM(word + " ") : TAM(word));
        sum += widths.back();
    }
    const int32_t r = nWidth - sum;
    // One word has no gap, and the test keeps it from dividing by zero. With four words and 1100
    // micrometres of slack, each of the three gaps gets 366.
    const int32_t gap = k > 1 ? r / (k - 1) : 0;
    const int32_t extra = r - k * gap;
    int32_t xi = x;
    for (int32_t i = 1; i <= k; ++i) {
        const int32_t w = widths[static_cast<size_t>(i - 1)];
        WRITETEXT(xi, y, w, 0, words[static_cast<size_t>(i - 1)], nColor, 0);
        xi += w + gap + (extra >= i ? 1 : 0);
    }
}

// y is the bottom edge and the box grows upwards from it. A w or h of 0 means the size measured
// from the text.
void RenderCore::WRITETEXT(int32_t x, int32_t y, int32_t w, int32_t h, std::string_view cText,
                           uint32_t nColor, unsigned nFlags) {
    gui::Canvas* c = canvas();
    if (cText.empty() || !c) return;
    const int32_t left = posX(x);
    const int32_t bottom = posY(y);
    // Measured as several lines, without prefixes or clipping.
    const int32_t tw = widestLine(*c, cText);
    const auto lines = static_cast<int32_t>(ADIVPALABRAS(cText, "\n").size());
    const int32_t th = std::max(lines, 1) * c->metrics().height;
    const int32_t width = w != 0 ? lenX(w) : tw;
    const int32_t height = h != 0 ? lenY(h) : th;
    gui::Rect box{left, bottom - height, left + width, bottom};
    // Without a width, right-aligned text takes x as its right edge, so the box is moved to the
    // left of it.
    if (w == 0 && (nFlags & gui::TextRight)) {
        box.right = box.left;
        box.left = box.right - width;
    }
    // Leaves before NLASTH is set, so callers go on stepping by the height of an earlier text.
    if (!visible(box)) return;
    if ((nFlags & gui::TextVCenter) && !(nFlags & gui::TextBottom) && th < box.height())
        box.top += (box.height() - th) / 2;
    const gui::Rect at = placed(box);
    // The fit was decided at the page's resolution; drawn at another (the preview's zoom), the
    // text may come out a few points wider than its box and would run into the next column:
    // it is drawn as much narrower as it must be to stay inside.
    const gui::CanvasFont font = c->font();
    if (w != 0 && width > 0 && tw > width) {
        gui::CanvasFont narrower = font;
        // A first estimate by proportion: a stretch of 100 with 450 units for a text of 500 gives
        // 90. The integer division rounds down, and the floor of 1 keeps it from reaching 0.
        narrower.stretch = std::max(1, font.stretch * width / tw);
        c->setFont(narrower);
        // Glyph widths need not shrink in exact proportion, so the text is measured again and
        // narrowed step by step until it fits.
        while (narrower.stretch > 1 && widestLine(*c, cText) > width) {
            --narrower.stretch;
            c->setFont(narrower);
        }
    }
    c->setTextBackground(0xFFFFFF, false);
    c->setTextColor(nColor);
    // Drawn before the text, so the frame does not cover it.
    if (SITESTR) c->rectangle(at);
    unsigned flags = gui::TextNoPrefix | gui::TextNoClip;
    if (nFlags & gui::TextRight) {
        flags |= gui::TextRight;
    } else if (nFlags & gui::TextCenter) {
        flags |= gui::TextCenter;
    }
    if (nFlags & gui::TextBottom) {
        flags |= gui::TextBottom;
    } else if (nFlags & gui::TextVCenter) {
        flags |= gui::TextVCenter;
    }
    c->drawText(at, cText, flags);
    // The narrowed font must not stay on: TAM would measure the next texts with it, and
    // fontPoints() would no longer recognise the page font.
    if (c->font() != font) c->setFont(font);
    // Taken from the box before placed() moved it, as only the height counts here.
    NLASTH = micY(box.bottom - box.top);
    drawn(at);
}

// ---------------------------------------------------------------------------------------------
// Lines, shapes and pictures

void RenderCore::drawShape(const CLDEFLINEA& o) {
    const int32_t x1 = gridX(o.DDESDECOLUMNA), y1 = gridY(o.DDESDEFILA);
    const int32_t x2 = gridX(o.DHASTACOLUMNA), y2 = gridY(o.DHASTAFILA);
    // The filled forms pass one colour for outline and fill, which sends form 3 down FILLEDRECT's
    // plain fill. An unknown form draws nothing.
    switch (o.NFORMA) {
        case 1:
            LINE(x1, y1, x2, y2, o.NGROSOR, o.NCOLOR, o.NTIPOLINEA);
            break;
        case 2:
            EMPTYRECT(x1, y1, x2, y2, o.NGROSOR, o.NCOLOR, o.NTIPOLINEA, false, false);
            break;
        case 3:
            FILLEDRECT(x1, y1, x2, y2, o.NGROSOR, o.NCOLOR, o.NCOLOR, o.NTIPOLINEA, false, false);
            break;
        case 4:
            FILLEDRECT(x1, y1, x2, y2, o.NGROSOR, o.NCOLOR, o.NCOLOR, o.NTIPOLINEA, false, true);
            break;
        case 5:
            EMPTYRECT(x1, y1, x2, y2, o.NGROSOR, o.NCOLOR, o.NTIPOLINEA, false, true);
            break;
        case 6:
            EMPTYRECT(x1, y1, x2, y2, o.NGROSOR, o.NCOLOR, o.NTIPOLINEA, true, false);
            break;
        case 7:
            FILLEDRECT(x1, y1, x2, y2, o.NGROSOR, o.NCOLOR, o.NCOLOR, o.NTIPOLINEA, true, false);
            break;
        default:
            break;
    }
}

namespace {
// Orders may give their corners in either order; the boxes need left and top first.
gui::Rect normalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}
}  // namespace

void RenderCore::LINE(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t nWidth,
                      uint32_t nColor, int32_t nStyle) {
    gui::Canvas* c = canvas();
    if (!c || !shapesAllowed()) return;
    const gui::Rect ends{posX(x1), posY(y1), posX(x2), posY(y2)};
    // The ends are sorted for this test only. Drawing the sorted ones would flip some slopes:
    // (0,10) to (10,0) would become (0,0) to (10,10).
    if (!visible(normalised(ends.left, ends.top, ends.right, ends.bottom))) return;
    const gui::Rect at = placed(ends);
    c->setPen({nColor, lineWidth(nWidth), penStyle(nStyle)});
    c->line({at.left, at.top}, {at.right, at.bottom});
    drawn(at);
}

void RenderCore::EMPTYRECT(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t nWidth,
                           uint32_t nColor, int32_t nStyle, bool lRounded, bool lEllipse) {
    gui::Canvas* c = canvas();
    if (!c || !shapesAllowed()) return;
    const gui::Rect n = normalised(x1, y1, x2, y2);
    const gui::Rect box{posX(n.left), posY(n.top), posX(n.right), posY(n.bottom)};
    if (!visible(box)) return;
    const gui::Rect at = placed(box);
    // Unlike LINE and FILLEDRECT, the thickness goes to the pen without a device conversion, apart
    // from 1 becoming 0.
    c->setPen({nColor, nWidth == 1 ? 0 : nWidth, penStyle(nStyle)});
    c->setBrush({0xFFFFFF, true});
    if (lEllipse) {
        c->ellipse(at);
    } else if (lRounded) {
        const int32_t corner = emptyCorner(at.width());
        c->roundRectangle(at, corner, corner);
    } else {
        c->rectangle(at);
    }
    drawn(at);
}

void RenderCore::FILLEDRECT(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t nWidth,
                            uint32_t nOutline, uint32_t nFill, int32_t nStyle, bool lRounded,
                            bool lEllipse) {
    gui::Canvas* c = canvas();
    if (!c || !shapesAllowed()) return;
    const gui::Rect n = normalised(x1, y1, x2, y2);
    const gui::Rect box{posX(n.left), posY(n.top), posX(n.right), posY(n.bottom)};
    if (!visible(box)) return;
    const gui::Rect at = placed(box);
    // A plain box in one colour needs no pen, so thickness and line style have no effect on it.
    if (nOutline == nFill && !lRounded && !lEllipse) {
        c->fillRect(at, nFill);
        drawn(at);
        return;
    }
    // A negative thickness means a fill without an outline.
    if (nWidth < 0) {
        c->setPen({nOutline, 0, gui::PenStyle::None});
    } else {
        c->setPen({nOutline, nWidth == 0 ? 0 : filledWidth(nWidth), penStyle(filledStyle(nStyle))});
    }
    c->setBrush({nFill, false});
    if (lEllipse) {
        c->ellipse(at);
    } else if (lRounded) {
        // A tenth of the width on both axes: a box 300 units wide gets corners of 30.
        const int32_t corner = std::abs(at.width() * 10 / 100);
        c->roundRectangle(at, corner, corner);
    } else {
        c->rectangle(at);
    }
    drawn(at);
}

void RenderCore::drawPicture(const CLDEFGRAFICO& o) {
    const int32_t x = gridX(o.DCOLUMNA);
    // DFILA is the picture's bottom row, so a picture at row 10 that is 4 rows high starts at row
    // 6.
    const int32_t y = gridY(o.DFILA - o.DALTO);
    PAINTBMP(x, y, whole(NCOLW * o.DANCHO / 100.0), whole(NROWH * o.DALTO / 100.0), o.NDIB);
}

void RenderCore::PAINTBMP(int32_t x, int32_t y, int32_t w, int32_t h, int32_t nPicture) {
    gui::Canvas* c = canvas();
    if (!c || !shapesAllowed()) return;
    const gui::Rect box{posX(x), posY(y), posX(x) + lenX(w), posY(y) + lenY(h)};
    if (!visible(box)) return;
    // Found by the number loadPictures gave for the current page, not by its place in the cache.
    const CachedImage* row = nullptr;
    for (const CachedImage& image : AIMAGES) {
        if (image.number == nPicture) {
            row = &image;
            break;
        }
    }
    if (row && row->bitmap) {
        const gui::Rect at = placed(box);
        MDRGPAINTBMP(*c, *row->bitmap, at.left, at.top, at.width(), at.height(), true);
        drawn(at);
        return;
    }
    // A picture that is not there leaves an outlined box in its place. EMPTYRECT converts to
    // device units itself, so it gets the micrometres and not the box made above.
    EMPTYRECT(x, y, x + w, y + h, 0, 0, 0, false, false);
}

// ---------------------------------------------------------------------------------------------
// Test grid

void RenderCore::drawGridLines() {
    // One order is reused for all the lines and goes through drawShape, so the grid follows the
    // same conversions and device rules as the page's own lines.
    CLDEFLINEA line;
    line.NFORMA = 1;
    line.NCOLOR = gui::rgb(192, 192, 192);
    // The bound is inclusive because n rows have n + 1 edges; the columns below work the same way.
    for (int32_t i = 0; i <= NROWS; ++i) {
        line.DDESDEFILA = line.DHASTAFILA = i;
        line.DDESDECOLUMNA = 0;
        line.DHASTACOLUMNA = NCOLS;
        drawShape(line);
    }
    for (int32_t j = 0; j <= NCOLS; ++j) {
        line.DDESDEFILA = 0;
        line.DHASTAFILA = NROWS;
        line.DDESDECOLUMNA = line.DHASTACOLUMNA = j;
        drawShape(line);
    }
}

}  // namespace printing
