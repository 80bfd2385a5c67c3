// The administration windows: the general-parameter dialog over the installation's parameters,
// the companies window over the installation's company list (the whole installation held, so
// it accepts changes), the new-company dialog over the same list, and the chart-of-accounts
// windows over the demo's plans.
#include <memory>

#include "admin/companies.h"
#include "admin/widgets/companies_window.h"
#include "admin/widgets/import_definitions.h"
#include "admin/widgets/pargen_pages.h"
#include "admin/widgets/pgc_adaptation.h"
#include "admin/widgets/pgc_lookup.h"
#include "data/jtable.h"
#include "startup/network.h"
#include "tools/gallery/gallery.h"

namespace {

// The company list the windows below show, open while the gallery runs.
data::FEMPRESAS& companyList() {
    static std::unique_ptr<data::FEMPRESAS> list;
    // Opened again once closed: a program that opens the windows over several installations
    // one after another has all its tables closed between them.
    if (!list || !list->USED()) list = admin::openCompanyList();
    return *list;
}

gallery::Registration pargen{{"pargen", "El diálogo de los parámetros generales con sus páginas",
                              [](const gallery::Context&) -> QWidget* {
                                  auto* d = new admin::VPARGEN(nullptr);
                                  d->SETUP(0, rt::Value(), rt::Value(), "");
                                  return d;
                              }}};

gallery::Registration companies{
    {"companies", "La ventana de empresas: lista, copias, empresa de pruebas, orden, recuperación",
     [](const gallery::Context&) -> QWidget* {
         // Nothing in this program holds the whole installation; without it the window
         // refuses every change.
         if (startup::GRED) startup::GRED->LEXCLUSIVOTOTAL = true;
         auto* w = new admin::VEMPRESAS(nullptr, &companyList());
         w->SETUPEMPRESAS();
         return w;
     }}};

gallery::Registration companyNumber{{"company-number",
                                     "El diálogo del número y el nombre de una empresa nueva",
                                     [](const gallery::Context&) -> QWidget* {
                                         auto* d = new admin::VNEMPRESAS(nullptr);
                                         d->SETUP(101, rt::Value(), rt::Value(), "");
                                         d->SETUP2(companyList(), "");
                                         return d;
                                     }}};

}  // namespace

namespace {

// The plan object lives as long as the gallery: the dialog keeps a pointer to it.
admin::CLPGC& galleryPlans() {
    static admin::CLPGC pgc;
    return pgc;
}

gallery::Registration pgcAdaptation{
    {"pgc_adaptation", "El diálogo de adaptación del plan sobre el plan que convierte desde otro",
     [](const gallery::Context&) -> QWidget* {
         const std::optional<admin::PlanChoice> choice = galleryPlans().ELIGEUNOCONVERSION(nullptr);
         if (!choice) return nullptr;
         auto* d = new admin::VCAMBIOPGC(nullptr);
         d->SETUP(0, rt::Value(), rt::Value(), "");
         d->SETUP2(*choice, &galleryPlans());
         return d;
     }}};

}  // namespace

namespace {

gallery::Registration pgcLookup{
    {"pgc_lookup",
     "La búsqueda de cuentas en las explicaciones del plan, con una subcuenta escrita",
     [](const gallery::Context&) -> QWidget* {
         auto* d = new admin::VPGC(nullptr);
         d->SETUP("4300001");
         return d;
     }}};

}  // namespace

namespace {

gallery::Registration importDefinitions{
    {"import_definitions",
     "La importación de definiciones: las cuentas del plan ofrecidas, todas marcadas",
     [](const gallery::Context&) -> QWidget* {
         auto* d = new admin::VIMPORTA(nullptr);
         d->SETUP(0, rt::Value(), rt::Value(), "");
         d->SETUP2("Cuentas", 3, "");
         d->MODELOS();
         d->TODO();
         return d;
     }}};

}  // namespace
