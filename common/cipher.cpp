/*
 * Turns each byte into three decimal digits by adding its 1-based position and a cycling key byte,
 * and back by subtracting the same two. ENCRIPTA and DESENCRIPTA use only the key passed to them;
 * the process-wide key is separate state that callers fetch with ROTULODLL. The remaining
 * functions build fixed texts from positions in the ROTULOARR table and do not involve the key.
 */
#include "common/cipher.h"

#include "common/services.h"

namespace {

// The key every installation shares by default; data written under another key can only be
// read with that key.
constexpr std::string_view kDefaultCipherKey = "Q7v";

// A function-local static is built on first use, so the key is ready even for a caller that runs
// during static initialisation.
std::string& cipherKey() {
    static std::string key(kDefaultCipherKey);
    return key;
}

const common::ResetRegistration resetKey([] { cipherKey() = std::string(kDefaultCipherKey); });

// Plain char may be signed: without the cast, byte 0xF1 could count as -15 instead of 241.
int code(char c) {
    return static_cast<unsigned char>(c);
}

// An empty key adds 0, which also avoids a modulo by zero. With a three-character key, position 3
// wraps to the first character.
int keyCode(std::string_view key, size_t position) {
    return key.empty() ? 0 : code(key[position % key.size()]);
}

}  // namespace

std::string ENCRIPTA(std::string_view cText, std::string_view cKey) {
    std::string cipher;
    cipher.reserve(cText.size() * 3);
    for (size_t j = 0; j < cText.size(); ++j) {
        // With "A" under key "7", 65 + 1 + 55 = 121 is written as "121"; deciphering takes 1 and
        // 55 off again to reach 65.
        int value = code(cText[j]) + static_cast<int>(j + 1) + keyCode(cKey, j);
        // A fourth digit would shift every following group: refuse rather than write text
        // that deciphers to something else.
        if (value > 999) return "";
        cipher += static_cast<char>('0' + value / 100);
        cipher += static_cast<char>('0' + value / 10 % 10);
        cipher += static_cast<char>('0' + value % 10);
    }
    return cipher;
}

std::string DESENCRIPTA(std::string_view cCipher, std::string_view cKey) {
    std::string text;
    const size_t groups = cCipher.size() / 3;
    text.reserve(groups);
    for (size_t g = 0; g < groups; ++g) {
        std::string_view group = cCipher.substr(g * 3, 3);
        int value = 0;
        bool digits = true;
        for (char c : group) {
            if (c < '0' || c > '9') digits = false;
            value = value * 10 + (c - '0');
        }
        int character = value - static_cast<int>(g + 1) - keyCode(cKey, g);
        // A damaged group still yields one character, and each group depends only on its own
        // index, so the groups after it decipher normally.
        text += digits && character >= 0 && character <= 255 ? static_cast<char>(character) : '?';
    }
    return text;
}

std::string ROTULODLL() {
    return cipherKey();
}

// Nothing already enciphered is converted: text written under the earlier key still needs that
// key.
void setCipherKey(std::string key) {
    cipherKey() = std::move(key);
}

namespace {

struct Pick {
    int row;
    int column;
};

// N comes from the pick list itself. Each pick must lie inside the table, as the indexing does no
// bounds check.
template <size_t N>
std::string picked(const Pick (&picks)[N]) {
    const std::vector<std::string>& table = ROTULOARR();
    std::string text;
    text.reserve(N);
    for (const Pick& p : picks)
        text += table[static_cast<size_t>(p.row - 1)][static_cast<size_t>(p.column - 1)];
    return text;
}

}  // namespace

// Picks refer to rows and columns by number, so inserting or reordering characters here changes
// the texts built from them.
const std::vector<std::string>& ROTULOARR() {
    static const std::vector<std::string> table{"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                                                "abcdefghijklmnopqrstuvwxyz", " .,:+-_0123456789"};
    return table;
}

std::string ROTULOTIT() {
    static constexpr Pick picks[] = {{1, 14}, {2, 21}, {2, 5}, {2, 22}, {2, 1}, {3, 1},
                                     {2, 3},  {2, 12}, {2, 1}, {2, 22}, {2, 5}};
    return picked(picks);
}

std::string ROTULOFD() {
    static constexpr Pick picks[] = {{1, 6}, {2, 9}, {2, 18}, {2, 13}, {2, 1}, {1, 4},
                                     {2, 9}, {2, 7}, {2, 9},  {2, 20}, {2, 1}, {2, 12},
                                     {3, 2}, {2, 5}, {2, 24}, {2, 5}};
    return picked(picks);
}

std::string ROTULOCR() {
    static constexpr Pick picks[] = {
        {1, 16}, {2, 21}, {2, 12}, {2, 19}, {2, 5},  {3, 1}, {1, 6}, {3, 10}, {3, 1}, {2, 15},
        {3, 1},  {2, 12}, {2, 1},  {3, 1},  {2, 20}, {2, 5}, {2, 3}, {2, 12}, {2, 1}, {3, 1},
        {3, 5},  {3, 1},  {2, 16}, {2, 1},  {2, 18}, {2, 1}, {3, 1}, {2, 22}, {2, 5}, {2, 18},
        {3, 1},  {2, 6},  {2, 5},  {2, 3},  {2, 8},  {2, 1}, {2, 19}};
    return picked(picks);
}
