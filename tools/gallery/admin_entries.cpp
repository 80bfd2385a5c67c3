// The administration windows: the general-parameter dialog over the installation's parameters.
#include "admin/widgets/import_dialog.h"
#include "admin/widgets/pargen_dialog.h"
#include "admin/widgets/pgc_adaptation_dialog.h"
#include "admin/widgets/pgc_lookup_dialog.h"
#include "tools/gallery/gallery.h"

namespace {

gallery::Registration pargen{{"pargen", "The general-parameter dialog with its pages",
                              [](const gallery::Context&) -> QWidget* {
                                  auto* d = new admin::VPARGEN(nullptr);
                                  d->SETUP(0, rt::Value(), rt::Value(), "");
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
    {"pgc_adaptation", "The chart adaptation dialog over the plan that converts from another",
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
    {"pgc_lookup", "The account lookup in the chart's explanations, a subaccount typed",
     [](const gallery::Context&) -> QWidget* {
         auto* d = new admin::VPGC(nullptr);
         d->SETUP("4300001");
         return d;
     }}};

}  // namespace

namespace {

gallery::Registration importDefinitions{
    {"import_definitions", "The import of definitions: the plan's accounts offered, all ticked",
     [](const gallery::Context&) -> QWidget* {
         auto* d = new admin::VIMPORTA(nullptr);
         d->SETUP(0, rt::Value(), rt::Value(), "");
         d->SETUP2("Cuentas", 3, "");
         d->MODELOS();
         d->TODO();
         return d;
     }}};

}  // namespace
