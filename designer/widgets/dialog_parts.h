#pragma once
// What the designer's dialogs share in building themselves: resource rows for group boxes
// (captions in the bold 8-point "MS Sans Serif"), tab-stop controls and right-aligned labels.
#include <map>
#include <memory>
#include <string>

#include "platform/gui/field_spec.h"
#include "platform/gui/widgets/resource.h"

namespace designer {

gui::ControlResource groupBox(int id, const char* name, const char* caption, int x, int y, int w,
                              int h);
gui::ControlResource tabStop(int id, gui::ControlKind kind, const char* name, const char* caption,
                             int x, int y, int w, int h);
gui::ControlResource rightLabel(int id, const char* name, const char* caption, int x, int y, int w);

}  // namespace designer
