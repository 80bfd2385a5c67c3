// The administration windows: the general-parameter dialog over the installation's parameters,
// the companies window over the installation's company list (the whole installation held, so
// it accepts changes) and the new-company dialog over the same list.
#include <memory>

#include "admin/companies.h"
#include "admin/widgets/companies_window.h"
#include "admin/widgets/pargen_dialog.h"
#include "data/jtable.h"
#include "startup/network.h"
#include "tools/gallery/gallery.h"

namespace {

// The company list the windows below show, open while the gallery runs.
data::FEMPRESAS& companyList() {
    static std::unique_ptr<data::FEMPRESAS> list = admin::openCompanyList();
    return *list;
}

gallery::Registration pargen{{"pargen", "The general-parameter dialog with its pages",
                              [](const gallery::Context&) -> QWidget* {
                                  auto* d = new admin::VPARGEN(nullptr);
                                  d->SETUP(0, rt::Value(), rt::Value(), "");
                                  return d;
                              }}};

gallery::Registration companies{
    {"companies", "The companies window: list, copies, test company, order, recovery",
     [](const gallery::Context&) -> QWidget* {
         // Nothing in this program holds the whole installation; without it the window
         // refuses every change.
         if (startup::GRED) startup::GRED->LEXCLUSIVOTOTAL = true;
         auto* w = new admin::VEMPRESAS(nullptr, &companyList());
         w->SETUPEMPRESAS();
         return w;
     }}};

gallery::Registration companyNumber{{"company-number",
                                     "The number and name dialog of a new company",
                                     [](const gallery::Context&) -> QWidget* {
                                         auto* d = new admin::VNEMPRESAS(nullptr);
                                         d->SETUP(101, rt::Value(), rt::Value(), "");
                                         d->SETUP2(companyList(), "");
                                         return d;
                                     }}};

}  // namespace
