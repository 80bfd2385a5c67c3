#pragma once
// A fresh folder per test for translation files, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "tests/support/byte_files.h"

namespace startup {

class TrdFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("trd_") + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Lines joined with CR LF, as the suite writes them; returns the file's path.
    std::string write(const std::string& name, std::initializer_list<std::string> lines) {
        std::ofstream out(folder_ / name, std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\r\n";
        return path(name);
    }
    std::string read(const std::string& name) const {
        return testsupport::readBytes(folder_ / name);
    }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    // The suite hands its services folders in Windows form, ending in a backslash.
    std::string folder() const { return folder_.string() + "\\"; }

    std::filesystem::path folder_;
};

}  // namespace startup
