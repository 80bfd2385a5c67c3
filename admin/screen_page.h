#pragma once
// What the screen page edits: a working copy of the list look, the general and dotted
// backgrounds, the standard band and the themes switch, with the rules of reading, the
// defaults and saving, apart from the samples that show them.
#include <cstdint>
#include <string>
#include <string_view>

#include "startup/list_look.h"
#include "startup/pargen.h"

namespace admin {

struct ScreenValues {
    startup::DLVCONFDEFECTO look;  // the working look
    uint32_t general = 0;          // general background
    uint32_t dotted = 0;           // dotted background
    bool headerButton = false;     // "Como un botón"
    bool standardBand = false;
    bool themes = false;
    // Headers draw as buttons when their text colour equals their background.
    bool headersAsButton() const { return look.COLORTEXTOH == look.COLORFONDOH; }
};

// The themes switch: the manifest beside the program, under the installation root.
std::string themesManifest();
bool themesOn();

ScreenValues readScreen(const startup::RPARGEN& store, const startup::DLVCONFDEFECTO& look);
// The button colours into the working header: black text on grey, white frame.
void PONERBOTON(startup::DLVCONFDEFECTO& look);
// "Valores por defecto": the look's defaults, the usual general background, standard band on;
// the dotted background and the themes box stay.
void defaultScreen(ScreenValues& values);
// The font as the page describes it: face, size and "n" (bold) / "c" (italic).
std::string fontDescription(const startup::DLVCONFDEFECTO& look);
// A row height typed: outside 16 to 24 (or no digits) it is 18.
int32_t rowHeight(std::string_view typed);
// Saves into the process-wide look and the store's fields; switches the themes by the
// manifest file. True when the themes switch changed a file.
bool writeScreen(const ScreenValues& values, std::string_view heightTyped,
                 startup::DLVCONFDEFECTO& processLook, startup::RPARGEN& store);

}  // namespace admin
