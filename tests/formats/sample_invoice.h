#pragma once
// The sample invoice the tests print for people to look at: a title over two lines, the
// customer, two records per detail line (reference and amount, twice), a pijama frame and the
// page count. 15 records after 3 blank ones fill two pages of 12.
#include <string>
#include <vector>

#include "formats/sheet.h"
#include "tests/formats/formats_test_support.h"

namespace formats::testing {

inline std::string sampleInvoiceText() {
    return sheetLine("TEXTO", "FACTURA>|>de prueba|6|3|30|2|16|2|1|2|0|0|A") +
           sheetLine("VARIABLE", "_XNDETHojas|62|40|20|1|6|1|1|1|0|0|A") +
           sheetLine("VARIABLE", "CLIENTE|9|3|30|2|6|1|1|1|0|0|B") +
           sheetLine("APUNTE", "REF|2|3|12|6|1|1|0|N|1|0|0|A") +
           sheetLine("APUNTE", "IMPORTE|1|16|10|6|1|1|0|N|1|0|0|T") +
           sheetLine("APUNTE", "REF|2|33|12|6|1|1|0|S|1|0|0|A") +
           sheetLine("APUNTE", "IMPORTE|1|46|10|6|1|1|0|N|1|0|0|T") + "APNUMERO=6\r\n";
}

inline const std::vector<CLAPUFORM>& sampleInvoiceFields() {
    static const std::vector<CLAPUFORM> fields = {{{"REF"}, "Referencia"},
                                                  {{"IMPORTE"}, "Importe"}};
    return fields;
}

// The two page texts of the sample invoice filled by `owner`.
inline std::vector<std::string> sampleInvoicePages(SheetOwner& owner) {
    FORMATOHOJA sheet(&owner, sampleInvoiceText(), sampleInvoiceFields());
    sheet.GENERARCUADROPIJAMA(std::nullopt, std::nullopt, 0xE0F0E0);
    return {sheet.IMPRIMEVDIF(9, 3, 1, 2), sheet.IMPRIMEVDIF(6, 0, 2, 2)};
}

}  // namespace formats::testing
