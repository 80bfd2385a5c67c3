/*
 * Loads an INI file into blocks of ordered pairs, lets callers look up and change them in memory,
 * and writes them all back. LEEFICHERO fills blocks_ through CREABLOQUE and PONVALOR, and
 * GRABAFICHERO joins the TEXTO of each block. Changes stay in memory until GRABAFICHERO is called.
 * Blocks are held by unique_ptr, so a pointer to one survives the adding of others but not a new
 * LEEFICHERO.
 */
#include "common/ini_file.h"

#include <filesystem>
#include <system_error>

#include "common/text_file.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/value.h"

size_t CLINI_BLOQUE::POSCLAVE(std::string_view cKey) const {
    for (size_t i = 0; i < pairs_.size(); ++i)
        if (pairs_[i].first == cKey) return i + 1;
    return 0;
}

std::string CLINI_BLOQUE::DAMEVALOR(std::string_view cKey) const {
    size_t pos = POSCLAVE(cKey);
    return pos ? pairs_[pos - 1].second : std::string();
}

void CLINI_BLOQUE::PONVALOR(std::string_view cKey, std::string_view cValue) {
    size_t pos = POSCLAVE(cKey);
    // Trimming serves the test alone; a value that is stored keeps its outer spaces.
    if (rt::allTrim(cValue).empty()) {
        if (pos) pairs_.erase(pairs_.begin() + static_cast<ptrdiff_t>(pos - 1));
    } else if (pos) {
        pairs_[pos - 1].second = cValue;
    } else {
        pairs_.emplace_back(cKey, cValue);
    }
}

std::string CLINI_BLOQUE::TEXTO() const {
    std::string text = "[" + NOMBRE + "]\r\n";
    for (const auto& [key, value] : pairs_)
        text += key + "=" + value + "\r\n";
    return text;
}

CLINI::CLINI(std::string cFile) : file_(std::move(cFile)) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(os::resolve(file_), ec)) LEEFICHERO();
}

bool CLINI::LEEFICHERO() {
    // Cleared before the file is opened, so a failed read returns false and leaves no blocks.
    blocks_.clear();
    leadingPairs_ = false;
    MDTEXTFILE in(file_, MDTEXTFILE::ReadOnly{});
    if (!in.isOpen()) return false;
    CLINI_BLOQUE* current = nullptr;
    while (!in.EOF_()) {
        std::string line = rt::allTrim(in.READLN());
        if (line.empty()) continue;
        if (line[0] == '[') {
            // Cuts the first and last characters: [RED] has 5, so 3 are taken from position 1. A
            // lone bracket gives an empty name.
            current = &CREABLOQUE(line.size() >= 2 ? line.substr(1, line.size() - 2) : "");
            continue;
        }
        size_t equals = line.find('=');
        // A line without an equals sign is skipped, and so is missing from what GRABAFICHERO
        // writes.
        if (equals == std::string::npos) continue;
        if (!current) {
            current = &CREABLOQUE("");
            leadingPairs_ = true;
        }
        // Splits at the first equals sign, so a value may contain more of them. A repeated key in
        // the block takes the later value but keeps its first position.
        current->PONVALOR(line.substr(0, equals), line.substr(equals + 1));
    }
    return true;
}

bool CLINI::GRABAFICHERO() const {
    std::string text;
    for (size_t i = 0; i < blocks_.size(); ++i) {
        std::string block = blocks_[i]->TEXTO();
        // The unnamed block's text begins with two brackets and CR LF; find gives 2, so the first
        // 4 characters are dropped.
        if (i == 0 && leadingPairs_) block = block.substr(block.find("\r\n") + 2);
        text += block;
    }
    // Replaced whole: a full disk or a kill leaves the file as it was, never cut short.
    return os::replaceFileContents(os::resolve(file_), text);
}

CLINI_BLOQUE* CLINI::DAMEBLOQUE(std::string_view cName) {
    for (auto& block : blocks_)
        if (rt::equals(block->NOMBRE, std::string(cName))) return block.get();
    return nullptr;
}

CLINI_BLOQUE& CLINI::CREABLOQUE(std::string cName) {
    blocks_.push_back(std::make_unique<CLINI_BLOQUE>());
    blocks_.back()->PONNOMBRE(std::move(cName));
    return *blocks_.back();
}

std::string CLINI::LEECLAVE(std::string_view cBlock, std::string_view cKey) {
    CLINI_BLOQUE* block = DAMEBLOQUE(cBlock);
    return block ? block->DAMEVALOR(cKey) : std::string();
}
