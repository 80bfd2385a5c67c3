#pragma once
// Users' passwords as the general parameters keep them: a salted PBKDF2-SHA256 digest, never
// the password itself, so reading the stored users (whose cipher key ships with the program)
// reveals no password.
#include <string>
#include <string_view>

namespace common {

// The prefix that marks a digest; a stored value without it is a password saved before
// digests were kept.
inline constexpr std::string_view kPasswordDigestPrefix = "PBKDF2$";

// The stored form of a password: prefix, iterations, salt and digest (base64), separated by
// "$"; it holds neither the middle dot nor "|", which the users text uses as separators. An
// empty password stays empty (no password).
std::string hashPassword(std::string_view password);
// Whether the typed password matches the stored value: a digest is recomputed with its salt
// and its iterations (a count that is not a whole number from 1 to 1,000,000 matches nothing);
// an unmarked value is compared as text, both sides trimmed.
bool verifyPassword(std::string_view stored, std::string_view typed);
bool isPasswordDigest(std::string_view stored);

}  // namespace common
