// Stored password digests checked against digests Python's hashlib computes: the iterations a
// stored value asks for are honoured up to a ceiling, so a value planted in the stored users
// cannot make a login compute for hours, and a count that is not a plain number matches nothing.
#include "common/password_hash.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_output.h"

namespace common {
namespace {

// The base64 PBKDF2-SHA256 digest (32 bytes) of `password` under `salt`, by another program.
std::string outsideDigest(const std::string& password, const std::string& salt,
                          const std::string& iterations) {
    std::string out = testsupport::commandOutput(
        "python3 -c \"import hashlib, base64; print(base64.b64encode(hashlib.pbkdf2_hmac("
        "'sha256', b'" +
        password + "', b'" + salt + "', " + iterations + ")).decode())\"");
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

TEST(PasswordDigest, TheIterationsStoredAreHonouredUpToACeiling) {
    const std::string salt = "sal-de-prueba-16", salt64 = "c2FsLWRlLXBydWViYS0xNg==";
    struct Case {
        std::string stored;    // the iterations as stored
        std::string computed;  // the iterations the digest was made with
        bool matches;
    } cases[] = {
        {"60000", "60000", true},      // what every stored digest uses
        {"1", "1", true},              // a weaker digest still checks
        {"1000000", "1000000", true},  // the ceiling
        {"060000", "60000", true},     // leading zeros are the same number
        {"1000001", "1000001", false},
        {"2147483648", "1", false},  // would wrap to a negative int
        {"99999999999999999999", "1", false},
        {"60000x", "60000", false},
        {"+60000", "60000", false},
        {" 60000", "60000", false},
        {"0", "1", false},
        {"-1", "1", false},
        {"", "1", false},
    };
    for (const Case& c : cases) {
        const std::string digest = outsideDigest("Secreta1", salt, c.computed);
        ASSERT_EQ(digest.size(), 44u) << c.computed << ": python3 gave " << digest;
        const std::string stored = "PBKDF2$" + c.stored + "$" + salt64 + "$" + digest;
        EXPECT_EQ(verifyPassword(stored, "Secreta1"), c.matches) << stored;
        EXPECT_FALSE(verifyPassword(stored, "Secreta2")) << stored;
    }
}

TEST(PasswordDigest, ADigestMadeHereChecksWithAnotherProgram) {
    const std::string stored = hashPassword("Clave Nueva");
    const std::string prefix = "PBKDF2$60000$";
    ASSERT_EQ(stored.rfind(prefix, 0), 0u) << stored;
    const std::string salt64 =
        stored.substr(prefix.size(), stored.find('$', prefix.size()) - prefix.size());
    const std::string digest = testsupport::commandOutput(
        "python3 -c \"import hashlib, base64; print(base64.b64encode(hashlib.pbkdf2_hmac("
        "'sha256', b'Clave Nueva', base64.b64decode('" +
        salt64 + "'), 60000)).decode())\"");
    EXPECT_EQ(stored.substr(stored.rfind('$') + 1) + "\n", digest);
}

}  // namespace
}  // namespace common
