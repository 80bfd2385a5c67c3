#pragma once
// The option band bar without its window: the catalogue of options taken from the main menu,
// the bands read for the current user, the band popup's items and numbering, what a chosen item
// does, and the writes to the user band table and the code string. The Qt side
// (windows/widgets/band_bar.h) places the toolbars and runs the band editor.
#include <string>
#include <vector>

#include "platform/runtime/value.h"
#include "windows/bands.h"
#include "windows/commands.h"

namespace startup {
class CLUSUARIO;
}

namespace windows {

// The band popup's first command; item n of its numbering is command 19399 + n.
constexpr int kFirstBandItem = 19400;

// The fixed main band: ten buttons, captions and tips translated from section "BANDAS".
std::vector<ToolRow> mainBandButtons();

// What an item of the band popup stands for, by its position in the numbering (1 for the
// first user band) with U user and S standard bands: switching user band p (1..U) or standard
// band p (U+1..U+S), a new band, modifying or deleting user band p; anything else nothing.
struct BandItem {
    enum Kind { None, SwitchUser, SwitchStandard, New, Modify, Delete };
    Kind kind = None;
    int position = 0;
    friend bool operator==(const BandItem&, const BandItem&) = default;
};
BandItem bandItem(int nItem, int users, int standards);

class BandBarCore {
  public:
    // LEEOPCIONES over the main menu's record, then the bands read; places nothing.
    explicit BandBarCore(const MenuRecord& menu);
    virtual ~BandBarCore() = default;
    BandBarCore(const BandBarCore&) = delete;
    BandBarCore& operator=(const BandBarCore&) = delete;

    // The catalogue: one option row per recorded option of the menu, separators skipped.
    void LEEOPCIONES();
    // Both tables with the current user's code string (none without a user record).
    void LEEBANDAS();
    std::vector<OptionRow> CONTENIDO2LISTA(const std::string& cContent) const {
        return contentToRows(cContent, catalogue_);
    }
    static std::string LISTA2CONTENIDO(const std::vector<OptionRow>& aRows) {
        return rowsToContent(aRows);
    }
    // The popup's description (LANZAMENU's form), the bands read first: user bands, standard
    // bands, then the edit submenu with the new-band item and, with user bands, the modify and
    // delete submenus; bands in use ticked.
    rt::Value menuItems();
    // Carries out item nItem of the popup's numbering (its command less 19399). The bar is not
    // placed again: the owner does that with COLOCA.
    void MENUEJECUTA(int nItem);
    // Creates (nPos 0) or modifies user band nPos through the band editor.
    virtual void EDITAR(int nPos) = 0;
    // Deletes user band nPos (the record it was read from), packs the table and takes the
    // band's code out of the code string, so a later band of the same number is not in use.
    void ELIMINAR(int nPos);
    // Puts the band's code at the end of the current user's code string (once) or removes
    // every occurrence, keeps it in the general parameter BANDAS when there is no user list,
    // and saves the general parameters. Without a user record nothing is written.
    void CAMBIOBANDA(bool lPoner, bool lStandard, int nNumber);
    // Stores what the editor returned: a new band (nPos 0) at the lowest free number, silently
    // none when all 999 are taken, or the name and content of user band nPos's record.
    void storeBand(int nPos, const std::string& cName, const std::vector<OptionRow>& aRows);

    // Band nPos of the standard or user list of the last read; nullptr out of range.
    const BandRow* band(bool lStandard, int nPos) const;
    const std::vector<OptionRow>& catalogue() const { return catalogue_; }
    const std::vector<BandRow>& standardBands() const { return standard_; }
    const std::vector<BandRow>& userBands() const { return user_; }
    const std::vector<UsedBand>& usedBands() const { return used_; }
    // The current user record of the network layer; nullptr when there is none.
    static startup::CLUSUARIO* currentUser();

  protected:
    const MenuRecord& menu_;

  private:
    bool inUse(bool lStandard, int nPos) const;

    std::vector<OptionRow> catalogue_;
    CLBANDAS bands_;
    std::vector<BandRow> standard_;
    std::vector<BandRow> user_;
    std::vector<UsedBand> used_;
};

}  // namespace windows
