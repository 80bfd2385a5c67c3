#pragma once
// The translation texts of the source tree, for tools run without an installation: what they
// print reads as the program's own words, never as translation keys.
#include <filesystem>
#include <memory>

#include "common/services.h"
#include "platform/os/paths.h"
#include "startup/clll.h"

// The process's translator while it lives (the one before it comes back after); none when the
// source's resources are not there.
class ShippedTexts {
  public:
    ShippedTexts() {
        if (!std::filesystem::is_directory(SUITE_RESOURCES)) return;
        texts_ = std::make_unique<startup::CLLL>(os::toWindows(SUITE_RESOURCES) + "\\");
        common::installTranslator(texts_.get());
    }
    ~ShippedTexts() {
        if (texts_) common::installTranslator(previous_);
    }
    ShippedTexts(const ShippedTexts&) = delete;
    ShippedTexts& operator=(const ShippedTexts&) = delete;

  private:
    common::Translator* previous_ = &common::translator();
    std::unique_ptr<startup::CLLL> texts_;
};
