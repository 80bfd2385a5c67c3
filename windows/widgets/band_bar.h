#pragma once
// CLOPBANDAS: the option bands on a main window. The owner is a QMainWindow whose menu is a
// JMENU; its toolbar is the main band or the first band in use, and every further band in use
// is a sub-toolbar band: a toolbar of its own on a row of its own below it, named "BANDA" and
// the band's code letter and number ("BANDAB1", "BANDAC12"). Buttons send their commands to
// the owner; the owner routes the band popup's commands (19400 on) to MENUEJECUTA and places
// the bands again with COLOCA after a change.
#include <QPointer>
#include <vector>

#include "windows/band_bar.h"

class QMainWindow;
class QToolBar;

namespace windows {

class JMENU;

// The option bands placed on a main window as its toolbar and rows of toolbars below it.
class CLOPBANDAS : public BandBarCore {
  public:
    // INIT: keeps the owner, builds the catalogue from its menu and reads the bands.
    CLOPBANDAS(QMainWindow* oOwner, const JMENU& menu);

    // The main band when the current user wants it, then the bands in use. Without the main
    // band and with no band in use the owner's toolbar stays as it was.
    void COLOCA();
    void COLOCABANDAPRINCIPAL();
    // Band nPos of the chosen list as the owner's toolbar (empty for a band without rows);
    // nothing for a position outside the list.
    void COLOCATB(bool lStandard, int nPos);
    // Band nPos as a sub-toolbar band of the owner's toolbar; nothing for a position outside
    // the list or a band without rows.
    void COLOCASUBTB(bool lStandard, int nPos);
    // The band popup over the owner, items numbered from 19400.
    void MENU();
    void EDITAR(int nPos) override;

    // The owner's toolbar ("TOOLBAR"), nullptr when it has none; its sub-toolbar bands in order.
    static QToolBar* ownerToolbar(const QMainWindow* owner);
    static std::vector<QToolBar*> subBands(const QMainWindow* owner);
    // `bar` becomes the owner's toolbar; the previous one goes with its sub-toolbar bands.
    static void setOwnerToolbar(QMainWindow* owner, QToolBar* bar);

  private:
    QPointer<QMainWindow> owner_;
    const JMENU& jmenu_;
};

}  // namespace windows
