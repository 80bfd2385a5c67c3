// Company 1's customers in a list window with search by name, new and edit through a data
// dialog, delete and the configuration popup; and that data dialog on its own.
#include <QLabel>

#include "common/dialog_result.h"
#include "common/messages.h"
#include "controls/field_specs.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "platform/gui/widgets/text.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "tools/gallery/gallery.h"
#include "windows/widgets/data_dialog.h"
#include "windows/widgets/list.h"

namespace {

// Holds only the three labels. The edits are created and placed by CustomerDialog's constructor
// with coordinates of its own, so moving a label means moving its edit there too.
gui::DialogResource customerResource() {
    gui::DialogResource r;
    r.name = "VCLIENTEGALERIA";
    r.caption = "Cliente";
    r.width = 250;
    r.height = 64;
    r.font = {"MS Sans Serif", 8};
    auto text = [](int id, const char* name, const char* caption, int y) {
        return gui::ControlResource{
            id, gui::ControlKind::FixedText, name, caption, 6, y, 44, 10, 0, {}, {}, {}};
    };
    r.controls = {text(1, "TNOMBRE", "Nombre", 8), text(2, "TCUENTA", "Cuenta", 26),
                  text(3, "TNIF", "NIF", 44)};
    return r;
}

// The customer's data: Enter, Tab and the arrows run through the three edits.
class CustomerDialog : public windows::JDDWUMSLE {
  public:
    // nRecord 0: a new customer.
    CustomerDialog(QWidget* owner, data::JTABLE& customers, int64_t nRecord)
        : JDDWUMSLE(owner, customerResource()), customers_(customers), record_(nRecord) {
        // The two arrays run in parallel. NOMBRE must stay first, because CONTROLERRORES checks
        // edits_[0] as the name.
        const char* fields[] = {"NOMBRE", "CUENTA", "NIF"};
        const int widths[] = {64, 12, 20};
        for (int i = 0; i < 3; ++i) {
            auto* edit = new windows::UMSLE(this);
            // The tops fall at 10, 39 and 68, and the name gets twice the width of the others.
            edit->setGeometry(90, 10 + 29 * i, i == 0 ? 260 : 130, 22);
            edit->FIELDSPEC(std::make_shared<controls::FECADENAVAR>(widths[i]));
            // For a new customer, or when the record cannot be reached, the edit stays blank.
            if (record_ > 0 && customers_.GOTO(record_))
                edit->USUALVALUE(rt::allTrim(customers_.get(fields[i]).asString()));
            edits_.push_back({fields[i], edit});
        }
        setWindowTitle(record_ > 0 ? "Cliente" : "Nuevo cliente");
        SETUP(101, rt::Value(), rt::Value(), "");
    }

    // A name made only of spaces counts as blank, since it is trimmed before the test. On refusal
    // the focus goes back to the name so it can be typed at once.
    std::optional<bool> CONTROLERRORES() override {
        if (!rt::allTrim(edits_[0].second->VALUE().asString()).empty()) return true;
        MUESTRAERROR(this, "El nombre no puede quedar en blanco.");
        edits_[0].second->setFocus();
        return false;
    }

    // Both branches leave the table on the record to write, a fresh one or the one being edited,
    // so the loop after them serves the two cases.
    void _GRABADATOS() override {
        if (record_ == 0) {
            // The list runs in name order; the highest number is the last one by number.
            customers_.SETORDER("NUMERO");
            customers_.GOBOTTOM();
            // Read before POPORDER and APPEND, while the table still stands on the highest number.
            // If that is 41, the new customer gets 42.
            const int64_t last = customers_.get("NUMERO").asInt();
            // Pairs with the SETORDER above, so the list sharing this table gets its name order
            // back.
            customers_.POPORDER();
            customers_.APPEND();
            customers_.put("NUMERO", last + 1);
        } else {
            customers_.GOTO(record_);
        }
        for (const auto& [field, edit] : edits_)
            customers_.put(field, edit->VALUE());
        customers_.COMMIT();
        // Hands the record number to the caller: CustomerList::EDITA reads it as GR_DATOS[1], the
        // first element, as these arrays count from 1.
        GR_DATOS = rt::Value::array({customers_.RECNO()});
    }

