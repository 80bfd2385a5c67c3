#pragma once
// The program's dialog service with this layer's window for the value of an interactive merge
// key. A program that merges installs it (or one derived from it) at start-up.
#include "controls/advierte.h"

namespace merge {

class MergeDialogs : public controls::ControlsDialogs {
  public:
    std::optional<gui::KeyValueAnswer> keyValue(QWidget* owner, std::string_view prompt,
                                                std::string_view type, int decimals) override;
};

}  // namespace merge
