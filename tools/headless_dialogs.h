#pragma once
// The dialog service of the tools that run without a person: boxes go to the standard error in
// the terminal's UTF-8, questions are answered no, and choosers, input and program starts are
// refused.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/dialog_service.h"
#include "platform/runtime/codepage.h"

namespace tools {

class HeadlessDialogs : public gui::DialogService {
  public:
    using DialogService::messageBox;
    gui::Button messageBox(QWidget*, gui::BoxKind kind, std::string_view, std::string_view text,
                           gui::Buttons) override {
        std::cerr << rt::cp::ansiToUtf8(text) << "\n";
        return kind == gui::BoxKind::Question ? gui::Button::No : gui::Button::Ok;
    }
    std::string chooseFile(QWidget*, const gui::FileRequest&) override { return {}; }
    std::string chooseFolder(QWidget*, std::string_view, std::string_view) override { return {}; }
    std::optional<std::string> inputText(QWidget*, std::string_view, std::string_view,
                                         std::string_view) override {
        return std::nullopt;
    }
    bool startProgram(const std::filesystem::path&, const std::vector<std::string>&) override {
        return false;
    }
};

}  // namespace tools
