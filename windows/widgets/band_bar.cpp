/*
 * Puts the option bands on a main window as toolbars and opens the editor for one band. COLOCA
 * reads the bands, sets the owner's toolbar first and then adds the sub-toolbar bands, which are
 * told apart by object name alone. The order matters, because setting the owner's toolbar removes
 * the sub-toolbar bands already there. The editor hands its result back through the shared
 * GR_DATOS.
 */
#include "windows/widgets/band_bar.h"

#include <QMainWindow>
#include <QToolBar>

#include "common/dialog_result.h"
#include "common/texts.h"
#include "common/widgets/popup_menu.h"
#include "platform/gui/widgets/text.h"
#include "startup/network.h"
#include "windows/widgets/band_editor.h"
#include "windows/widgets/menu.h"
#include "windows/widgets/toolbar.h"

namespace windows {

namespace {

const QString kToolbarName = QStringLiteral("TOOLBAR");
const QString kSubBandPrefix = QStringLiteral("BANDA");

// A toolbar of a band's buttons: a leading separator, then each button and a separator.
JTOOLBAR* bandToolbar(const std::vector<OptionRow>& rows) {
    auto* bar = new JTOOLBAR(nullptr);
    bar->NUEVOSEPARADOR();
    for (const OptionRow& r : rows)
        bar->NUEVO(r.pictureInUse, r.command, r.captionInUse, r.tip, true);
    return bar;
}

}  // namespace

// The menu is kept by reference, so it must outlive this object; the owner is a QPointer that
// turns null when the window is destroyed.
CLOPBANDAS::CLOPBANDAS(QMainWindow* oOwner, const JMENU& menu)
    : BandBarCore(menu), owner_(oOwner), jmenu_(menu) {}

QToolBar* CLOPBANDAS::ownerToolbar(const QMainWindow* owner) {
    for (QToolBar* bar : owner->findChildren<QToolBar*>(kToolbarName, Qt::FindDirectChildrenOnly))
        return bar;
    return nullptr;
}

std::vector<QToolBar*> CLOPBANDAS::subBands(const QMainWindow* owner) {
    std::vector<QToolBar*> bands;
    for (QToolBar* bar : owner->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly))
        if (bar->objectName().startsWith(kSubBandPrefix)) bands.push_back(bar);
    return bands;
}

void CLOPBANDAS::setOwnerToolbar(QMainWindow* owner, QToolBar* bar) {
    // Gathered before the new bar gets its name, so the search by name finds only the old ones.
    std::vector<QToolBar*> old = subBands(owner);
    if (QToolBar* current = ownerToolbar(owner)) old.insert(old.begin(), current);
    for (QToolBar* b : old) {
        owner->removeToolBar(b);
        delete b;
    }
    bar->setObjectName(kToolbarName);
    owner->addToolBar(Qt::TopToolBarArea, bar);
}

void CLOPBANDAS::COLOCA() {
    LEEBANDAS();
    const startup::CLUSUARIO* user = currentUser();
    const bool mainBand = user && user->LBANDAPRINCIPAL;
    if (mainBand) COLOCABANDAPRINCIPAL();
    bool first = true;
    for (const UsedBand& u : usedBands()) {
        // With two bands in use and no main band, the first becomes the toolbar and the second a
        // sub-band; with a main band both are sub-bands.
        if (first && !mainBand)
            COLOCATB(u.standard, u.position);
        else
            COLOCASUBTB(u.standard, u.position);
        first = false;
    }
}

void CLOPBANDAS::COLOCABANDAPRINCIPAL() {
    if (!owner_) return;
    auto* bar = new JTOOLBAR(nullptr);
    bar->NUEVOSEPARADOR();
    for (const ToolRow& row : mainBandButtons())
        bar->NUEVO(row);
    setOwnerToolbar(owner_, bar);
}

void CLOPBANDAS::COLOCATB(bool lStandard, int nPos) {
    const BandRow* b = band(lStandard, nPos);
    if (!owner_ || !b) return;
    const std::vector<OptionRow> rows = CONTENIDO2LISTA(b->content);
    // A band without rows still gives an empty bar, so the previous toolbar is replaced all the
    // same.
    JTOOLBAR* bar = rows.empty() ? new JTOOLBAR(nullptr) : bandToolbar(rows);
    setOwnerToolbar(owner_, bar);
}

void CLOPBANDAS::COLOCASUBTB(bool lStandard, int nPos) {
    const BandRow* b = band(lStandard, nPos);
    if (!owner_ || !b) return;
    const std::vector<OptionRow> rows = CONTENIDO2LISTA(b->content);
    if (rows.empty()) return;
    JTOOLBAR* bar = bandToolbar(rows);
    // The prefix is what subBands() looks for; without it setOwnerToolbar() would leave this bar
    // behind.
    bar->setObjectName(kSubBandPrefix + (lStandard ? "B" : "C") + QString::number(b->number));
    // The break makes the bar start a row of its own.
    owner_->addToolBarBreak(Qt::TopToolBarArea);
    owner_->addToolBar(Qt::TopToolBarArea, bar);
}

void CLOPBANDAS::MENU() {
    if (owner_) LANZAMENU(owner_, menuItems(), kFirstBandItem);
}

void CLOPBANDAS::EDITAR(int nPos) {
    // Position 0 or below means a new band; a positive one must exist in the list.
    const BandRow* b = nPos > 0 ? band(false, nPos) : nullptr;
    if (nPos > 0 && !b) return;
    const std::string name = b ? b->name : std::string();
    VBANDAS editor(owner_, &jmenu_);
    editor.setWindowTitle(gui::toQt(b ? name : common::texts::BANDAS("ETI_NUEVA")));
    editor.SETUP(name, b ? CONTENIDO2LISTA(b->content) : std::vector<OptionRow>(), catalogue());
    editor.exec();
    // The editor's SETUP empties GR_DATOS and ACEPTAR fills it, so a cancelled edit stops here.
    if (!GR_CONDATOS()) return;
    std::vector<OptionRow> rows;
    // Refers into GR_DATOS, so the rows are copied out before GR_LIMPIA empties it.
    const rt::Value& answer = GR_DATOS[2];
    for (size_t i = 1; answer.isArray() && i <= answer.len(); ++i)
        rows.push_back(optionRowOf(answer[i]));
    storeBand(nPos, GR_DATOS[1].asString(), rows);
    GR_LIMPIA();
}

}  // namespace windows
