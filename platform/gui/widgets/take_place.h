#pragma once
// A window's own control in the place of a control its dialog resource built (a placeholder, or
// a plain edit that gives way to a richer one).
#include <QWidget>
#include <map>
#include <string>

namespace gui {

// Puts a window's own control where a control of its resource stood, as if the resource had
// built it there: same parent, place in a layout, geometry, font, name, place in the tab order,
// shown or hidden alike. The resource's control is deleted. A control that wants a font of its
// own sets it afterwards.
void takePlace(QWidget* placeholder, QWidget* replacement);

// takePlace() for the control of that name, which `controls` then answers with the replacement.
template <class W>
W* takePlace(std::map<std::string, QWidget*>& controls, const std::string& name, W* replacement) {
    takePlace(controls.at(name), replacement);
    controls[name] = replacement;
    return replacement;
}

}  // namespace gui
