// The customer import meeting what a person types: a name typed into the grid before the
// import is the same customer as the contact of that name, and the list's search finds an
// imported name by its typed first letters.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <memory>

#include "controls/field_specs.h"
#include "data/jtable.h"
#include "data/servidores.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/strings.h"
#include "startup/list_look.h"
#include "tests/fixtures/goldmine.h"
#include "tests/startup/company_fixture.h"
#include "windows/widgets/grid.h"
#include "windows/widgets/grid_editors.h"
#include "windows/widgets/list.h"

namespace windows {
namespace {

// Stores a committed cell in the customer table, as a list window does.
class StoringOwner : public GridOwner {
  public:
    explicit StoringOwner(data::JTABLE& customers) : customers_(customers) {}
    void GRIDPONVALOR(const rt::Symbol&, int64_t nRecno, const rt::Value& symField,
                      const rt::Value& xValue) override {
        customers_.GOTO(nRecno);
        customers_.put(symField.asString(), xValue);
        customers_.COMMIT();
    }

  private:
    data::JTABLE& customers_;
};

// A customer list whose search goes to the first name that begins with the typed text, letter
// case aside (the search row types capitals).
class CustomerList : public JDLV {
  public:
    explicit CustomerList(data::JTABLE& customers)
        : JDLV(nullptr, &customers, {.BUSCA = true}), customers_(customers) {}
    bool BUSCA(const std::string& text) override {
        for (customers_.GOTOP(); !customers_.EOF_(); customers_.SKIP(1))
            if (rt::upper(customers_.get("NOMBRE").asString()).starts_with(text)) return true;
        return false;
    }

  private:
    data::JTABLE& customers_;
};

// Types text as a keyboard does: QTest's own typing knows only ASCII keys.
void type(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(c.toUpper().unicode()),
                            QString(c), Qt::NoModifier);
}

rt::Value customerColumns() {
    return rt::Value::array({
        rt::Value::array({rt::Symbol{"NUMERO"}, 3, 7, rt::cp::utf8ToAnsi("Número"), 3}),
        rt::Value::array({rt::Symbol{"NOMBRE"}, 2, 40, "Nombre", 0, 1,
                          fieldSpecValue(std::make_shared<controls::C64>())}),
    });
}

class ImportedNames : public startup::testing::CompanyTest {
  protected:
    void SetUp() override {
        CompanyTest::SetUp();
        addCustomer(1, "Mueblesa", "4300001");
        addCustomer(2, "Otro cliente", "4300002");
        data::GSERVIDORES->CERRAR();
        contact1_ = fixtures::writeGoldMine(root_ / "GoldMine", fixtures::demoContacts()).contact1;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        data::JTABLE& customers = data::GSERVIDORES->N(2, 1);
        for (customers.GOTOP(); !customers.EOF_(); customers.SKIP(1))
            out.push_back(rt::rTrim(customers.get("NOMBRE").asString()));
        return out;
    }
    std::filesystem::path contact1_;
};

TEST_F(ImportedNames, ANameTypedInTheGridAndAnImportedOneMeetWhatAPersonTypes) {
    {
        data::JTABLE& customers = data::GSERVIDORES->N(2, 1);
        StoringOwner owner(customers);
        rt::Value columns = customerColumns();
        QWidget window;
        auto* grid = new JGRIDE(&window, QRect(10, 10, 420, 200), "CLIENTES");
        grid->setOwner(&owner);
        grid->SETUP(&customers, columns, rt::Value());
        grid->core().SIEDITABLEAUTOMATICO();
        customers.GOTOP();
        grid->SETUPSIZE();
        window.show();
        window.activateWindow();
        grid->setFocus();
        QApplication::processEvents();
        // "Otro cliente" becomes "Café Central", typed over it.
        grid->core().page().FILAACTUAL = 2;
        grid->core().COLUMNAACTIVA = 2;
        type(grid, "C");
        QApplication::processEvents();
        ASSERT_NE(grid->textEditor(), nullptr);
        type(grid->textEditor(), QString::fromUtf8("afé Central"));
        QTest::keyClick(grid->textEditor(), Qt::Key_Return);
        QApplication::processEvents();
    }
    const std::string cafe = rt::cp::utf8ToAnsi("Café Central");
    ASSERT_EQ(names(), (std::vector<std::string>{"Mueblesa", cafe}));
    data::GSERVIDORES->CERRAR();

    // The contacts "Mueblesa" and "Café Central" are customers already.
    auto result = runImport(contact1_);
    ASSERT_TRUE(result.done) << result.error;
    EXPECT_EQ(result.imported, 14);
    const std::vector<std::string> all = names();
    EXPECT_EQ(std::count(all.begin(), all.end(), cafe), 1);

    data::JTABLE& customers = data::GSERVIDORES->N(2, 1);
    CustomerList list(customers);
    list.setWindowTitle("Clientes");
    list.MINLINEAS(10);
    list.SETUP(true, true, rt::Value::array({"Ficha"}), false, "", rt::Value());
    list.SETUPVIDEO(901, customerColumns(), 2, true);
    list.SHOW();
    QApplication::processEvents();
    ASSERT_NE(list.ODCBUSCAR, nullptr);
    list.ODCBUSCAR->setFocus();
    type(list.ODCBUSCAR, QString::fromUtf8("Óptica"));
    QTest::keyClick(list.ODCBUSCAR, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(list.ODCBUSCAR->text(), QString::fromUtf8("ÓPTICA"));
    EXPECT_EQ(rt::rTrim(customers.get("NOMBRE").asString()), rt::cp::utf8ToAnsi("Óptica Visión"));
    list.close();
}

}  // namespace
}  // namespace windows
