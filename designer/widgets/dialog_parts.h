#pragma once
// What the designer's dialogs share in building themselves: resource rows for group boxes
// (captions in the bold 8-point "MS Sans Serif"), tab-stop controls and right-aligned labels,
// and a masked edit put in the place of a resource's plain edit.
#include <map>
#include <memory>
#include <string>

#include "platform/gui/field_spec.h"
#include "platform/gui/resource.h"

namespace controls {
class RUNDELSLE;
}

namespace designer {

gui::ControlResource groupBox(int id, const char* name, const char* caption, int x, int y, int w,
                              int h);
gui::ControlResource tabStop(int id, gui::ControlKind kind, const char* name, const char* caption,
                             int x, int y, int w, int h);
gui::ControlResource rightLabel(int id, const char* name, const char* caption, int x, int y, int w);

// A masked edit with the field description in the place (and under the name) of the edit
// `name` of controls, which it replaces there; nullptr when there is no such control.
controls::RUNDELSLE* maskedInPlace(std::map<std::string, QWidget*>& controls,
                                   const std::string& name,
                                   std::shared_ptr<const gui::FIELDSPEC> fieldSpec);

}  // namespace designer
