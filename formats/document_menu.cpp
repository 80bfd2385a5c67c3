// The popup of a document type's formats: print with one, make one the default, and maintain
// them (edit, delete, new blank or copied, in the company or the common source). Its leaf
// items are numbered from 202 depth first; MENUEJECUTA decodes the numbers back.
#include "common/dialog_result.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/texts.h"
#include "formats/document_formats.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace formats {

namespace {

constexpr int32_t kFirstCommand = 202;
// Not owned: whoever installs an editor must keep it alive until it is replaced or reset.
FormatEditor* gFormatEditor = nullptr;
const common::ResetRegistration resetEditor([] { gFormatEditor = nullptr; });

std::string sourceNameKey(int32_t s) {
    switch (s) {
        case kStandardSource:
            return "ESTANDAR";
        case kCommonSource:
            return "COMUN";
        default:
            return "PARTICULAR";
    }
}

// Puts the caption in slot 1 and the items after it. The same item list can thus hang under
// several branches, each copy taking its own command numbers.
rt::Value submenu(std::string caption, const rt::Value& items) {
    rt::Value out = rt::Value::array({rt::Value(std::move(caption))});
    for (size_t i = 1; i <= items.len(); ++i)
        out.add(items[i]);
    return out;
}

}  // namespace

FormatEditor* formatEditor() {
    return gFormatEditor;
}

void installFormatEditor(FormatEditor* editor) {
    gFormatEditor = editor;
}

rt::Value CLFORMATOS::MENUDESCRIPCION() {
    MIRADOCS();
    const int32_t def = PORDEFECTOPOSICION();
    rt::Value all = rt::Value::array();
    rt::Value deletable = rt::Value::array();
    for (size_t i = 0; i < docs_.size(); ++i) {
        const FormatEntry& e = docs_[i];
        std::string item;
        // The "=" goes before the "%", and the "%" is set on the first format of each further run
        // of one source, so the first format has none.
        if (static_cast<int32_t>(i + 1) == def) item += "=";
        if (i > 0 && docs_[i - 1].source != e.source) item += "%";
        item +=
            rt::allTrim(e.record[4].asString()) + " [" + texts::FORM(sourceNameKey(e.source)) + "]";
        all.add(rt::Value(item));
        if (e.source != kStandardSource) deletable.add(rt::Value(item));
    }
    // MENUEDITA needs this count to step over the delete branch, so a description must be built
    // before an edit command is decoded.
    deletable_ = static_cast<int32_t>(deletable.len());
    const bool any = !docs_.empty();
    // Each branch takes one number for the blank format plus one per existing format, or a single
    // number when there are none; the loop in MENUEDITA counts the same way.
    auto newIn = [&](std::string caption) {
        rt::Value branch =
            rt::Value::array({rt::Value(std::move(caption)), rt::Value(texts::FORM("EN_BLANCO"))});
        if (any) branch.add(submenu("%" + texts::FORM("COPIA_DE"), all));
        return branch;
    };
    // The order of the branches fixes the command numbers. Moving, adding or dropping one here
    // needs the same change in MENUEDITA.
    rt::Value edit = rt::Value::array({rt::Value((any ? "%" : "") + texts::FORM("EDITAR"))});
    if (any) edit.add(submenu(texts::FORM("MODIFICAR_CONSULTAR"), all));
    if (deletable_ > 0) edit.add(submenu("%" + texts::FORM("BORRAR"), deletable));
    edit.add(rt::Value::array({rt::Value((any ? "%" : "") + texts::FORM("CREAR_NUEVO")),
                               newIn(texts::FORM("PARTICULAR_ESTA_EMPRESA")),
                               newIn("%" + texts::FORM("COMUN_A_TODAS_LAS_EMPRESAS"))}));
    rt::Value menu = rt::Value::array();
    if (any) {
        menu.add(submenu(texts::FORM("IMPRIMIR_CON"), all));
        menu.add(submenu("%" + texts::FORM("ESTABLECER_POR_DEFECTO"), all));
    }
    menu.add(edit);
    return menu;
}

