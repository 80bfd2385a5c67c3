#pragma once
// Page files of our tools and fixtures: page texts one after another, separated by form feeds.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace printing {

// The pages of a page file (a CR LF beside a form feed belongs to the separator); nothing when
// the file cannot be read.
std::vector<std::string> readPageFile(const std::filesystem::path& file);
// The page text with the relative picture paths of its setup orders made absolute in cFolder
// (Windows form, ending in "\"); other lines unchanged.
std::string anchorPictures(std::string_view cPage, std::string_view cFolder);

}  // namespace printing
