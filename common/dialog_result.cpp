/*
 * Keeps dialog answers in globals shared by the whole process: GR_LIMPIA stores the no-result mark
 * that GR_CONDATOS tells apart from an answer.
 */
#include "common/dialog_result.h"

#include "common/services.h"

rt::Value GR_DATOS;
rt::Value GCOPIARPEGAR = rt::Value::array();
rt::Value GR_DATOSLEE = rt::Value::array();

namespace {

const common::ResetRegistration resetDialogResult([] {
    GR_DATOS = rt::Value();
    GCOPIARPEGAR = rt::Value::array();
    GR_DATOSLEE = rt::Value::array();
});

}  // namespace

rt::Value GR_LIMPIA() {
    GR_DATOS = rt::Value::array({rt::Value(0)});
    return GR_DATOS;
}

bool GR_CONDATOS() {
    if (!GR_DATOS.isArray() || GR_DATOS.len() == 0) return false;
    // Length decides before content, so {0, 5} counts as a result although its first element is 0.
    if (GR_DATOS.len() >= 2) return true;
    const rt::Value& first = GR_DATOS[1];
    return !(first.isNumeric() && first.asNumber() == 0);
}

void _COPIARPEGARPUSH(bool lNew, rt::Value xItem) {
    if (lNew || !GCOPIARPEGAR.isArray()) GCOPIARPEGAR = rt::Value::array();
    GCOPIARPEGAR.add(std::move(xItem));
}
