// The editable grid over company 1's customers: an editable name, a check box and a drop-down
// list, stored in the customer table as a list window would store them.
#include <QVBoxLayout>
#include <QWidget>

#include "controls/field_specs.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "tools/gallery/gallery.h"
#include "windows/widgets/grid.h"

namespace {

using windows::fieldSpecValue;

// Labels with accents go through utf8ToAnsi because the source is UTF-8 and the runtime's text is
// in the ANSI code page. The fields MARCA and DECLTERC get their shown value from COLUMNA below.
rt::Value customerColumns() {
    // Pairs of shown text and stored letter. COLUMNA repeats the same texts for the same letters,
    // so change both together.
    const rt::Value declared = rt::Value::array(
        {rt::Value::array({rt::cp::utf8ToAnsi("Sí"), "S"}), rt::Value::array({"No", "N"})});
    return rt::Value::array({
        rt::Value::array({rt::Symbol{"NUMERO"}, 3, 7, rt::cp::utf8ToAnsi("Número"), 3}),
        rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 40, "Nombre", 0, 1,
                          fieldSpecValue(std::make_shared<controls::C64>())}),
        rt::Value::array({rt::Symbol{"CUENTA"}, 2, 10, "Cuenta", 0}),
        rt::Value::array({rt::Symbol{"MARCA"}, 8, 5, "Marca", 4, 3}),
        rt::Value::array({rt::Symbol{"DECLTERC"}, 8, 9, "Declarado", 1, 2, declared}),
        rt::Value::array({rt::Symbol{"BRUTO"}, 4, 12, "Bruto", 6}),
    });
}

// The customers' window: owns the grid's owner and keeps the table's values.
class CustomersWindow : public QWidget, public windows::GridOwner {
  public:
    CustomersWindow() {
        setWindowTitle("Clientes");
        // Only a pointer is kept and the window does not delete it: the table must outlive the
        // window.
        customers_ = &data::GSERVIDORES->N(2, 1);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        grid_ = new windows::JGRIDE(this, QRect(0, 0, 560, 8 + 18 * 11), "CLIENTES");
        layout->addWidget(grid_);
        grid_->setOwner(this);
        // columns_ is filled by its member initializer, which has run before this body starts.
        grid_->SETUP(customers_, columns_, rt::Value());
        grid_->core().SIEDITABLEAUTOMATICO();
        customers_->GOTOP();
        // The 16 covers the two margins of 8 on each axis. The height is 8 + 216 + 16 = 240, one
        // row of 18 more than the grid's first 206 once the margins are taken off.
        resize(grid_->core().ANCHURA() + 16, 8 + 18 * 12 + 16);
    }

    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        grid_->SETUPSIZE();
    }
    // While the window is hidden the sizing is left to showEvent, so the constructor's resize does
    // not reach the grid.
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (isVisible()) grid_->SETUPSIZE();
    }

    // Reads the record the table stands on, since no record number is passed. MARCA is true for
    // anything but blanks; DECLTERC shows "Sí" for "S" and "No" for all else, blank included.
    // Other fields return an empty value.
    rt::Value COLUMNA(const rt::Value& symField) override {
        const std::string field = symField.asString();
        const std::string stored = rt::allTrim(customers_->get(field).asString());
        if (field == "MARCA") return !stored.empty();
        if (field == "DECLTERC") return stored == "S" ? rt::cp::utf8ToAnsi("Sí") : "No";
        return rt::Value();
    }

    void GRIDPONVALOR(const rt::Symbol&, int64_t nRecno, const rt::Value& symField,
                      const rt::Value& xValue) override {
        // If the record cannot be reached nothing is written, so the value never lands on another
        // customer.
        if (!customers_->GOTO(nRecno)) return;
        const std::string field = symField.asString();
        if (field == "MARCA") {
            // The reverse of COLUMNA: "X" reads back as true, and the blank trims to nothing and
            // reads back as false.
            customers_->put(field, xValue.asLogical() ? "X" : " ");
        } else {
            customers_->put(field, xValue);
        }
        customers_->COMMIT();
    }

  private:
    data::JTABLE* customers_ = nullptr;
    rt::Value columns_ = customerColumns();
    windows::JGRIDE* grid_ = nullptr;
};

// The registration's constructor runs before main, which is how the entry gets listed. The window
// itself is made only when chosen, after main has opened the installation that provides the table.
gallery::Registration grid{
    {"grid", "Los clientes de la empresa 1 en la rejilla editable",
     [](const gallery::Context&) -> QWidget* { return new CustomersWindow; }}};

}  // namespace
