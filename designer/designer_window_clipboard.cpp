// The designer window's clipboard: the marked orders copied, cut and pasted.
#include "designer/designer_window.h"

#include "common/arrays.h"
#include "common/dialog_result.h"
#include "common/services.h"

namespace designer {

using formats::DesignerOrder;

// Turns marked elements into lines of text in GCOPIARPEGAR and builds new elements from those
// lines. Each line is one digit for the kind, one for the mark, and then the element's own text,
// and copying and pasting must agree on that layout. The offset shared by the methods decides how
// far a paste lands from the original place. Pasting adds to the sheet first, then rereads the
// orders, and only then can restore the marks.
double GDESPLAZAPEGAR = 0.0;

namespace {
const common::ResetRegistration resetPasteOffset([] { GDESPLAZAPEGAR = 0.0; });
}  // namespace

void GDESPLAZAPEGAR_VALORINICIAL() {
    GDESPLAZAPEGAR = 0.0;
}

void GCOPIARPEGAR_VALORINICIAL() {
    GCOPIARPEGAR = rt::Value::array();
}

bool DesignerWindow::COPIAR() {
    bool first = true;
    for (const Marked& m : OVISTA->DAMEMARCADOS()) {
        const DesignerOrder& o = OVISTA->orden(m.nOrden);
        // The signature box is placed by its own command; its kind has no one-digit form.
        if (o.nClase < formats::kKindDetail || o.nClase > formats::kKindVariable) continue;
        const formats::CLFM* e = OVISTA->elemento(m.nOrden);
        if (!e) continue;
        // An element of kind 4 with mark 2 gives a line that begins with "42".
        _COPIARPEGARPUSH(first, std::to_string(o.nClase) + std::to_string(m.nMarca) + e->ESCRIBE());
        first = false;
    }
    // Nothing was pushed, so the clipboard and the paste offset stay as they were, and CORTAR
    // deletes nothing.
    if (first) return false;
    GDESPLAZAPEGAR = 0.5;
    OVISTA->ACTUALIZARTOOLBAR();
    return true;
}

void DesignerWindow::CORTAR() {
    if (!COPIAR()) return;
    // COPIAR has just set 0.5; with 0 the first paste after a cut goes back to the original place.
    GDESPLAZAPEGAR = 0.0;
    OVISTA->PULSADODELETE();
    OVISTA->ACTUALIZARTOOLBAR();
}

void DesignerWindow::PEGAR() {
    const size_t count = GCOPIARPEGAR.len();
    if (count == 0) return;
    formats::FORMATOHOJA& sheet = *FORMATO;
    const bool details = !sheet.ACAPUNTES.empty();
    struct Pasted {
        int32_t kind, mark, number;
    };
    std::vector<Pasted> pasted;
    const double off = GDESPLAZAPEGAR;
    for (size_t i = 1; i <= count; ++i) {
        const rt::Value& item = GCOPIARPEGAR[i];
        if (!item.isString() || item.asString().size() < 2) continue;
        const std::string& line = item.asString();
        const int32_t kind = line[0] - '0';
        const int32_t mark = line[1] - '0';
        // Checked before use because the two digits come from text: a kind outside 1 to 7 or a
        // mark outside 0 to 2 drops the line.
        if (kind < 1 || kind > 7 || mark < 0 || mark > 2) continue;
        // Detail elements stay on the clipboard for a sheet that has detail fields.
        if (!details && (kind == 1 || kind == 5 || kind == 6)) continue;
        const std::vector<std::string> pieces = ADIVPALABRAS(line.substr(2), formats::kDot);
        // A text, a variable or a picture: placed by its row and column.
        const auto placed = [&](auto e) {
            e.LEE(pieces);
            e.DFILA += off;
            e.DCOLUMNA += off;
            return sheet.PONUNFM(kind, 0, e);
        };
        int32_t number = -1;
        switch (kind) {
            case 1: {
                formats::CLFMAPUNTE e;
                e.LEEAPUNTE(pieces, sheet.ACAPUNTES);
                // A detail column is shifted sideways only; it gets no row offset here.
                e.DCOLUMNA += off;
                number = sheet.PONUNFM(kind, 0, e);
                break;
            }
            case 4:
            case 6:
                number = placed(formats::CLFMTEXTO());
                break;
            case 7:
                number = placed(formats::CLFMVARIABLE());
                break;
            case 3:
            case 5: {
                formats::CLFMLINEA e;
                e.LEE(pieces);
                // Both ends move by the same amount, so the line or shape keeps its size.
                e.DDESDEFILA += off;
                e.DDESDECOLUMNA += off;
                e.DHASTAFILA += off;
                e.DHASTACOLUMNA += off;
                number = sheet.PONUNFM(kind, 0, e);
                break;
            }
            case 2:
                number = placed(formats::CLFMGRAFICO());
                break;
            default:
                break;
        }
        if (number > 0) pasted.push_back({kind, mark, number});
    }
    if (pasted.empty()) return;
    LEEORDENES();
    // PONUNFM gave numbers within a kind, not positions in the order list, so each pasted element
    // is found again by kind and number.
    for (const Pasted& p : pasted) {
        for (size_t i = 1; i < AORDENES().size(); ++i) {
            DesignerOrder& o = AORDENES()[i];
            if (o.nClase == p.kind && o.nNumero == p.number) {
                o.nMarca = p.mark;
                break;
            }
        }
    }
    SIMOVIMIENTOS = true;
    // Repeated pastes step away from each other: after a copy they land at 0.5, 1.0 and 1.5, after
    // a cut at 0, 0.5 and 1.0.
    GDESPLAZAPEGAR += 0.5;
    OVISTA->REFRESH();
}

}  // namespace designer
