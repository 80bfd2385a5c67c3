/*
 * Sorts a table's language driver mark into a declared kind of text: 0 first, then the ANSI test,
 * then a lookup in a fixed list of 850 marks, with Other for the rest.
 */
#include "platform/dbf/code_page.h"

#include <algorithm>
#include <iterator>

#include "platform/dbf/format.h"

namespace dbf {

DeclaredText declaredText(uint8_t mark) {
    if (mark == 0) return DeclaredText::Undeclared;
    if (isAnsiCodePageMark(mark)) return DeclaredText::Ansi;
    // FoxPro's mark of 850 and dBASE's language drivers on it.
    constexpr uint8_t kDos850[] = {0x02, 0x0A, 0x0E, 0x10, 0x12, 0x14,
                                   0x16, 0x1A, 0x1D, 0x25, 0x37};
    return std::find(std::begin(kDos850), std::end(kDos850), mark) != std::end(kDos850)
               ? DeclaredText::Dos850
               : DeclaredText::Other;
}

}  // namespace dbf
