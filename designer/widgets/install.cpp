/*
 * Chains the printing layer's installer and installEditors, so one call covers both.
 */
#include "designer/widgets/install.h"

#include "designer/widgets/element_editors.h"
#include "printing/widgets/install.h"

namespace designer {

void installWindows() {
    printing::installWindows();
    installEditors();
}

}  // namespace designer
