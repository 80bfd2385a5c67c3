/*
 * Shows the users of startup::GPARGEN in a grid and edits them in place. The table behind the grid
 * holds one dummy record per user, and the record number is the link: record n stands for element
 * n-1 of AUSUARIOS, so whatever adds or removes a user must change list and table together. LEER
 * fills the controls and the grid, COLUMNA supplies the cell values and GRIDPONVALOR writes edits
 * straight into the user. GRABAR therefore has just the two network settings left to store.
 */
#include "admin/widgets/users_page.h"

#include <QCheckBox>

#include "admin/widgets/page_controls.h"
#include "common/cipher.h"
#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "controls/widgets/images/pictures.h"
#include "data/globals.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "startup/pargen.h"
#include "startup/widgets/message_boxes.h"
#include "windows/grid_columns.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/passwords.h"

namespace texts = common::texts;

namespace admin {

using gui::DialogResource;
using namespace layout;

namespace {

// Built once, on the first call, and shared by later pages. The control names are the keys that
// the constructor, LEER, GRABAR and BUTTONCLICK look up, so a rename has to be made there too.
const DialogResource& redResource() {
    static const DialogResource r = page(
        "VPARGENRED",
        {pictureButton(100, "MAS", "+", 366, 6), pictureButton(101, "MENOS", "-", 366, 26),
         custom(102, "DLV", 6, 6, 356, 160), pictureButton(103, "COPIAR", "c", 366, 46),
         label(104, "FIXEDTEXT1", "Refresco de pantalla en segundos :", 8, 186, 130),
         check(105, "SILOGRED", "Activar seguimiento de la actividad de los usuarios", 8, 172, 250),
         edit(106, "REFRESCO", 140, 184)});
    return r;
}

// The store's own list: the page edits it in place.
std::vector<std::shared_ptr<startup::CLUSUARIO>>* storeUsers() {
    // Null while no parameters are loaded, so callers test it before touching the list.
    return startup::GPARGEN ? &startup::GPARGEN->AUSUARIOS : nullptr;
}

// The stored user a grid row stands for, if there is one.
std::shared_ptr<startup::CLUSUARIO> userAt(int64_t row) {
    auto* list = storeUsers();
    // Rows count from 1: with three users, rows 1 to 3 give indexes 0 to 2, while 0 and 4 give
    // null.
    if (!list || row < 1 || row > static_cast<int64_t>(list->size())) return nullptr;
    return (*list)[static_cast<size_t>(row - 1)];
}

// The name an unreadable record shows: its text up to the first middle dot.
std::string unreadableName(const startup::CLUSUARIO& user) {
    const std::string text = user.TEXTO();
    // Without a middle dot find returns npos, and substr then yields the whole text.
    return text.substr(0, text.find('\xB7'));
}

}  // namespace

VPARGENRED::VPARGENRED(QWidget* owner) : VPARGENPAGE(owner, redResource()) {
    grid_ = gridOver("DLV", this);
    setPicture("MAS", controls::BMPNUEVO(), "Crea un usuario nuevo");
    setPicture("MENOS", controls::BMPMENOS(), "Elimina el usuario seleccionado");
    setPicture("COPIAR", controls::BMPINSERTAR(), "Crea un usuario nuevo copia del actual");
    mask("REFRESCO", std::make_shared<controls::FE3N>());
    // The grid's columns name these two methods by text in LEER, so both spellings must agree.
    registerMethod("ELIGEBANDAS", [this](const rt::Symbol&, int) { return ELIGEBANDAS(); });
    registerMethod("ELIGECLAVE", [this](const rt::Symbol&, int) { return ELIGECLAVE(); });
}

void VPARGENRED::resizeEvent(QResizeEvent* e) {
    VPARGENPAGE::resizeEvent(e);
    // The grid takes the page's width (the dialog widens for its tabs); the buttons stay at
    // its right.
    const int gap = grid_->x();
    const int buttonsWidth = control("MAS")->width() + 2 * gap;
    // Measured from the grid's present width, so repeated events do not add up. With a page 500
    // wide, a gap of 6, a button of 20 and a grid of 356, delta is 500 - 32 - 6 - 356 = 106: the
    // grid becomes 462 wide and the buttons move 106 to the right.
    const int delta = width() - buttonsWidth - gap - grid_->width();
    if (delta == 0) return;
    grid_->resize(grid_->width() + delta, grid_->height());
    for (const char* name : {"MAS", "MENOS", "COPIAR"})
        if (QWidget* b = control(name)) b->move(b->x() + delta, b->y());
    // A resize can come before LEER has set the grid up, when there are no columns to lay out
    // again.
    if (grid_->core().SIPREPARADO) grid_->SETUPSIZE();
}

void VPARGENRED::LEER() {
    if (auto* b = qobject_cast<QCheckBox*>(control("SILOGRED")))
        b->setChecked(startup::GPARGEN && startup::GPARGEN->SILOGRED);
    show({{},
          {{"REFRESCO", std::to_string(startup::GPARGEN ? startup::GPARGEN->NREFRESCORED : 0)}}});

    // The single one-character field carries no user data; the table exists to give the grid
    // records to move through. ZAP empties it so that a second LEER does not add the rows twice.
    table_.PONSTRU(rt::Value::array({rt::Value::array({"NDA", "C", 1, 0})}));
    table_.ZAP();
    if (auto* list = storeUsers())
        for (size_t i = 0; i < list->size(); ++i)
            appendRow();
    // The company list and the band tables live in the installation; without one there are
    // no companies or bands to name.
    companies_ = companyChoices(GRAIZ.empty() ? std::vector<CompanyChoice>{} : listCompanies());
    if (!GRAIZ.empty()) bands_.LEEBANDAS("");

    constexpr int kOwner = 8, kCentre = 1, kLeft = 2, kTick = 4;
    constexpr int kMasked = 1, kList = 2, kToggle = 3, kMethod = 4;
    rt::Value choices = rt::Value::array();
    for (const CompanyChoice& c : companies_)
        choices.add(rt::Value::array({c.name, c.number}));
    // Builds one column description; the order of its seven elements is fixed. The last one
    // depends on the kind of edit: a field mask, a list of choices, a method name, or nothing for
    // a toggle.
    auto column = [&](const char* field, const char* header, int width, int align, int editKind,
                      const rt::Value& param) {
        return rt::Value::array(
            {rt::Symbol{field}, kOwner, width, texts::COMUN(header), align, editKind, param});
    };
    auto flag = [&](const char* field, const char* header, int width) {
        return column(field, header, width, kTick, kToggle, rt::Value());
    };
    // The field names come back to COLUMNA and GRIDPONVALOR as symField, so a new column needs its
    // field handled there; COLUMNA shows "X" for one it does not know.
    const rt::Value columns = rt::Value::array({
        column("CNOMBRE", "C_NOMBRE_USUARIO", 20, kLeft, kMasked,
               windows::fieldSpecValue(std::make_shared<controls::C64>())),
        flag("LEXCLUSIVO", "C_EXCLUSIVO", 10),
        flag("LADMINISTRADOR", "C_ADMINISTRADOR", 12),
        flag("LMENUCOMPLETO", "C_MENU_COMPLETO", 14),
        flag("LBANDAPRINCIPAL", "C_BANDA_ESTANDAR", 14),
        column("CBANDAS", "C_BANDAS", 16, kCentre, kMethod, "ELIGEBANDAS"),
        flag("LSOLOLECTURA", "C_SOLO_LEER", 10),
        flag("LNUEVO", "C_NUEVO", 10),
        flag("LEDITAR", "C_EDITAR", 10),
        flag("LBORRAR", "C_BORRAR", 10),
        flag("LIMPRIMIR", "C_IMPRIMIR", 10),
        flag("LOTROS", "C_OTROS", 10),
        flag("LALT3", "C_CONSULTA_ALT3", 15),
        column("NEMPRESA", "C_EMPRESA", 35, kLeft, kList, choices),
        column("CCLAVE", "C_CLAVE", 8, kCentre, kMethod, "ELIGECLAVE"),
    });
    // Comes last because drawing cells goes through COLUMNA, which reads companies_ and bands_.
    setUpGrid(grid_, table_, columns, true);
}

void VPARGENRED::GRABAR() {
    // Ends an open cell edit first; the users themselves were already changed in place.
    grid_->STOPEDIT(true);
    if (!startup::GPARGEN) return;
    const PageValues v = values();
    startup::GPARGEN->SILOGRED = v.checks.at("SILOGRED");
    startup::GPARGEN->NREFRESCORED = wholeNumber(v.texts.at("REFRESCO"));
}

std::shared_ptr<startup::CLUSUARIO> VPARGENRED::current() {
    // An empty table or a cursor past the end has no user, so the callers get null and do nothing.
    if (table_.RECCOUNT() == 0 || table_.EOF_()) return nullptr;
    return userAt(table_.RECNO());
}

rt::Value VPARGENRED::COLUMNA(const rt::Value& symField) {
    const std::shared_ptr<startup::CLUSUARIO> user = current();
    if (!user) return "";
    const std::string field = symField.asString();
    if (field == "CNOMBRE") return user->SILEGIBLE() ? user->CNOMBRE : unreadableName(*user);
    // userFlag answers for the yes/no fields and gives null for other names, which fall through to
    // the tests below.
    if (bool* flag = userFlag(*user, field)) return *flag;
    if (field == "CBANDAS") {
        // bands_ is one object shared by all rows, so this user's bands must be loaded just before
        // their caption is asked for.
        bands_.LEEBANDASUSADAS(user->CBANDAS);
        return bands_.ROTULOBANDASUSADAS();
    }
    if (field == "NEMPRESA") return companyCaption(companies_, user->NEMPRESA);
    if (field == "CCLAVE") {
        user->CCLAVE = rt::allTrim(user->CCLAVE);
        return "?";  // the password is never shown
    }
    return "X";
}

void VPARGENRED::GRIDPONVALOR(const rt::Symbol&, int64_t nRecno, const rt::Value& symField,
                              const rt::Value& xValue) {
    // Uses the record number passed in, not the table's cursor as current() does.
    const std::shared_ptr<startup::CLUSUARIO> user = userAt(nRecno);
    if (!user) return;
    if (const auto refused = setUserField(*user, symField.asString(), xValue))
        MUESTRAERROR(this, texts::COMUN(*refused));
    // Runs after a refusal too, so the cell goes back to showing what the user really holds.
    grid_->REFRESH();
}

std::optional<bool> VPARGENRED::GRIDSIEDITAMOS(const rt::Symbol&, int64_t nRecno,
                                               const rt::Value&) {
    const std::shared_ptr<startup::CLUSUARIO> user = userAt(nRecno);
    return user && user->SILEGIBLE();
}

rt::Value VPARGENRED::ELIGEBANDAS() {
    const std::shared_ptr<startup::CLUSUARIO> user = current();
    if (!user || !user->SILEGIBLE()) return rt::Value();
    return bands_.ELIGE(this, user->CBANDAS);
}

rt::Value VPARGENRED::ELIGECLAVE() {
    const std::shared_ptr<startup::CLUSUARIO> user = current();
    if (!user || !user->SILEGIBLE()) return rt::Value();
    // The answers come back in the shared GR_DATOS; when the dialog leaves no data, the existing
    // CCLAVE is returned unchanged.
    LEEPASSWORDUSUARIO(this, ROTULOTIT(), {user->CNOMBRE}, false, false);
    // Only a digest of the typed password is kept.
    if (GR_CONDATOS()) user->PONCLAVE(GR_DATOS[2].asString());
    return user->CCLAVE;
}

void VPARGENRED::appendRow() {
    table_.APPEND();
    // A filler for the dummy field; the user's values are read from the list.
    table_.FIELDPUT(rt::Value(1), std::string(" "));
}

void VPARGENRED::MAS() {
    auto* list = storeUsers();
    if (!list) return;
    // The user joins the list before its row is added and drawn, so the new record finds its user.
    // With three users, newUser gets 4.
    list->push_back(std::make_shared<startup::CLUSUARIO>(newUser(list->size() + 1)));
    appendRow();
    grid_->REFRESH();
}

void VPARGENRED::COPIAR() {
    const std::shared_ptr<startup::CLUSUARIO> user = current();
    if (!user) return;
    // Copies the object, not the pointer; sharing it would make an edit in one row change both.
    // The list exists here, since current() found a user in it.
    storeUsers()->push_back(std::make_shared<startup::CLUSUARIO>(*user));
    appendRow();
    grid_->REFRESH();
}

void VPARGENRED::MENOS() {
    const std::shared_ptr<startup::CLUSUARIO> user = current();
    if (!user) return;
    const std::string name = user->SILEGIBLE() ? user->CNOMBRE : unreadableName(*user);
    // The name is taken beforehand for the question, and refusing leaves list and table untouched.
    if (!startup::PREGUNTA(this, texts::COMUN("BORRAMOS_AL_USUARIO", name))) return;
    auto* list = storeUsers();
    // Record 3 removes index 2. RECNO is read while the table still stands on the row, before
    // DELETE.
    list->erase(list->begin() + (table_.RECNO() - 1));
    table_.DELETE();
    grid_->REFRESH();
}

void VPARGENRED::BUTTONCLICK(const std::string& name) {
    if (name == "MAS")
        MAS();
    else if (name == "MENOS")
        MENOS();
    else if (name == "COPIAR")
        COPIAR();
}

}  // namespace admin