void CLFORMATOS::MENULANZA() {
    const rt::Value menu = MENUDESCRIPCION();
    documentOutput().popup(owner_, menu, kFirstCommand);
}

void CLFORMATOS::MENUEJECUTA(int32_t nCommand, std::string_view cName) {
    MIRADOCS();
    const int32_t n = static_cast<int32_t>(docs_.size());
    // Turns the command into a leaf position from 1. With three formats, 202 to 204 print, 205 to
    // 207 set the default and 208 onwards edit; with none, 202 is already the first edit command.
    const int32_t m = nCommand - (kFirstCommand - 1);
    if (m < 1) return;
    if (m <= n) {
        PONGSITUACION(entry(m).source);
        IMPRIMEV(m, false, nullptr, true, true, cName);
    } else if (m <= 2 * n) {
        PORDEFECTOGRABA(m - n);
    } else {
        MENUEDITA(m - 2 * n);
        // Cleared after every edit command, even a cancelled one, because the edit may have
        // changed the list.
        read_ = false;
    }
}

// Subtracts the size of each branch until e falls inside one. With three formats, two of them
// deletable, 1 to 3 modify, 4 and 5 delete, 6 is a blank company format, 7 to 9 copy into company,
// 10 is a blank common one and 11 to 13 copy into common. Higher numbers do nothing.
void CLFORMATOS::MENUEDITA(int32_t e) {
    const int32_t n = static_cast<int32_t>(docs_.size());
    if (n > 0) {
        if (e <= n) return MENUEDMODIFICAR(e);
        e -= n;
        if (e <= deletable_) return MENUEDBORRAR(e);
        e -= deletable_;
    }
    for (int32_t s : {kCompanySource, kCommonSource}) {
        if (e == 1) return MENUEDNUEVO(s);
        e -= 1;
        if (n > 0 && e <= n) return MENUEDCOPIADE(s, e);
        e -= n;
    }
}

void CLFORMATOS::MENUEDMODIFICAR(int32_t p) {
    MENUEDITAUNO(p, POSICIONTIPO(p));
}

void CLFORMATOS::MENUEDBORRAR(int32_t e) {
    BORRA(e);
}

void CLFORMATOS::MENUEDNUEVO(int32_t s) {
    MENUEDITAUNO(0, s);
}

void CLFORMATOS::MENUEDITAUNO(int32_t p, int32_t s) {
    PONGSITUACION(s);
    if (!gFormatEditor) return;
    // Emptied first, so that data found after the editor returns can only come from an accepted
    // edit.
    GR_LIMPIA();
    gFormatEditor->VEFORMATODOC(owner_, p, *this);
    if (GR_CONDATOS()) {
        GRABA(p, s, GR_DATOS);
        GR_LIMPIA();
    }
}

void CLFORMATOS::MENUEDCOPIADE(int32_t s, int32_t p) {
    const FormatEntry& e = entry(p);
    // Copying into another source always copies the sheets; the question is asked only within the
    // same source, where a yes shares them.
    const bool copySheets =
        s != e.source || !PREGUNTA(owner_, texts::FORM("SI_COMPARTIR_O_COPIAR_HOJAS"));
    // The clone keeps the new name and sheets out of the listed entry.
    rt::Value record = e.record.clone();
    if (copySheets) record[7] = rt::Value(COPIAHOJAS(p, s));
    const std::string name = rt::allTrim(record[4].asString()) + texts::FORM("NUEVO");
    record[4] = rt::Value(name);
    GRABA(0, s, record);
    MENSAJE(owner_, texts::FORM("CREANDO_FORMATO", name));
}

void CLFORMATOS::PORDEFECTOIMPRIME(std::string_view cName) {
    if (const int32_t p = PORDEFECTOPOSICION(); p > 0) {
        IMPRIMEV(p, false, nullptr, true, true, cName);
    } else {
        MENULANZA();
    }
}

}  // namespace formats
