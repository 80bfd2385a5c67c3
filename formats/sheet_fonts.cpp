// The sheet's fonts (numbers 1 the sheet's own, 2 to 17 the standard fonts, 18 and up the
// fonts added to the sheet), the font menu, the texts of the choice lists, and the import of a
// picture into the sheet-picture folder.
#include <algorithm>

#include "common/arrays.h"
#include "common/file_names.h"
#include "common/files.h"
#include "common/fonts.h"
#include "common/texts.h"
#include "data/globals.h"
#include "formats/sheet.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace formats {

namespace {

// Maintains one font numbering across ACADFUENTES, which holds a caption per number, AMASFUENTES,
// which holds the added fonts, and FUENTE, the sheet's choice. RELEECADFUENTES must run after
// AMASFUENTES changes, because range checks elsewhere go by the number of captions. One
// CAMBIOFUENTES builds the menu and the other decodes the chosen entry purely by position, so a
// change to the entries of one needs the same change in the other. The remaining methods turn
// numbers into display texts, and GRAFICOMUEVE copies a picture into the sheet's folder.
constexpr int32_t kFirstAddedFont = 18;
constexpr int32_t kStandardFonts = 16;

// Any number outside the list gives an empty string, so the CAD methods can be called with
// unchecked numbers.
std::string textAt(const std::vector<std::string>& list, int32_t n) {
    return n >= 1 && static_cast<size_t>(n) <= list.size() ? list[n - 1] : std::string();
}

}  // namespace

FORMATOHOJA& FORMATOHOJA::RELEECADFUENTES() {
    std::vector<std::string> names;
    // Caption n - 1 belongs to font n. One default entry and 16 standard names fill numbers 1 to
    // 17, which is why the first added font is 18.
    names.reserve(1 + kStandardFonts + AMASFUENTES.size());
    names.push_back(texts::FORM("POR_DEFECTO"));
    for (const std::string& name : NOMBREFUENTESSTANDARD())
        names.push_back(name);
    for (const AddedFont& f : AMASFUENTES)
        names.push_back(f.name + " " + std::to_string(f.size) + " Pts");
    ACADFUENTES = std::move(names);
    // A choice beyond the rebuilt list falls back to font 5: with 18 captions, 19 becomes 5.
    if (FUENTE > ACADFUENTES.size()) FUENTE = 5;
    return *this;
}

std::string FORMATOHOJA::CADFUENTE(int32_t n) const {
    // Unlike its neighbours, this one shows the default's caption for a bad number instead of
    // nothing.
    if (n < 1 || static_cast<size_t>(n) > ACADFUENTES.size()) n = 1;
    return textAt(ACADFUENTES, n);
}

std::string FORMATOHOJA::CADFUENTENC(int32_t n) const {
    return textAt(ANC, n);
}

std::string FORMATOHOJA::CADALINEACION(int32_t n) const {
    return textAt(AALINEACION, n);
}

std::string FORMATOHOJA::CADLINEA(int32_t n) const {
    return textAt(ALINEASGRAFICAS(), n);
}

// Font 1 and numbers outside the list give an empty value. Otherwise slot 1 holds a standard
// font's index or an added font's name, and slot 2 is filled only for added fonts.
rt::Value FORMATOHOJA::AFUENTE(int32_t nFont, int32_t nNegrita, int32_t nCursiva) const {
    if (nFont <= 1 || static_cast<size_t>(nFont) > ACADFUENTES.size()) return {};
    rt::Value font = rt::Value::array(5);
    if (nFont < kFirstAddedFont) {
        // Standard fonts count from 0 here: 2 becomes 0 and 17 becomes 15.
        font[1] = nFont - 2;
    } else {
        const AddedFont& added = AMASFUENTES[nFont - kFirstAddedFont];
        font[1] = added.name;
        font[2] = added.size;
    }
    // Only the value 2 turns bold or italic on; any other number counts as off.
    font[3] = nNegrita == 2;
    font[4] = nCursiva == 2;
    font[5] = false;
    return font;
}

rt::Value FORMATOHOJA::CAMBIOFUENTES() const {
    rt::Value fonts = rt::Value::array({texts::FORM("POR_DEFECTO")});
    for (size_t n = 2; n <= ACADFUENTES.size(); ++n) {
        std::string item;
        // The two marks can meet: when font 18 is also the sheet's font, its entry starts with
        // "%=".
        if (n == kFirstAddedFont) item += '%';
        if (n == FUENTE) item += '=';
        fonts.add(item + ACADFUENTES[n - 1]);
    }
    rt::Value menu = rt::Value::array({"%" + texts::FORM("TIPO_LETRA"), fonts,
                                       "%" + texts::FORM("A\xD1"
                                                         "ADIR_TIPO_LETRA")});
    if (!AMASFUENTES.empty()) {
        rt::Value remove = rt::Value::array({"%" + texts::FORM("QUITAR_TIPO_LETRA")});
        for (size_t n = kFirstAddedFont; n <= ACADFUENTES.size(); ++n)
            remove.add(ACADFUENTES[n - 1]);
        menu.add(remove);
    }
    return menu;
}

