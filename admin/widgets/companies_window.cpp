/*
 * Puts a list window and a small entry dialog around the company logic. The list's hooks pass
 * straight to core_, which calls back through CompaniesView when it needs a refresh, an answer
 * from the user, a report or the end of the program. Modal dialogs answer through the shared
 * GR_DATOS: the dialog fills it on acceptance, and the asking method reads it after exec and
 * clears it. The entry dialog leaves the judgement of a number to numbers_ and only shows the
 * result.
 */
#include "admin/widgets/companies_window.h"

#include <QApplication>
#include <QFocusEvent>
#include <QThread>
#include <QTimer>

#include "admin/companies.h"
#include "common/company_number.h"
#include "common/dialog_result.h"
#include "common/texts.h"
#include "controls/field_specs.h"
#include "data/jtable.h"
#include "platform/gui/widgets/dialog_units.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/strings.h"
#include "reports/report_engine.h"
#include "startup/widgets/message_boxes.h"
#include "startup/widgets/window_translation.h"
#include "windows/commands.h"
#include "windows/grid_columns.h"
#include "windows/widgets/reorder.h"

namespace admin {

namespace {

// Texts of the further-options menu, in the order of the option numbers 1 to 12.
rt::Value furtherOptions() {
    // A text's position is its option number, the n that OTROS hands to the core, so inserting or
    // moving a line changes what the later options do. The second text is split into two literals
    // because the a after \xED would otherwise be read as another hexadecimal digit; the two
    // halves are still one entry.
    const char* items[] = {
        "Copiar la empresa en una nueva",
        "Copiar la empresa en una nueva, vac\xED"
        "a",
        "Crear la empresa de pruebas a partir de \xE9sta",
        "Ordenar por n\xFAmero, ascendente",
        "Ordenar por n\xFAmero, descendente",
        "Ordenar por nombre",
        "Ordenar a mano",
        "Recuperar una empresa borrada",
        "Borrar definitivamente las empresas borradas",
        "Cambiar el n\xFAmero de la empresa",
        "Mostrar todas",
        "Hist\xF3rica s\xED / no",
    };
    rt::Value menu = rt::Value::array();
    for (const char* item : items)
        menu.add(item);
    return menu;
}

}  // namespace

// oList is dereferenced here, so unlike in VNEMPRESAS it must not be null. The core receives this
// window as its CompaniesView while the window is still being built.
VEMPRESAS::VEMPRESAS(QWidget* oOwner, data::FEMPRESAS* oList)
    : JDLVRED(oOwner, oList, {.BUSCA = true, .IMPRIME = true}), core_(*oList, *this) {
    setObjectName("VEMPRESAS");
}

rt::Value VEMPRESAS::columns() {
    using namespace windows;
    return rt::Value::array({
        rt::Value::array({rt::Symbol{"NUMERO"}, kNumberText, 5, "N\xFAm.", kRight}),
        rt::Value::array({rt::Symbol{"NOMBRE"}, kTrimRight, 34, "Empresa", 0}),
        rt::Value::array({rt::Symbol{"MONEDA"}, kOwnerValue, 10, "Moneda", kCentre}),
        rt::Value::array({rt::Symbol{"EMPRESA"}, kOwnerValue, 30, "Raz\xF3n social", 0}),
        rt::Value::array({rt::Symbol{"ADMINISTRADOR"}, kOwnerValue, 20, "Administrador", 0}),
        rt::Value::array({rt::Symbol{"HISTORICO"}, kValueAsIs, 6, "Hist.", kCheckBox, kEditToggle}),
    });
}

void VEMPRESAS::SETUPEMPRESAS() {
    setWindowTitle(QStringLiteral("Empresas"));
    MINLINEAS(10);
    SETUP(true, true, furtherOptions(), true, "Empresas", rt::Value());
    SETUPVIDEO(100, columns_, 6, true);
    AYUDABUSQUEDA("Por nombre: cualquier parte del nombre, desde la empresa siguiente");
    DB()->GOTOP();
}

rt::Value VEMPRESAS::EDITA(int64_t nRecord) {
    core_.EDITA(nRecord);
    return rt::Value();
}

rt::Value VEMPRESAS::OTROS(int n) {
    // The option may call quit() on this window through CompaniesView, so quitting_ has to be read
    // after the core returns. Once set, the flag is not reset.
    core_.OTROS(n);
    // After a recovery the list window ends itself once the option is over.
    return quitting_ ? rt::Value("TERMINAR") : rt::Value(true);
}

void VEMPRESAS::GRIDPONVALOR(const rt::Symbol&, int64_t, const rt::Value&, const rt::Value&) {
    core_.GRIDPONVALOR();
}

void VEMPRESAS::refresh() {
    // The core can ask for a refresh at a moment when ODCDLV is null; the request is then dropped.
    if (ODCDLV) REFRESH(0);
}

std::optional<std::pair<int32_t, std::string>> VEMPRESAS::askNumberAndName(
    data::FEMPRESAS& oList, const std::string& cProposedName) {
    // Empties the shared answer first, so that data left by an earlier dialog cannot pass for this
    // one's when the user cancels.
    GR_LIMPIA();
    VNEMPRESAS dialog(this);
    dialog.SETUP(101, rt::Value(), rt::Value(), "");
    // The dialog was built without a list, so this call is what gives it the proposed number; it
    // must come before exec.
    dialog.SETUP2(oList, cProposedName);
    dialog.exec();
    if (!GR_CONDATOS()) return std::nullopt;
    // Positions count from 1 and follow the order written by VNEMPRESAS::_GRABADATOS: number, then
    // name. Both are copied out before the clearing below.
    const std::pair<int32_t, std::string> answer{static_cast<int32_t>(GR_DATOS[1].asInt()),
                                                 GR_DATOS[2].asString()};
    GR_LIMPIA();
    return answer;
}

std::optional<std::vector<int32_t>> VEMPRESAS::askOrder(
    const std::vector<std::vector<std::string>>& aLines) {
    windows::VORDENAR dialog(this);
    dialog.setWindowTitle(gui::toQt(common::texts::EMPRESAS("REORDENACION_EMPRESAS")));
    dialog.SETUP(102, rt::Value(), rt::Value(), "Ordenar");
    dialog.CABECERAS({{"N\xFAmero", 5, 1}, {common::texts::EMPRESAS("EMPRESA"), 40, {}}});
    for (const std::vector<std::string>& line : aLines)
        dialog.NUEVOREGISTRO(line);
    dialog.exec();
    if (!GR_CONDATOS() || !GR_DATOS.isArray()) return std::nullopt;
    std::vector<int32_t> order;
    // GR_DATOS counts from 1, so the loop runs up to and including len().
    for (size_t i = 1; i <= GR_DATOS.len(); ++i)
        order.push_back(static_cast<int32_t>(GR_DATOS[i].asInt()));
    GR_LIMPIA();
    return order;
}

void VEMPRESAS::printReport(reports::ReportRequest request) {
    if (reports::reportDialogInstalled()) {
        reports::JFORMREPORT(std::move(request));
        return;
    }
    // Without the report dialog: the columns shown by default, straight to the preview.
    reports::ReportEngine engine;
    // Must precede the loop, which reads the engine's columns. The request is moved from here, as
    // in the branch above, and cannot be used afterwards.
    reports::applyRequest(engine, std::move(request));
    // The selection holds positions counted from 1: with defaults yes, no, yes it becomes 1, 3.
    for (size_t i = 0; i < engine.ACOLUMNAS.size(); ++i)
        if (engine.ACOLUMNAS[i].SIPORDEFECTO)
            engine.ASELIMPRIMIR.push_back(static_cast<int32_t>(i + 1));
    engine.IMPRIMIRDIFERIDO(105);
}

void VEMPRESAS::quit() {
    // Not from inside the option: the window ends when the option returns, then the event
    // loop ends.
    quitting_ = true;
    // With no event loop running nothing is scheduled; a waiting timer would otherwise end the
    // next loop as soon as it started.
    if (QThread::currentThread()->loopLevel() > 0)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// --- VNEMPRESAS

gui::DialogResource companyNumberResource() {
    gui::DialogResource r;
    r.name = "vNEmpresas";
    r.caption = "Nueva empresa";
    r.width = 260;
    r.height = 56;
    r.font = {"MS Sans Serif", 8};
    auto text = [](int id, const char* name, const char* caption, int x, int y, int w) {
        return gui::control(gui::ControlKind::FixedText, id, name, caption, x, y, w, 10);
    };
    // Only the fixed texts are listed; the constructor adds the two edits in the same dialog
    // units. The captions end at 6 + 40 = 46 and the edits begin at 48. The number edit ends at
    // 72, leaving TEXTONUMERO free to start at 84.
    r.controls = {text(102, "TEXTONUMERO", "", 84, 32, 170),
                  text(103, "FIXEDTEXT2", "Nombre :", 6, 10, 40),
                  text(104, "FIXEDTEXT1", "N\xFAmero  :", 6, 32, 40)};
    return r;
}

namespace {

// Tells the dialog when the focus leaves one of its edits.
class FocusWatcher : public QObject {
  public:
    explicit FocusWatcher(VNEMPRESAS* dialog) : QObject(dialog), dialog_(dialog) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The call waits for the next turn of the event loop, when the focus move is complete.
        // With the dialog as context object, Qt drops the call if the dialog is destroyed first.
        if (e->type() == QEvent::FocusOut || e->type() == QEvent::FocusIn)
            QTimer::singleShot(0, dialog_, [d = dialog_] { d->EDITFOCUSCHANGE(); });
        return QObject::eventFilter(watched, e);
    }

  private:
    VNEMPRESAS* dialog_;
};

}  // namespace

VNEMPRESAS::VNEMPRESAS(QWidget* oOwner, data::FEMPRESAS* oList)
    : JDDWUMSLE(oOwner, companyNumberResource()) {
    setObjectName("VNEMPRESAS");
    setWindowTitle(QStringLiteral("Nueva empresa"));
    const gui::BaseUnits u = gui::baseUnits(font());
    nombre_ = new windows::UMSLE(this);
    nombre_->setObjectName("NOMBRE");
    nombre_->setGeometry(gui::dialogUnitsToPixels(48, 8, 206, 12, u));
    nombre_->FIELDSPEC(std::make_shared<controls::C64>());
    numero_ = new windows::UMSLE(this);
    numero_->setObjectName("NUMERO");
    numero_->setGeometry(gui::dialogUnitsToPixels(48, 30, 24, 12, u));
    numero_->FIELDSPEC(std::make_shared<controls::FE3N>());
    textoNumero_ = qobject_cast<QLabel*>(control("TEXTONUMERO"));
    auto* watcher = new FocusWatcher(this);
    nombre_->installEventFilter(watcher);
    numero_->installEventFilter(watcher);
    // textEdited fires for typing only, not for text set by the program, which is why SETUP2
    // refreshes the description itself.
    connect(numero_, &QLineEdit::textEdited, this, [this] { PONTEXTONUMERO(); });
    if (oList) SETUP2(*oList, std::string());
    POSTINIT();
}

void VNEMPRESAS::POSTINIT() {
    startup::W(this);
}

void VNEMPRESAS::SETUP2(data::FEMPRESAS& oList, const std::string& cProposedName) {
    const int32_t proposal = numbers_.SETUP2(oList);
    // The proposal is only a starting value; the number is read back from the edit when it is
    // checked and saved.
    numero_->USUALVALUE(rt::Value(static_cast<int64_t>(proposal)));
    if (!cProposedName.empty()) nombre_->USUALVALUE(rt::Value(cProposedName));
    PONTEXTONUMERO();
}

int32_t VNEMPRESAS::typedNumber() const {
    // Read whole, as every company number a person gives; 0 (out of range) when it is not one.
    return common::companyNumber(rt::allTrim(numero_->TEXTVALUE())).value_or(0);
}

void VNEMPRESAS::PONTEXTONUMERO() {
    if (textoNumero_) textoNumero_->setText(gui::toQt(numbers_.TEXTONUMERO(typedNumber())));
}

void VNEMPRESAS::EDITFOCUSCHANGE() {
    // The call comes late through the watcher's timer, so the dialog may have been hidden or
    // become busy since the focus moved.
    if (TRABAJANDO() || !isVisible()) return;
    PONTEXTONUMERO();
}

std::optional<bool> VNEMPRESAS::CONTROLERRORES() {
    const CompanyNumbers::Fault fault = numbers_.check(typedNumber(), nombre_->TEXTVALUE());
    if (fault == CompanyNumbers::Fault::None) return true;
    // The edit passed along is the one at fault: the name for NoName, the number for the other
    // faults.
    startup::MUESTRAERRORF(this, CompanyNumbers::faultText(fault),
                           fault == CompanyNumbers::Fault::NoName ? nombre_ : numero_);
    return false;
}

void VNEMPRESAS::_GRABADATOS() {
    // The number is parsed again from the edit by the same typedNumber that CONTROLERRORES used,
    // so the value checked and the value saved agree while the text is unchanged.
    GR_DATOS = rt::Value::array({rt::Value(static_cast<int64_t>(typedNumber())),
                                 rt::Value(rt::rTrim(nombre_->TEXTVALUE()))});
}

}  // namespace admin
