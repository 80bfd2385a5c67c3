/*
 * Lets a person build an option band from a copy of the program's menu, with a live toolbar
 * preview above a grid of the chosen options. The rows live in core_; table_ holds one record per
 * row to give the grid something to walk, so both must grow and shrink together. SETUP must run
 * before the dialog is shown. Changes go to core_ first, then to the table and grid, and
 * PONTOOLBAR rebuilds the preview. The picture chooser and the editor both answer through
 * GR_DATOS, which has to be emptied between uses.
 */
#include "windows/widgets/band_editor.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <functional>

#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "controls/widgets/images/pictures.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/video.h"
#include "startup/widgets/window_position.h"
#include "startup/widgets/window_translation.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/menu.h"
#include "windows/widgets/toolbar.h"

namespace texts = common::texts;

namespace windows {

namespace {

// The pictures of the chooser go in bands of this many.
constexpr int kPicturesPerBand = 20;

// The menu's items copied into `to`, each choice running `run` with the item's command.
void copyItems(const QWidget* from, QWidget* to, const std::function<void(int)>& run) {
    // Recurses into submenus. Only texts, separators and commands are carried over; enabled state,
    // icons and shortcuts are not.
    for (QAction* a : from->actions()) {
        if (a->isSeparator()) {
            auto* s = new QAction(to);
            s->setSeparator(true);
            to->addAction(s);
        } else if (a->menu()) {
            auto* sub = new QMenu(a->text(), to);
            copyItems(a->menu(), sub, run);
            to->addAction(sub->menuAction());
        } else {
            auto* item = new QAction(a->text(), to);
            // Read now and captured by value, so the copied item does not need the original action
            // later.
            const int command = a->data().toInt();
            QObject::connect(item, &QAction::triggered, to, [run, command] { run(command); });
            to->addAction(item);
        }
    }
}

}  // namespace

// The constructor finds the controls by these names, so a renamed control must be changed there
// too. The long caption is split after \xF1 because the "a" that follows would be read as another
// hex digit.
gui::DialogResource bandEditorResource() {
    using gui::ControlKind;
    const gui::FontSpec bold10{"MS Sans Serif", 10, true};
    return {.name = "VBANDAS",
            .caption = "Barra de Herramientas",
            .width = 407,
            .height = 168,
            .font = {"MS Shell Dlg", 8},
            .controls = {
                {.id = 100,
                 .kind = ControlKind::Edit,
                 .name = "NOMBRE",
                 .x = 43,
                 .y = 4,
                 .width = 219,
                 .height = 13,
                 .style = gui::kTabStop},
                {.id = 101,
                 .kind = ControlKind::Custom,
                 .name = "DLV",
                 .x = 2,
                 .y = 26,
                 .width = 258,
                 .height = 138},
                {.id = 102,
                 .kind = ControlKind::PictureButton,
                 .name = "MENOS",
                 .caption = "-",
                 .x = 270,
                 .y = 107,
                 .width = 13,
                 .height = 13},
                {.id = 103,
                 .kind = ControlKind::PictureButton,
                 .name = "ARRIBA",
                 .caption = "a",
                 .x = 270,
                 .y = 134,
                 .width = 13,
                 .height = 12},
                {.id = 104,
                 .kind = ControlKind::PictureButton,
                 .name = "ABAJO",
                 .caption = "b",
                 .x = 270,
                 .y = 152,
                 .width = 13,
                 .height = 12},
                {.id = 105,
                 .kind = ControlKind::FixedText,
                 .name = "FIXEDTEXT1",
                 .caption = "Nombre :",
                 .x = 8,
                 .y = 6,
                 .width = 33,
                 .height = 12},
                {.id = 106,
                 .kind = ControlKind::PushButton,
                 .name = "ACEPTAR",
                 .caption = "Grabar",
                 .x = 325,
                 .y = 96,
                 .width = 45,
                 .height = 37,
                 .font = bold10},
                {.id = 107,
                 .kind = ControlKind::PushButton,
                 .name = "CANCELAR",
                 .caption = "Cancelar",
                 .x = 325,
                 .y = 139,
                 .width = 45,
                 .height = 25,
                 .style = gui::kTabStop},
                {.id = 108,
                 .kind = ControlKind::FixedText,
                 .name = "FIXEDTEXT2",
                 .caption = "Para a\xF1"
                            "adir pulse directamente en la opci\xF3n que corresponda del men\xFA "
                            "de esta ventana",
                 .x = 270,
                 .y = 25,
                 .width = 100,
                 .height = 67,
                 .style = gui::kCentred,
                 .font = gui::FontSpec{"Microsoft Sans Serif", 10, true},
                 .textColor = gui::rgb(128, 0, 0)},
            }};
}

gui::DialogResource pictureChooserResource() {
    // The height is 0 because VBANDASIMG::SETUP fixes the size once its bands are laid out.
    return {.name = "VBANDASIMG", .width = 322, .height = 0, .font = {"MS Shell Dlg", 8}};
}

// ---------------------------------------------------------------- the band editor

VBANDAS::VBANDAS(QWidget* oOwner, const JMENU* menu) : QDialog(oOwner), menu_(menu) {
    const gui::DialogResource resource = bandEditorResource();
    body_ = new QWidget(this);
    controls_ = gui::buildDialog(body_, resource);
    // The dialog itself carries the name VBANDAS, so the inner body gives it up.
    body_->setObjectName(QString());
    setObjectName(QStringLiteral("VBANDAS"));
    setWindowTitle(gui::toQt(resource.caption));
    setFont(body_->font());
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    layout_->setSizeConstraint(QLayout::SetMinimumSize);
    menuBar_ = new QMenuBar(this);
    layout_->setMenuBar(menuBar_);
    // The body keeps to the top left while the window spans the screen; the stretch below it takes
    // spare height.
    layout_->addWidget(body_, 0, Qt::AlignLeft | Qt::AlignTop);
    layout_->addStretch(1);

    DLV = JGRIDE::overPlaceholder(control("DLV"));
    // Later lookups by name must give the grid and not the placeholder it was put over.
    controls_["DLV"] = DLV;
    DLV->setOwner(this);
    NOMBRE = qobject_cast<QLineEdit*>(control("NOMBRE"));
    if (auto* text = qobject_cast<QLabel*>(control("FIXEDTEXT2"))) {
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    struct Button {
        const char* name;
        // Member pointers let one loop wire all the buttons; an empty picture leaves the caption
        // in place.
        QPixmap picture;
        void (VBANDAS::*run)();
    } buttons[] = {{"MENOS", controls::BMPMENOS(), &VBANDAS::MENOS},
                   {"ARRIBA", controls::BMPARRIBA(), &VBANDAS::ARRIBA},
                   {"ABAJO", controls::BMPABAJO(), &VBANDAS::ABAJO},
                   {"ACEPTAR", QPixmap(), &VBANDAS::ACEPTAR},
                   {"CANCELAR", QPixmap(), &VBANDAS::CANCELAR}};
    for (const Button& b : buttons) {
        auto* push = qobject_cast<QPushButton*>(control(b.name));
        if (!push) continue;
        if (!b.picture.isNull()) {
            // The caption only holds the place of the picture ("a", "b"): it is no tooltip.
            push->setText(QString());
            push->setIcon(QIcon(b.picture));
        }
        // Push buttons in a QDialog are auto-default, so Enter in the name edit could otherwise
        // press one of them.
        push->setAutoDefault(false);
        // A caption being typed in the grid would be thrown away when its editor lost the
        // focus to these buttons before they could keep it.
        if (b.run != &VBANDAS::CANCELAR) push->setFocusPolicy(Qt::NoFocus);
        // The member pointer is copied into the lambda because the buttons array ends with the
        // constructor.
        connect(push, &QPushButton::clicked, this, [this, run = b.run] { (this->*run)(); });
    }
    POSTINIT();
}

VBANDAS::~VBANDAS() = default;

QWidget* VBANDAS::control(const std::string& name) const {
    auto it = controls_.find(name);
    // An unknown name gives nullptr, which the qobject_cast calls in the constructor pass through.
    return it == controls_.end() ? nullptr : it->second;
}

void VBANDAS::POSTINIT() {
    startup::W(this);
}

void VBANDAS::copyMenu(const JMENU* menu) {
    // SETUP may run again, so the earlier copy is dropped first; without a menu the bar stays
    // empty.
    menuBar_->clear();
    if (!menu || !menu->widget()) return;
    copyItems(menu->widget(), menuBar_, [this](int command) { MENUCOMMAND(command); });
}

void VBANDAS::SETUP(const std::string& cName, const std::vector<OptionRow>& aRows,
                    const std::vector<OptionRow>& aCatalogue) {
    copyMenu(menu_);
    core_.setUp(aRows, aCatalogue);
    // Emptied here so that closing the editor without ACEPTAR leaves no answer for the caller.
    GR_LIMPIA();
    NOMBRE->setText(gui::toQt(cName));
    // Both columns take their values from this dialog: the first is shown only, the second is the
    // caption and can be edited.
    columns_ = rt::Value::array({
        rt::Value::array({rt::Symbol{"TIPTEXT"}, kOwnerValue, 42, texts::BANDAS("CONTENIDO"), 2,
                          kEditShownOnly, 5, static_cast<int64_t>(gui::rgb(255, 255, 255)),
                          static_cast<int64_t>(gui::rgb(120, 0, 0))}),
        rt::Value::array({rt::Symbol{"ROTULO"}, kOwnerValue, 17, texts::BANDAS("ROTULO"), 2,
                          kEditText, fieldSpecValue(std::make_shared<controls::C30>())}),
    });
    // Nothing here writes NUMERO: what counts is the number of records and the current position,
    // which COLUMNA uses as the row in core_.
    table_.PONSTRU(rt::Value::array({rt::Value::array({"NUMERO", "N", 3, 0})}));
    for (int i = 0; i < core_.count(); ++i)
        table_.APPEND();
    // Appending leaves the table at its end, so it goes back to the first row before the grid
    // takes it over.
    table_.GOTOP();
    DLV->SETUP(&table_, columns_, rt::Value());
    DLV->TAMCABECERA = 18;
    DLV->TAMFILA = 18;
    DLV->SIEDITABLE = true;
    DLV->core().SITAMCOLUMNAS = false;
    DLV->core().SIMOVCOLUMNAS = false;
    DLV->core().edit().DIREDICION = 2;
    // Column 2 is the caption, the one that can be edited.
    DLV->core().COLUMNAACTIVA = 2;
    DLV->core().SILINEACOMPLETA = false;
    DLV->SETUPSIZE();
    // Comes last because it sizes the window from the layout, which needs the grid's final size.
    PONTOOLBAR();
}

rt::Value VBANDAS::COLUMNA(const rt::Value& symField) {
    // The row is the table's current record; the two methods below are given theirs by the grid.
    return rt::Value(core_.columnText(static_cast<int>(table_.RECNO()), symField.asString()));
}

std::optional<rt::Value> VBANDAS::GRIDTOMAVALOR(const rt::Symbol&, int64_t nRow, const rt::Value&) {
    // The column is not looked at, since the caption is the only one that can be edited.
    return rt::Value(core_.columnText(static_cast<int>(nRow), "ROTULO"));
}

void VBANDAS::GRIDPONVALOR(const rt::Symbol&, int64_t nRow, const rt::Value&,
                           const rt::Value& xValue) {
    // The preview shows the captions, so it is rebuilt when core_ takes the new one.
    if (core_.setCaption(static_cast<int>(nRow), xValue.asString())) PONTOOLBAR();
    DLV->core().edit().DIREDICION = 2;
}

void VBANDAS::keepTyping() {
    // Must run before rows move or go: a caption is stored by row number, so text kept afterwards
    // would land on whichever row then has that number.
    if (DLV->core().edit().editorOpen()) DLV->STOPEDIT(true);
}

void VBANDAS::afterChange(int64_t row) {
    // The table moves first, so the refreshed grid shows the right row as current.
    table_.GOTO(row);
    DLV->REFRESH(2);
    DLV->setFocus();
    PONTOOLBAR();
}

void VBANDAS::MENOS() {
    keepTyping();
    const int64_t n = table_.RECNO();
    // When core_ refuses, the table must stay as it is, or the two counts would differ.
    if (!core_.remove(static_cast<int>(n))) return;
    table_.GOTO(n);
    table_.DELETE();
    // The position stays while a record still has that number, else it becomes the last: with
    // RECCOUNT() at 2 after the delete, n = 2 stays and n = 3 becomes 2.
    afterChange(table_.RECCOUNT() >= n ? n : table_.RECCOUNT());
}

void VBANDAS::ARRIBA() {
    keepTyping();
    const int64_t n = table_.RECNO();
    // Only core_ is reordered, as the records hold no row data; the current position follows the
    // moved row.
    if (core_.moveUp(static_cast<int>(n))) afterChange(n - 1);
}

void VBANDAS::ABAJO() {
    keepTyping();
    const int64_t n = table_.RECNO();
    if (core_.moveDown(static_cast<int>(n))) afterChange(n + 1);
}

void VBANDAS::ACEPTAR() {
    // A caption still being typed has to reach core_ before its rows are checked and collected.
    keepTyping();
    const std::string name = rt::rTrim(gui::fromQt(NOMBRE->text()));
    // The refusal is a key into the band texts; the dialog stays open with the rows untouched.
    if (const auto error = core_.refusal(name)) {
        MUESTRAERROR(this, texts::BANDAS(*error));
        return;
    }
    rt::Value rows = rt::Value::array();
    for (const OptionRow& r : core_.rows())
        rows.add(optionRowValue(r));
    // Set before accept(), because EDITAR reads it as soon as exec() returns: element 1 is the
    // name, element 2 the rows.
    GR_DATOS = rt::Value::array({name, rows});
    accept();
}

void VBANDAS::CANCELAR() {
    // GR_DATOS is left empty, which EDITAR takes as no change.
    reject();
}

void VBANDAS::MENUCOMMAND(int k) {
    if (!core_.addOption(k)) return;
    // One record for the one row core_ has just added; a refused option returns above and adds
    // none.
    table_.APPEND();
    DLV->REFRESH(2);
    DLV->setFocus();
    PONTOOLBAR();
}

void VBANDAS::CAMBIAICONO(int nRow) {
    if (!core_.isRow(nRow)) return;
    VBANDASIMG chooser(this);
    chooser.SETUP();
    chooser.exec();
    // The chooser's SETUP emptied GR_DATOS, so closing it without a choice leaves the picture
    // unchanged.
    if (!GR_CONDATOS()) return;
    core_.setPicture(nRow, static_cast<int>(GR_DATOS[1].asInt()));
    PONTOOLBAR();
    // The picture number must not stay behind: if the editor were then cancelled, EDITAR would
    // take it for a saved band.
    GR_LIMPIA();
}

void VBANDAS::PONTOOLBAR() {
    // Taken before the layout changes; x, width and height are replaced below, so the rest of the
    // place is what survives.
    startup::WindowPosition place = MIRAPOSWINDOW(this);
    // The old preview may be the one whose button is being pressed: it goes once that is over.
    if (preview_) {
        layout_->removeWidget(preview_);
        preview_->hide();
        preview_->deleteLater();
    }
    preview_ = new JTOOLBAR(this);
    for (const ToolRow& button : core_.previewButtons())
        preview_->NUEVO(button);
    // Each button stands for its row: a click changes that row's picture, never reaching the
    // menu's commands whatever its number.
    for (QAction* a : preview_->actions()) {
        if (a->isSeparator()) continue;
        // Undoes the numbering of the preview's commands: kFirstPreviewCommand + 2 is row 3.
        const int row = a->data().toInt() - kFirstPreviewCommand + 1;
        a->disconnect(preview_);
        connect(a, &QAction::triggered, this, [this, row] { CAMBIAICONO(row); });
    }
    // Index 0 is above the body; the menu bar is set apart from the layout's items and does not
    // count.
    layout_->insertWidget(0, preview_);
    // Makes the layout take in the new toolbar now, so the minimum height read below includes it.
    layout_->activate();
    // Title bar and borders: a frame 200 high around a 170 high window gives 30. Qt does not know
    // them before the window is first shown, and the difference is then 0.
    const int frameHeight = frameGeometry().height() - geometry().height();
    place.x = 0;
    // The primary screen's width stands in when GVIDEO is null or has no width.
    place.width = startup::GVIDEO && startup::GVIDEO->MAXX > 0
                      ? startup::GVIDEO->MAXX
                      : QGuiApplication::primaryScreen()->geometry().width();
    place.height = layout_->minimumSize().height() + frameHeight;
    PONPOSWINDOW(this, place);
}

// ---------------------------------------------------------------- the picture chooser

VBANDASIMG::VBANDASIMG(QWidget* oOwner) : QDialog(oOwner) {
    gui::buildDialog(this, pictureChooserResource());
}

void VBANDASIMG::SETUP() {
    GR_LIMPIA();
    const BMPTOOLBAR strip;
    // Each picture is 16 wide, so a strip of 720 gives 45 pictures in bands of 20, 20 and 5.
    const int count = strip.width() / 16;
    const int width = this->width();
    int top = 0;
    JTOOLBAR* band = nullptr;
    // Starts from the dialog's own width, so the bands are never narrower than that.
    int bandsWidth = width;
    for (int i = 1; i <= count; ++i) {
        // True for pictures 1, 21, 41 and so on. The band before is complete by then, so its
        // height can be measured to place the next one.
        if ((i - 1) % kPicturesPerBand == 0) {
            if (band) {
                band->adjustSize();
                top += band->height();
            }
            band = new JTOOLBAR(this, strip);
            band->setObjectName(QStringLiteral("F%1").arg(i));
            band->setToolButtonStyle(Qt::ToolButtonIconOnly);
            band->move(0, top);
        }
        // The command equals the picture number, so the choice needs no translation in
        // MENUCOMMAND.
        band->addUnrecordedButton(i, i, "", "");
        bandsWidth = std::max(bandsWidth, band->sizeHint().width());
    }
    // The loop adds a band's height only when the next one starts, so the last is added here; an
    // empty strip has none.
    if (band) {
        band->adjustSize();
        top += band->height();
    }
    // The widest band is known only now, so all of them are stretched to it together.
    for (JTOOLBAR* b : bands())
        b->resize(bandsWidth, b->height());
    setFixedSize(bandsWidth, top);
    setWindowTitle(gui::toQt(texts::BANDAS("ELIJA_IMAGEN")));
}

std::vector<JTOOLBAR*> VBANDASIMG::bands() const {
    std::vector<JTOOLBAR*> out;
    // Children are kept in the order they were created, so the bands come from top to bottom.
    for (QObject* child : children())
        if (auto* b = dynamic_cast<JTOOLBAR*>(child)) out.push_back(b);
    return out;
}

void VBANDASIMG::MENUCOMMAND(int k) {
    // k is the picture number given in SETUP; CAMBIAICONO reads it as element 1 once accept() has
    // ended the dialog.
    GR_DATOS = rt::Value::array({k});
    accept();
}

}  // namespace windows