  private:
    data::JTABLE& customers_;
    // Zero stands for a customer not yet stored; _GRABADATOS then appends instead of moving to a
    // record.
    int64_t record_;
    std::vector<std::pair<std::string, windows::UMSLE*>> edits_;
};

rt::Value customerColumns() {
    return rt::Value::array({
        rt::Value::array({rt::Symbol{"NUMERO"}, 3, 7, rt::cp::utf8ToAnsi("Número"), 3}),
        rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 40, "Nombre", 0}),
        rt::Value::array({rt::Symbol{"CUENTA"}, 2, 10, "Cuenta", 0}),
        rt::Value::array({rt::Symbol{"NIF"}, 2, 12, "NIF", 0}),
        rt::Value::array({rt::Symbol{"LOCALIDAD"}, 2, 20, "Localidad", 0}),
    });
}

class CustomerList : public windows::JDLV {
  public:
    explicit CustomerList(data::JTABLE& customers)
        : JDLV(nullptr, &customers, {.BUSCA = true}), customers_(customers) {
        // Name order is what makes BUSCA's first match the nearest name; it also decides which
        // customer the GOTOP below lands on.
        customers_.SETORDER("NOMBRE");
        setWindowTitle("Clientes");
        MINLINEAS(12);
        SETUP(true, true, rt::Value::array({"Ficha del cliente"}), false, "", rt::Value());
        SETUPVIDEO(901, columns_, 4, true);
        AYUDABUSQUEDA("Por nombre: las primeras letras");
        customers_.GOTOP();
    }

    // The first customer whose name, in capitals, is not below the text typed.
    bool BUSCA(const std::string& text) override {
        // Remembered so that a search without a match puts the table back where it was.
        const int64_t from = customers_.RECNO();
        // Walks the table from the top in name order. "GAR" stops at GARCIA or, with no such name,
        // at the next one, say GOMEZ. Only the stored name is turned into capitals here, so the
        // text must arrive in capitals.
        for (customers_.GOTOP(); !customers_.EOF_(); customers_.SKIP(1))
            if (rt::upper(rt::allTrim(customers_.get("NOMBRE").asString())) >= text) return true;
        customers_.GOTO(from);
        return false;
    }
    // Runs the dialog modally and returns the number of the saved record, or 0 when it ended
    // without data. Passing 0 as nRecord asks for a new customer.
    rt::Value EDITA(int64_t nRecord) override {
        CustomerDialog dialog(this, customers_, nRecord);
        dialog.exec();
        return GR_CONDATOS() ? GR_DATOS[1] : rt::Value(0);
    }
    rt::Value BORRA() override {
        // Deletes the record the table stands on, after asking by name. A "no" returns false with
        // the table untouched.
        const std::string name = rt::allTrim(customers_.get("NOMBRE").asString());
        if (!PREGUNTA(this, rt::cp::utf8ToAnsi("¿Borramos el cliente ") + name + "?")) return false;
        customers_.DELETE();
        customers_.COMMIT();
        return true;
    }
    // The argument can be ignored because SETUP was given a single extra caption. It edits the
    // current customer and drops EDITA's result.
    rt::Value OTROS(int) override {
        EDITA(customers_.RECNO());
        return rt::Value();
    }

  private:
    data::JTABLE& customers_;
    rt::Value columns_ = customerColumns();
};

gallery::Registration list{{"list",
                            "Los clientes de la empresa 1 en una ventana de lista: búsqueda, alta, "
                            "edición, borrado, configuración",
                            [](const gallery::Context&) -> QWidget* {
                                // The list sets its own order and position on the table it
                                // receives.
                                return new CustomerList(data::GSERVIDORES->N(2, 1));
                            }}};

gallery::Registration dialog{
    {"dialog", "El diálogo de datos de un cliente: Intro, Tab y las flechas encadenan sus campos",
     [](const gallery::Context&) -> QWidget* {
         // No list is behind the dialog here, so GOTOP picks the customer: the first in whatever
         // order the table has.
         data::JTABLE& customers = data::GSERVIDORES->N(2, 1);
         customers.GOTOP();
         return new CustomerDialog(nullptr, customers, customers.RECNO());
     }}};

}  // namespace