int32_t FORMATOHOJA::CAMBIOFUENTES(QWidget* oOwner, int32_t nId, int32_t nBase) {
    // Widened to 64 bits so the subtraction cannot overflow. With 19 captions, two of them added
    // fonts, k from 1 to 18 picks fonts 2 to 19, 19 asks for a new font, and 20 and 21 remove the
    // first and second added font.
    const int64_t k = int64_t{nId} - nBase + 1;
    const auto fonts = static_cast<int64_t>(ACADFUENTES.size());
    if (k >= 1 && k < fonts) {
        FUENTE = static_cast<uint32_t>(k + 1);
        return 0;
    }
    if (k == fonts) {
        std::optional<ChosenFont> chosen = ELIGEPRINTFONT(dialogParent(oOwner));
        if (!chosen) return 0;
        // Faces are compared without regard to case or trailing blanks. The same face in the same
        // size answers its existing number instead of being added twice.
        const std::string wanted = rt::upper(rt::rTrim(chosen->face));
        for (size_t i = 0; i < AMASFUENTES.size(); ++i) {
            if (rt::upper(rt::rTrim(AMASFUENTES[i].name)) == wanted &&
                AMASFUENTES[i].size == chosen->points)
                return static_cast<int32_t>(i) + kFirstAddedFont;
        }
        AMASFUENTES.push_back({chosen->face, chosen->points});
        RELEECADFUENTES();
        // The new font is last, so the rebuilt caption count is its number. The other paths answer
        // 0, which tells the caller that no font number was obtained.
        return static_cast<int32_t>(ACADFUENTES.size());
    }
    const int64_t removed = k - fonts;  // 1-based among the added fonts
    if (removed >= 1 && removed <= static_cast<int64_t>(AMASFUENTES.size())) {
        AMASFUENTES.erase(AMASFUENTES.begin() + (removed - 1));
        // The place among the added fonts becomes a font number: the second one is 2 + 18 - 1 =
        // 19. This must precede the rebuild: if FUENTE is 19 and font 18 goes, rebuilding first
        // would find 19 too high and reset it to 5 instead of lowering it to 18.
        renumberFontsAfterRemoving(static_cast<int32_t>(removed) + kFirstAddedFont - 1);
        RELEECADFUENTES();
    }
    return 0;
}

void FORMATOHOJA::renumberFontsAfterRemoving(int32_t removed) {
    // The fonts after the removed one move up a number; what used the removed font takes the
    // sheet's own, so no element is left naming another font than the one it was given.
    auto fix = [removed](int32_t& n) {
        // When 19 is removed, 19 becomes 1, 20 becomes 19 and 18 stays.
        if (n == removed)
            n = 1;
        else if (n > removed)
            --n;
    };
    for (CLFMAPUNTE& e : AAPUNTES)
        fix(e.NFONT);
    for (auto* list : {&ATEXTOS, &AAPTEXTOS})
        for (CLFMTEXTO& e : *list)
            fix(e.NFONT);
    for (CLFMVARIABLE& e : AVARIABLES)
        fix(e.NFONT);
    if (OPREFORMATO) {
        fix(OPREFORMATO->NFONTCAB);
        fix(OPREFORMATO->NFONTAPU);
        fix(OPREFORMATO->NFONTSS);
        fix(OPREFORMATO->NFONTTOT);
    }
    // The sheet's font cannot be font 1: a removed one gives way to the default.
    if (FUENTE == static_cast<uint32_t>(removed))
        FUENTE = 5;
    else if (FUENTE > static_cast<uint32_t>(removed))
        --FUENTE;
}

std::string FORMATOHOJA::MUESTRACOLOR(uint32_t nColor) const {
    return nColor > 0 ? texts::FORM("SI") : std::string();
}

std::string FORMATOHOJA::MUESTRAORDEN(int32_t nOrden) const {
    if (nOrden > 0) return std::string(static_cast<size_t>(nOrden), '+');
    // Widening before the negation matters for the lowest 32-bit value, which has no positive
    // counterpart. An order of 3 shows "+++" and -2 shows "--".
    if (nOrden < 0) return std::string(static_cast<size_t>(-int64_t{nOrden}), '-');
    return {};
}

bool FORMATOHOJA::GRAFICOMUEVE(std::vector<std::string>& aTrozos) const {
    if (aTrozos.empty()) return false;
    const std::string pictures = GRAIZ + "fotos";
    const std::string folder = pictures + "\\form";
    if (!EXISTEDIRECTORIO(folder)) {
        // The parent folder is made before the one inside it.
        if (!EXISTEDIRECTORIO(pictures)) HAZDIRECTORIO(pictures);
        HAZDIRECTORIO(folder);
    }
    const std::string source = aTrozos.front();
    std::string windowsForm = source;
    // Only the copy used to extract the bare name gets backslashes; the file is still read from
    // the path as given.
    std::replace(windowsForm.begin(), windowsForm.end(), '/', '\\');
    const std::string bare = CNOMFICHERO(windowsForm, true);
    // Leaves the bare name in the caller's first piece, whatever the copy then answers.
    // sheetPictureFile looks for names without a folder in this same place.
    aTrozos.front() = bare;
    return COPIAFICHERO(source, folder + "\\" + bare);
}

}  // namespace formats
