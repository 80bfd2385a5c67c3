/*
 * Turns the suite's font descriptions into QFont objects and answers which faces are installed.
 * Both loaders choose a face through gui::substituteFace and hand the font to shapeFont for
 * weight, slant, underline and size. The face queries share GFUENTES, which CREALISTAFUENTES fills
 * with trimmed upper-case names, so a name must be normalised the same way before it is compared.
 */
#include "common/widgets/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

#include "common/services.h"
#include "platform/gui/widgets/font_map.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"

std::vector<std::string> GFUENTES;

namespace common {

namespace {

const ResetRegistration resetFonts([] { GFUENTES.clear(); });

// The Windows font structure's weight, slant, underline and height on a Qt font.
QFont shapeFont(QFont font, int nHeight, bool lBold, bool lItalic, bool lUnderline) {
    font.setWeight(lBold ? QFont::Bold : QFont::Normal);
    font.setItalic(lItalic);
    font.setUnderline(lUnderline);
    if (nHeight != 0) {
        font.setPixelSize(std::abs(nHeight));
        if (nHeight > 0) {
            // A positive height is the cell, leading included: scale the character down.
            const int cell = QFontMetrics(font).height();
            // A 20-pixel cell whose trial font measures 24 gives 20 * 20 / 24 = 16 pixels. The
            // floor of 1 keeps the size valid, since Qt refuses a pixel size of 0.
            if (cell > nHeight) font.setPixelSize(std::max(1, nHeight * nHeight / cell));
        }
    }
    return font;
}

bool listed(std::string_view face) {
    return std::find(GFUENTES.begin(), GFUENTES.end(), rt::upper(rt::allTrim(face))) !=
           GFUENTES.end();
}

}  // namespace

}  // namespace common

QFont LOADWINFONT(std::string_view cFace, int nHeight, bool lBold, bool lItalic, bool lUnderline) {
    QFont font(gui::substituteFace(cFace.substr(0, 31)));
    return common::shapeFont(font, nHeight, lBold, lItalic, lUnderline);
}

QFont LOADWINFONTSTD(uint8_t nStd, int nHeight, bool lBold, bool lItalic, bool lUnderline) {
    // The faces the system's font mapper gives for each pitch and family.
    QFont font;
    if (nStd <= 2) {
        font = QFont(gui::substituteFace("Courier New"));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    } else if (nStd <= 8) {
        font = QFont(gui::substituteFace("Times New Roman"));
        font.setStyleHint(QFont::Serif);
    } else if (nStd <= 14) {
        font = QFont(gui::substituteFace("Arial"));
        font.setStyleHint(QFont::SansSerif);
    }
    return common::shapeFont(font, nHeight, lBold, lItalic, lUnderline);
}

void CREALISTAFUENTES() {
    // An empty list counts as not built, so when Qt reports no families the next call asks again.
    if (!GFUENTES.empty()) return;
    for (const QString& family : QFontDatabase::families())
        GFUENTES.push_back(rt::upper(rt::allTrim(gui::fromQt(family))));
}

bool SIEXISTEFUENTE(std::string_view cFace) {
    CREALISTAFUENTES();
    if (common::listed(cFace)) return true;
    const std::string face = rt::allTrim(cFace);
    const QString standIn = gui::substituteFace(face);
    return standIn != gui::toQt(face) && common::listed(gui::fromQt(standIn));
}

std::string DAMEUNAFUENTECUALQUIERA() {
    for (const char* face : {"Arial", "Courier New", "Courier"})
        if (SIEXISTEFUENTE(face)) return face;
    // The loop above has built GFUENTES through SIEXISTEFUENTE, so an empty list here means Qt
    // reported no face.
    return GFUENTES.empty() ? std::string() : GFUENTES.front();
}
