/*
 * Keeps one text per company number and answers from it which numbers can be used. SETUP2 must run
 * first, since until then every slot is empty and looks free; TEXTONUMERO and check then read the
 * slots without touching the table again.
 */
#include "admin/company_numbers.h"

#include "admin/companies.h"
#include "common/texts.h"
#include "data/jtable.h"
#include "data/record_arrays.h"
#include "platform/runtime/strings.h"

namespace texts = common::texts;

namespace admin {

int32_t CompanyNumbers::SETUP2(data::FEMPRESAS& oList) {
    data::MARCAPOSICION mark(&oList);
    oList.PACK();
    slots_.assign(kSlots, std::string());
    oList.CLEARFILTER();
    for (oList.GOTOP(); !oList.EOF_(); oList.SKIP()) {
        const int64_t n = oList.get("NUMERO").asInt();
        // Rows numbered outside 1 to kSlots are skipped, and if two rows share a number the later
        // name stays.
        if (n > 0 && n <= kSlots)
            slots_[static_cast<size_t>(n - 1)] = oList.get("NOMBRE").asString();
    }
    // With rows 1, 2 and 4 the proposal is 3. If folder 3 is still on disk, the next loop marks
    // its slot, so 3 is still proposed but check answers Taken.
    int32_t proposal = 0;
    for (int32_t n = 1; n < kTestCompany && proposal == 0; ++n)
        if (slot(n).empty()) proposal = n;
    for (int32_t n : companyFolderNumbers())
        if (n <= kSlots && slot(n).empty())
            slots_[static_cast<size_t>(n - 1)] = std::string(1, kDeletedMark);
    mark.RECUPERA();
    return proposal;
}

std::string CompanyNumbers::TEXTONUMERO(int32_t n) const {
    if (n < 1 || n > kSlots)
        return rt::allTrim(texts::EMPRESAS("ERROR_NUMERO_HA_ESTAR_ENTRE_1_Y_950"));
    if (n == kTestCompany) return rt::allTrim(texts::EMPRESAS("NUMERO_RESERVADO_EMPRESA_PRUEBAS"));
    if (slot(n) == std::string(1, kDeletedMark))
        return rt::allTrim(texts::EMPRESAS("NUMERO_EMPRESA_BORRADA_ANTERIORMENTE"));
    if (slot(n).empty()) return rt::allTrim(texts::EMPRESAS("NUMERO_EMPRESA_LIBRE"));
    return rt::allTrim(slot(n));
}

// The range comes first because slot() throws outside it: 951 would ask for index 950 of 950
// slots. A deleted company's mark is not empty, so it counts as taken.
CompanyNumbers::Fault CompanyNumbers::check(int32_t n, const std::string& cName) const {
    if (n < 1 || n > kSlots) return Fault::Range;
    if (n == kTestCompany) return Fault::Reserved;
    if (!slot(n).empty()) return Fault::Taken;
    if (rt::allTrim(cName).empty()) return Fault::NoName;
    return Fault::None;
}

std::string CompanyNumbers::faultText(Fault f) {
    switch (f) {
        case Fault::Range:
            return texts::EMPRESAS("ERROR_NUMERO_HA_ESTAR_ENTRE_1_Y_950");
        case Fault::Reserved:
            return texts::EMPRESAS("NUMERO_RESERVADO_EMPRESA_PRUEBAS");
        case Fault::Taken:
            return texts::EMPRESAS("ESTA_NUMERO_EMPRESA_YA_ESTA_OCUPADO");
        case Fault::NoName:
            return texts::EMPRESAS("NO_SE_HA_INDICADO_NOMBRE_EMPRESA");
        case Fault::None:
            break;
    }
    return std::string();
}

}  // namespace admin
