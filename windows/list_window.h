#pragma once
// The window a list core drives (ListWindow): focus, the search edit, the frame's place and
// size, the popup, errors, the deferred task and the refresh timer. The Qt list window answers
// it; a list without a screen (tests, benchmarks) keeps the defaults, which show nothing and
// remember the place they are given.
#include <optional>
#include <string>

#include "platform/runtime/value.h"
#include "startup/window_position.h"

class QWidget;

namespace windows {

class ListWindow {
  public:
    virtual ~ListWindow() = default;

    // The widget dialogs and messages open over; nullptr without a screen.
    virtual QWidget* ownerWidget() { return nullptr; }
    // Ends the window: the list has chosen, given up, or a further option asked to end.
    virtual void ENDWINDOW() = 0;
    // Disables the window while a hook runs (false), enables it after (true); always paired.
    virtual void enableWindow(bool /*on*/) {}
    virtual void focusGrid() {}
    // The first focus after the first show: the search edit when there is one, else the grid.
    virtual void focusWindow() {}
    // The search edit: its text ("" without a search row), and the focus with the caret at a
    // position (a character index into that text).
    virtual std::string searchText() { return std::string(); }
    virtual void setSearchText(const std::string& /*text*/) {}
    virtual void focusSearch(int /*caret*/) {}
    // Builds icon, accelerators and toolbar from what the core's setup chose; the window is
    // then 800 wide. Called once per setup, before any sizing.
    virtual void buildWindow() { place_.width = 800; }
    // The toolbar's height, and the right edge of its last item (ANCHO); 0 without one.
    virtual int toolbarHeight() { return 0; }
    virtual int toolbarWidth() { return 0; }
    // The window's outer rectangle as the layout memory measures it, and a move to one (which
    // may correct p to keep the window on the screen).
    virtual startup::WindowPosition currentPosition() { return place_; }
    virtual void moveWindow(startup::WindowPosition& p) { place_ = p; }
    // The owner's outer rectangle, for centring; nothing when the window has no owner.
    virtual std::optional<startup::WindowPosition> ownerPosition() { return std::nullopt; }
    // Places grid and search row where the core's controlPlaces() says; the grid then resizes
    // itself.
    virtual void placeControls() {}
    // Shows the popup aItems (LANZAMENU's description); the choice comes back as the command
    // nFirst + its index.
    virtual void LANZAMENU(const rt::Value& aItems, int nFirst) = 0;
    // Tells the person of an error, over ownerWidget().
    virtual void showError(const std::string& text);
    // Queues the deferred task for the window's message loop; false when the window has none,
    // and the core runs the task at once.
    virtual bool postTask() { return false; }
    // The refresh timer: a tick every ms milliseconds until stopped.
    virtual void startTimer(int /*ms*/) {}
    virtual void stopTimer() {}
    // What the window itself runs for a task name (the subclass's methods); unknown names do
    // nothing.
    virtual void runMethod(const std::string& /*method*/) {}

  private:
    startup::WindowPosition place_;  // the place of a window without a screen
};

}  // namespace windows
