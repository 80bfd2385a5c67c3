/*
 * Turns a password into a self-describing text and checks a typed one against it. Hashing draws a
 * fresh salt, derives the digest and writes count, salt and digest behind the prefix; verifying
 * splits that text, derives again with the stored count and salt, and compares the bytes. Both go
 * through derive, so a change there invalidates the digests already stored.
 */
#include "common/password_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <optional>
#include <vector>

#include "platform/runtime/strings.h"
#include "platform/runtime/whole_number.h"

namespace common {

namespace {

// Used for new digests, which carry it in their text, so raising it leaves older ones verifiable.
// It must stay within kMaxIterations or fresh digests would be refused.
constexpr int kIterations = 60000;
// The most iterations a stored digest may ask for: room for stronger digests to come, while a
// value planted in the stored users cannot make a login compute for minutes or hours.
constexpr int kMaxIterations = 1000000;
constexpr int kSaltBytes = 16;
// verifyPassword demands exactly this length, so changing it makes the digests already stored
// fail.
constexpr int kDigestBytes = 32;

QByteArray derive(std::string_view password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256,
        QByteArray(password.data(), static_cast<qsizetype>(password.size())), salt, iterations,
        kDigestBytes);
}

// Empty pieces are kept: "1$$x" gives three parts, the middle one empty, so the caller's count of
// parts is exact.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + 1)
        parts.emplace_back(text.substr(from, at - from));
    parts.emplace_back(text.substr(from));
    return parts;
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

bool isPasswordDigest(std::string_view stored) {
    return rt::allTrim(stored).starts_with(kPasswordDigestPrefix);
}

std::string hashPassword(std::string_view password) {
    if (password.empty()) return std::string();
    QByteArray salt(kSaltBytes, '\0');
    // Filled as 32-bit words: 16 bytes make 4 of them, so kSaltBytes has to stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / static_cast<int>(sizeof(quint32)));
    const QByteArray digest = derive(password, salt, kIterations);
    return std::string(kPasswordDigestPrefix) + std::to_string(kIterations) + "$" +
           salt.toBase64().toStdString() + "$" + digest.toBase64().toStdString();
}

bool verifyPassword(std::string_view stored, std::string_view typed) {
    const std::string value = rt::allTrim(stored);
    if (!isPasswordDigest(value)) return value == rt::allTrim(typed);
    const std::vector<std::string> parts = split(value.substr(kPasswordDigestPrefix.size()), '$');
    if (parts.size() != 3) return false;
    const std::optional<int64_t> iterations = rt::wholeNumberIn(parts[0], 1, kMaxIterations);
    if (!iterations) return false;
    const QByteArray salt = QByteArray::fromBase64(QByteArray::fromStdString(parts[1]));
    const QByteArray digest = QByteArray::fromBase64(QByteArray::fromStdString(parts[2]));
    // Base64 decoding skips characters it does not know, so damaged text shows up here as an empty
    // salt or a wrong length.
    if (salt.isEmpty() || digest.size() != kDigestBytes) return false;
    return sameBytes(derive(typed, salt, static_cast<int>(*iterations)), digest);
}

}  // namespace common
