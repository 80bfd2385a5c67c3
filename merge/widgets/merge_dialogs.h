#pragma once
// The program's dialog service with this layer's window for the value of an interactive merge
// key, over the suite's own windows of the layers below. A program that merges installs it (or
// one derived from it) at start-up.
#include "dialogs/install.h"

namespace merge {

class MergeDialogs : public dialogs::SuiteDialogs {
  public:
    std::optional<gui::KeyValueAnswer> keyValue(QWidget* owner, std::string_view prompt,
                                                std::string_view type, int decimals) override;
};

// The one service of a program that merges, to hand to start-up in place of dialogs::install().
gui::DialogService* installDialogs();

}  // namespace merge
