/*
 * Edits a working copy of the list look, values_, and paints samples from it. LEER fills the copy
 * and MUESTRA draws it; after that the colour and font buttons change the copy at once and repaint
 * the samples concerned, while the other boxes and the radio buttons wait until takeControls reads
 * them. GRABAR gathers those controls and hands the copy to writeScreen, so unsaved edits stay
 * within the page. LEER has to come before GRABAR, or the controls' initial state would be what is
 * saved.
 */
#include "admin/widgets/screen_page.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "admin/widgets/page_controls.h"
#include "common/fonts.h"
#include "common/messages.h"
#include "common/shell.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "controls/widgets/images/pictures.h"
#include "platform/gui/colors.h"
#include "platform/gui/widgets/font_map.h"
#include "platform/gui/widgets/text.h"

namespace admin {

using gui::ControlResource;
using gui::DialogResource;
using namespace layout;

namespace {

// The constructor puts the BMPBUSCAR picture on both buttons made here.
ControlResource pick(int id, const char* name, int x, int y) {
    return button(id, name, "C", x, y, 16, 12);
}

// EJEMPLOCABECERA spans x 190 to 256 inside EJEMPLOCABECERARECUADRO, 188 to 258, which leaves 2
// units of frame on either side. In the captions a hex escape runs on through any hex digit that
// follows: the one in "Posici\xF3n" ends correctly because n is not a hex digit, but before a
// digit or a letter from a to f the literal would have to be split.
const DialogResource& videoResource() {
    static const DialogResource r = page(
        "VPARGENVIDEO",
        {radio(100, "PBABAJO", "Abajo", 262, 98, 40),
         radio(101, "PBARRIBA", "Arriba", 306, 98, 40),
         button(102, "CTEXTO", "Texto", 110, 16, 36, 12),
         button(103, "CFONDO", "Fondo", 148, 16, 36, 12),
         button(104, "CTEXTOELEGIDO", "Texto", 110, 32, 36, 12),
         button(105, "CFONDOELEGIDO", "Fondo", 148, 32, 36, 12),
         button(106, "CTEXTOCABECERA", "Texto", 110, 48, 36, 12),
         button(107, "CFONDOCABECERA", "Fondo", 148, 48, 36, 12),
         button(108, "CRECUADRO", "Recuadro", 262, 48, 44, 12),
         check(109, "CABECERABOTON", "Como un bot\xF3n", 310, 49, 70),
         button(110, "CTEXTONUMEROSNEGATIVOS", "Texto", 110, 64, 36, 12),
         button(111, "CTIPOLETRA", "Cambiar", 110, 80, 74, 12),
         edit(112, "ALTURA", 136, 96),
         check(113, "SIICOCONF", "Con icono de Configuraci\xF3n", 12, 114, 150),
         check(114, "GRABARAUTOMATICO",
               "Grabar cambios en posici\xF3n de ventanas autom\xE1ticamente", 12, 128, 300),
         check(115, "XPVISUALES",
               "Activar temas visuales de Windows XP (necesita reiniciar para realizar el cambio)",
               8, 186, 375),
         pick(116, "CFONDOGENERAL", 76, 152),
         check(117, "SIBANDAPRINCIPAL", "Con banda estandar en el men\xFA de empresa", 8, 170, 220),
         pick(118, "CFONDOPUNTEADOS", 226, 152),
         button(119, "PORDEFECTO", "Valores por defecto", 300, 150, 80),
         sample(120, "EJEMPLOLINEANORMAL", "Normal", 188, 16, 70),
         sample(121, "EJEMPLOLINEAELEGIDA", "Elegido", 188, 32, 70),
         label(122, "TIPODELETRA", "", 188, 82, 190),
         sample(123, "COLORFONDOGENERAL", "", 96, 152, 40),
         label(124, "FIXEDTEXT1", "Posici\xF3n B\xFAsqueda :", 186, 99, 74),
         group(125, "Listas de registros", 4, 2, 382, 142),
         label(126, "FIXEDTEXT5", "Color l\xEDnea elegida :", 12, 34, 96),
         label(127, "FIXEDTEXT6", "Tipo de letra :", 12, 82, 96),
         label(128, "FIXEDTEXT7", "Fondo general :", 8, 154, 66),
         label(129, "FIXEDTEXT3", "Color l\xEDnea normal :", 12, 18, 96),
         label(130, "FIXEDTEXT8", "Altura de l\xEDnea (min 16 max 24) :", 12, 99, 122),
         sample(131, "EJEMPLOCABECERARECUADRO", "", 188, 46, 70),
         sample(132, "EJEMPLOCABECERA", "Cabecera", 190, 48, 66),
         label(133, "FIXEDTEXT9", "Color cabecera :", 12, 50, 96),
         sample(134, "COLORFONDOPUNTEADOS", "", 246, 152, 40),
         label(135, "FIXEDTEXT10", "Fondo punteados :", 152, 154, 72),
         sample(136, "EJEMPLONUMEROSNEGATIVOS", "-14.687,25", 188, 64, 70),
         label(137, "FIXEDTEXT11", "Color n\xFAmeros negativos :", 12, 66, 96)});
    return r;
}

// The colour buttons: the working value each edits.
uint32_t* workingColour(ScreenValues& v, const std::string& name) {
    startup::DLVCONFDEFECTO& l = v.look;
    // Pointers into v let the caller read and change the value in place; they hold only as long as
    // v lives.
    const std::pair<const char*, uint32_t*> colours[] = {
        {"CTEXTO", &l.COLORTEXTO},          {"CFONDO", &l.COLORFONDO},
        {"CTEXTOELEGIDO", &l.COLORTEXTOCA}, {"CFONDOELEGIDO", &l.COLORFONDOCA},
        {"CTEXTOCABECERA", &l.COLORTEXTOH}, {"CFONDOCABECERA", &l.COLORFONDOH},
        {"CRECUADRO", &l.COLORRECUADROH},   {"CTEXTONUMEROSNEGATIVOS", &l.COLORNUMEROSNEGATIVOS},
        {"CFONDOGENERAL", &v.general},      {"CFONDOPUNTEADOS", &v.dotted}};
    for (const auto& [button, colour] : colours)
        if (name == button) return colour;
    // Names without a colour, such as PBABAJO, end here, and colourButton then does nothing.
    return nullptr;
}

}  // namespace

VPARGENVIDEO::VPARGENVIDEO(QWidget* owner) : VPARGENPAGE(owner, videoResource()) {
    for (const char* name : {"CFONDOGENERAL", "CFONDOPUNTEADOS"})
        setPicture(name, controls::BMPBUSCAR());
    mask("ALTURA", std::make_shared<controls::FE2N>());
    // The frame sample lies behind the header sample and shows as its border.
    if (QWidget* header = control("EJEMPLOCABECERA")) header->raise();
    // Qt emits clicked for the user's action and not for setChecked, so MUESTRA can set these
    // controls without running BUTTONCLICK.
    for (const char* name : {"CABECERABOTON", "PBABAJO", "PBARRIBA"})
        if (auto* b = qobject_cast<QAbstractButton*>(control(name)))
            QObject::connect(b, &QAbstractButton::clicked, this,
                             [this, n = std::string(name)] { BUTTONCLICK(n); });
}

void VPARGENVIDEO::PONERCOLORTEXTO(const std::string& name, uint32_t rgb) {
    if (QWidget* w = control(name)) gui::applyColours(w, rgb, std::nullopt);
}

void VPARGENVIDEO::PONERCOLORBACKGROUND(const std::string& name, uint32_t rgb) {
    if (QWidget* w = control(name)) gui::applyColours(w, std::nullopt, rgb);
}

void VPARGENVIDEO::PONERCOLOR(const std::string& name, uint32_t back, uint32_t text) {
    PONERCOLORBACKGROUND(name, back);
    PONERCOLORTEXTO(name, text);
}

// Takes face, bold and italic from the working look but not TAMLETRA: with 14 chosen and a sample
// at 8 points, the sample is drawn at 8.
void VPARGENVIDEO::PONERFONT(const std::string& name) {
    QWidget* w = control(name);
    if (!w) return;
    const startup::DLVCONFDEFECTO& l = values_.look;
    QFont font = gui::makeFont(
        {.face = l.TIPOLETRA, .points = l.TAMLETRA, .bold = l.SINEGRITA, .italic = l.SICURSIVA});
    // Each sample keeps its own size.
    font.setPointSizeF(w->font().pointSizeF());
    font.setUnderline(false);
    w->setFont(font);
}

// Without GPARGEN the page still shows the current list look, with the other ScreenValues members
// at their defaults. The band and themes boxes are set here because MUESTRA does not touch them.
void VPARGENVIDEO::LEER() {
    values_ = startup::GPARGEN ? readScreen(*startup::GPARGEN, startup::listLook())
                               : ScreenValues{.look = startup::listLook()};
    if (auto* b = qobject_cast<QCheckBox*>(control("SIBANDAPRINCIPAL")))
        b->setChecked(values_.standardBand);
    MUESTRA();
    if (auto* b = qobject_cast<QCheckBox*>(control("XPVISUALES"))) b->setChecked(values_.themes);
}

void VPARGENVIDEO::MUESTRATIPOLETRA() {
    for (const char* name :
         {"EJEMPLOLINEANORMAL", "EJEMPLONUMEROSNEGATIVOS", "EJEMPLOLINEAELEGIDA"})
        PONERFONT(name);
    if (auto* l = qobject_cast<QLabel*>(control("TIPODELETRA")))
        l->setText(gui::toQt(fontDescription(values_.look)));
}

// Redraws from values_, so a height typed in ALTURA is replaced by ALTURALINEA.
void VPARGENVIDEO::MUESTRA() {
    const startup::DLVCONFDEFECTO& l = values_.look;
    MUESTRATIPOLETRA();
    if (auto* b = qobject_cast<QRadioButton*>(control(l.SIBUSCAARRIBA ? "PBARRIBA" : "PBABAJO")))
        b->setChecked(true);
    show({{{"GRABARAUTOMATICO", l.SIGRABARAUTOMATICO}, {"SIICOCONF", l.SIICOCONFIGURACION}},
          {{"ALTURA", std::to_string(l.ALTURALINEA)}}});
    PONERCOLOR("EJEMPLOLINEANORMAL", l.COLORFONDO, l.COLORTEXTO);
    PONERCOLOR("EJEMPLOLINEAELEGIDA", l.COLORFONDOCA, l.COLORTEXTOCA);
    // Negative numbers share the normal line's background, which is why CFONDO repaints both
    // samples.
    PONERCOLOR("EJEMPLONUMEROSNEGATIVOS", l.COLORFONDO, l.COLORNUMEROSNEGATIVOS);
    auto* asButton = qobject_cast<QCheckBox*>(control("CABECERABOTON"));
    // The flag and the box are both set from this one test, so they cannot disagree after a
    // redraw.
    if (values_.headersAsButton()) {
        values_.headerButton = true;
        if (asButton) asButton->setChecked(true);
        PONERBOTON();
    } else {
        values_.headerButton = false;
        if (asButton) asButton->setChecked(false);
        PONERCOLOR("EJEMPLOCABECERA", l.COLORFONDOH, l.COLORTEXTOH);
        PONERCOLORBACKGROUND("EJEMPLOCABECERARECUADRO", l.COLORRECUADROH);
    }
    PONERCOLORBACKGROUND("COLORFONDOGENERAL", values_.general);
    PONERCOLORBACKGROUND("COLORFONDOPUNTEADOS", values_.dotted);
}

// The admin:: prefix is required, because this member hides the free function of the same name.
// The samples are painted afterwards so that they show the look as that function leaves it.
void VPARGENVIDEO::PONERBOTON() {
    admin::PONERBOTON(values_.look);
    PONERCOLORBACKGROUND("EJEMPLOCABECERARECUADRO", values_.look.COLORRECUADROH);
    PONERCOLOR("EJEMPLOCABECERA", values_.look.COLORFONDOH, values_.look.COLORTEXTOH);
}

void VPARGENVIDEO::PORDEFECTO() {
    // The controls are read first so that whatever defaultScreen leaves alone survives the redraw
    // in MUESTRA.
    takeControls();
    defaultScreen(values_);
    // MUESTRA does not draw this box, and GRABAR reads the box back into values_, so the default
    // has to be ticked here. XPVISUALES keeps the user's tick.
    if (auto* b = qobject_cast<QCheckBox*>(control("SIBANDAPRINCIPAL"))) b->setChecked(true);
    MUESTRA();
}

void VPARGENVIDEO::CTIPOLETRA() {
    const std::optional<ChosenFont> font = MDCHOOSEWINFONT(this);
    // With no font returned, the look and the samples stay as they were.
    if (!font) return;
    values_.look.PONTIPOLETRA(font->face, font->points, font->bold, font->italic);
    MUESTRATIPOLETRA();
}

// The colour is replaced through the pointer, so values_ is already up to date when the samples
// are painted and GRABAR needs no further step for it.
void VPARGENVIDEO::colourButton(const std::string& name) {
    uint32_t* colour = workingColour(values_, name);
    if (!colour) return;
    *colour = CAMBIACOLOR(this, *colour);
    // The samples each button repaints: the text (true) or the background of each.
    struct Repaint {
        const char* button;
        const char* sample;
        bool text;
    };
    static const Repaint repaints[] = {
        {"CTEXTO", "EJEMPLOLINEANORMAL", true},
        {"CFONDO", "EJEMPLOLINEANORMAL", false},
        {"CFONDO", "EJEMPLONUMEROSNEGATIVOS", false},
        {"CTEXTOELEGIDO", "EJEMPLOLINEAELEGIDA", true},
        {"CFONDOELEGIDO", "EJEMPLOLINEAELEGIDA", false},
        {"CTEXTOCABECERA", "EJEMPLOCABECERA", true},
        {"CFONDOCABECERA", "EJEMPLOCABECERA", false},
        {"CRECUADRO", "EJEMPLOCABECERARECUADRO", false},
        {"CTEXTONUMEROSNEGATIVOS", "EJEMPLONUMEROSNEGATIVOS", true},
        {"CFONDOGENERAL", "COLORFONDOGENERAL", false},
        {"CFONDOPUNTEADOS", "COLORFONDOPUNTEADOS", false},
    };
    // The loop goes on after a match, since one button can own several rows: CFONDO repaints
    // EJEMPLOLINEANORMAL and EJEMPLONUMEROSNEGATIVOS.
    for (const Repaint& r : repaints)
        if (name == r.button)
            r.text ? PONERCOLORTEXTO(r.sample, *colour) : PONERCOLORBACKGROUND(r.sample, *colour);
    // The frame lies behind the header sample, which keeps its own background.
    if (name == "CRECUADRO") PONERCOLORBACKGROUND("EJEMPLOCABECERA", values_.look.COLORFONDOH);
}

// The two position radio buttons also fall through to colourButton, which finds no colour for
// them; takeControls reads their state later.
void VPARGENVIDEO::BUTTONCLICK(const std::string& name) {
    if (name == "PORDEFECTO")
        PORDEFECTO();
    else if (name == "CTIPOLETRA")
        CTIPOLETRA();
    else if (name == "CABECERABOTON") {
        // Ticking draws the headers as buttons; clearing the box changes no colour.
        auto* b = qobject_cast<QCheckBox*>(control(name));
        values_.headerButton = b && b->isChecked();
        if (values_.headerButton) PONERBOTON();
    } else
        colourButton(name);
}

// Collects the boxes and the position choice; colours and font are already in values_. ALTURA is
// left out, because GRABAR passes its text to writeScreen separately.
void VPARGENVIDEO::takeControls() {
    const PageValues v = values();
    values_.headerButton = v.checks.at("CABECERABOTON");
    values_.standardBand = v.checks.at("SIBANDAPRINCIPAL");
    values_.themes = v.checks.at("XPVISUALES");
    values_.look.SIGRABARAUTOMATICO = v.checks.at("GRABARAUTOMATICO");
    values_.look.SIICOCONFIGURACION = v.checks.at("SIICOCONF");
    auto* above = qobject_cast<QRadioButton*>(control("PBARRIBA"));
    // PBARRIBA alone decides: if it is not chosen the result is false, whatever PBABAJO shows.
    values_.look.SIBUSCAARRIBA = above && above->isChecked();
}

// Without GPARGEN nothing is stored and no message appears. takeControls must run before
// writeScreen, which would otherwise receive outdated box and radio button values. The message
// about the visual themes is shown only when writeScreen returns true.
void VPARGENVIDEO::GRABAR() {
    if (!startup::GPARGEN) return;
    takeControls();
    const PageValues v = values();
    if (writeScreen(values_, v.texts.at("ALTURA"), startup::listLook(), *startup::GPARGEN))
        MENSAJE(window(), common::texts::COMUN("CAMBIO_TEMAS_VISUALES_PROXIMA_VEZ"));
}

}  // namespace admin
