/*
 * Turns the option bands into popup items, and a chosen item back into a change of the band table
 * or of the user's code string. LEEBANDAS is the centre: it reads the bands and the code string
 * into three lists, and positions, counted from 1, hold only for the latest read. menuItems and
 * MENUEJECUTA each start with that read, and bandItem decodes numbers in the order menuItems lays
 * the items out, so those two have to change together. ELIMINAR and storeBand write the table and
 * read again at the end.
 */
#include "windows/band_bar.h"

#include <algorithm>

#include "common/texts.h"
#include "data/jserver.h"
#include "data/table_batch.h"
#include "startup/network.h"
#include "startup/pargen.h"

namespace texts = common::texts;

namespace windows {

std::vector<ToolRow> mainBandButtons() {
    struct Button {
        int picture;
        int command;
        const char* key;
        bool separator;
    };
    static constexpr Button buttons[] = {
        {34, 19220, "TB_RECIBIDAS", false},    {59, 19353, "TB_EMITIDAS", false},
        {63, 19342, "TB_COBROS_PAGOS", false}, {60, 19270, "TB_EXTRAS", true},
        {64, 19223, "TB_PROVEEDORES", false},  {65, 19350, "TB_CLIENTES", true},
        {75, 19313, "TB_PARAMETROS", true},    {31, 19321, "TB_EMPRESA", false},
        {46, 19320, "TB_MENU_GENERAL", false}, {17, 19322, "TB_TERMINAR", true},
    };
    std::vector<ToolRow> rows;
    // Each key names two texts, the caption and the tip: TB_CLIENTES and TB_CLIENTES_TIP. A new
    // button needs both.
    for (const Button& b : buttons)
        rows.push_back({b.picture, b.command, texts::BANDAS(b.key),
                        texts::BANDAS(std::string(b.key) + "_TIP"), b.separator});
    return rows;
}

// Takes each group's size off the number until it falls inside a group. With 2 user and 3 standard
// bands, 1-2 switch user bands, 3-5 standard ones, 6 is new, 7-8 modify and 9-10 delete. Item 9
// goes 9 - 2 = 7, 7 - 3 = 4, 4 - 1 = 3, 3 - 2 = 1: delete band 1.
BandItem bandItem(int nItem, int users, int standards) {
    if (nItem < 1) return {};
    if (nItem <= users) return {BandItem::SwitchUser, nItem};
    nItem -= users;
    if (nItem <= standards) return {BandItem::SwitchStandard, nItem};
    nItem -= standards;
    if (nItem == 1) return {BandItem::New, 0};
    nItem -= 1;
    if (nItem <= users) return {BandItem::Modify, nItem};
    nItem -= users;
    if (nItem <= users) return {BandItem::Delete, nItem};
    return {};
}

// The menu record is kept by reference, so it has to outlive this object.
BandBarCore::BandBarCore(const MenuRecord& menu) : menu_(menu) {
    LEEOPCIONES();
    LEEBANDAS();
}

void BandBarCore::LEEOPCIONES() {
    catalogue_ = optionCatalogue(menu_.ATB);
}

startup::CLUSUARIO* BandBarCore::currentUser() {
    return startup::GRED ? startup::GRED->USUARIO.get() : nullptr;
}

void BandBarCore::LEEBANDAS() {
    const startup::CLUSUARIO* user = currentUser();
    // Without a user the code string is empty, and the bands themselves are still read.
    bands_.LEEBANDAS(user ? user->CBANDAS : std::string());
    standard_ = bands_.ABANDASESTANDAR;
    user_ = bands_.ABANDASCREADAS;
    used_ = bands_.ABANDASUSADAS;
}

// The pointer goes into the stored list, so the next LEEBANDAS makes it invalid. Copy what is
// needed before reading again.
const BandRow* BandBarCore::band(bool lStandard, int nPos) const {
    const auto& list = lStandard ? standard_ : user_;
    if (nPos < 1 || nPos > static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<size_t>(nPos) - 1];
}

bool BandBarCore::inUse(bool lStandard, int nPos) const {
    return std::find(used_.begin(), used_.end(), UsedBand{lStandard, nPos}) != used_.end();
}

rt::Value BandBarCore::menuItems() {
    LEEBANDAS();
    const auto bandItems = [this](bool lStandard, rt::Value& into, bool separatorFirst) {
        const auto& list = lStandard ? standard_ : user_;
        for (size_t i = 0; i < list.size(); ++i) {
            std::string text = inUse(lStandard, static_cast<int>(i) + 1) ? "=" : "";
            // The separator mark goes in front of the tick, giving "%=Name". For standard bands it
            // is asked only when user bands stand above them, so the popup does not open with a
            // separator.
            if (i == 0 && separatorFirst) text.insert(0, "%");
            into.add(text + list[i].name);
        }
    };
    rt::Value items = rt::Value::array();
    bandItems(false, items, false);
    bandItems(true, items, !user_.empty());
    rt::Value edit =
        rt::Value::array({"%" + texts::BANDAS("MN_EDITAR"), texts::BANDAS("MN_NUEVA")});
    // The submenu titles use up no number: after the new-band item the count goes straight on with
    // the bands to modify, then those to delete, as bandItem expects.
    if (!user_.empty()) {
        for (const char* key : {"MN_MODIFICAR", "MN_ELIMINAR"}) {
            rt::Value sub = rt::Value::array({"%" + texts::BANDAS(key)});
            bandItems(false, sub, false);
            edit.add(sub);
        }
    }
    items.add(edit);
    return items;
}

void BandBarCore::MENUEJECUTA(int nItem) {
    LEEBANDAS();
    const BandItem item =
        bandItem(nItem, static_cast<int>(user_.size()), static_cast<int>(standard_.size()));
    switch (item.kind) {
        case BandItem::SwitchUser:
        case BandItem::SwitchStandard: {
            const bool standard = item.kind == BandItem::SwitchStandard;
            // A switch item toggles: a band in use is taken out, another is put in. The position
            // comes from the sizes of the lists just read, so band cannot return null here. The
            // code string holds the band's number, not its position.
            CAMBIOBANDA(!inUse(standard, item.position), standard,
                        band(standard, item.position)->number);
            break;
        }
        case BandItem::New:
            EDITAR(0);
            break;
        case BandItem::Modify:
            EDITAR(item.position);
            break;
        case BandItem::Delete:
            ELIMINAR(item.position);
            break;
        case BandItem::None:
            break;
    }
}

void BandBarCore::ELIMINAR(int nPos) {
    const BandRow* b = band(false, nPos);
    if (!b) return;
    // Copied because b points into user_, which the read at the end replaces.
    const int32_t number = b->number;
    {
        data::JSERVER table(CLBANDAS::userTable(), false);
        data::changeWhole(table, [&] {
            if (table.GOTO(b->record)) {
                table.DELETE();
                // Packing renumbers the records after the deleted one, so the record numbers held
                // in user_ are stale until LEEBANDAS runs below.
                table.PACK();
            }
        });
        table.CLOSE();
    }
    CAMBIOBANDA(false, false, number);
    LEEBANDAS();
}

void BandBarCore::CAMBIOBANDA(bool lPoner, bool lStandard, int nNumber) {
    startup::CLUSUARIO* user = currentUser();
    if (!user) return;
    user->CBANDAS = switchBandCode(user->CBANDAS, bandCode(lStandard, nNumber), lPoner);
    if (!startup::GPARGEN) return;
    // User number 0 is the case without a user list, where the string is kept in the general
    // parameters. GRED needs no test, since currentUser found a user through it.
    if (startup::GRED->NUMUSUARIO == 0) startup::GPARGEN->BANDAS = user->CBANDAS;
    startup::GPARGEN->GRABAR();
}

void BandBarCore::storeBand(int nPos, const std::string& cName,
                            const std::vector<OptionRow>& aRows) {
    const std::string content = LISTA2CONTENIDO(aRows);
    if (nPos == 0) {
        // The numbers in use are read from the table now, not taken from user_, so a band added
        // since the last read keeps its number.
        const auto number = lowestFreeBandNumber(CLBANDAS::LEEBANDASTIPO(CLBANDAS::userTable()));
        if (!number) return;
        CLBANDAS::appendBands(CLBANDAS::userTable(), {{cName, *number, content}});
    } else if (const BandRow* b = band(false, nPos)) {
        data::JSERVER table(CLBANDAS::userTable());
        data::changeWhole(table, [&] {
            // A record deleted since the last read is left alone, so an edit does not write into a
            // band that is gone.
            if (table.GOTO(b->record) && !table.DELETED()) {
                table.FIELDPUT("NOMBRE", cName);
                table.FIELDPUT("CONTENIDO", content);
            }
        });
        table.CLOSE();
    }
    LEEBANDAS();
}

}  // namespace windows
