// The smart-card route of the signing core over a SoftHSM2 token (when installed): the key and
// certificate of a token sign a PDF that pdfsig finds valid; a module outside the system's
// library folders is refused before anything loads.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/x509.h>
#include <p11-kit-1/p11-kit/pkcs11.h>

#include <cstdlib>
#include <fstream>

#include "app/signer/credentials.h"
#include "app/signer/pdf_sign.h"
#include "tests/merge/merge_test_support.h"
#include "tests/merge/minimal_pdf.h"
#include "tests/support/command_output.h"

namespace merge::testing {
namespace {

// Used twice over: storeCertificate loads it directly to prepare the token, and the signer gets it
// as the library of its configuration.
constexpr const char* kModule = "/usr/lib/softhsm/libsofthsm2.so";

// Puts the certificate (DER) on the token with the key's id, as a card carries it.
bool storeCertificate(const std::string& der, const std::string& pin) {
    // From here on ok gathers the result: a step runs only if those before it succeeded, and the
    // release at the end is reached either way. SOFTHSM2_CONF must already be set, because the
    // module finds its tokens through it.
    void* module = dlopen(kModule, RTLD_NOW);
    if (!module) return false;
    // The only function looked up by name; the others are reached through the list it returns.
    auto getList =
        reinterpret_cast<CK_RV (*)(CK_FUNCTION_LIST_PTR_PTR)>(dlsym(module, "C_GetFunctionList"));
    CK_FUNCTION_LIST_PTR f = nullptr;
    bool ok = getList && getList(&f) == CKR_OK && f->C_Initialize(nullptr) == CKR_OK;
    CK_SLOT_ID slots[8];
    // Goes in as the room in slots and comes out as the number of slots found. More than eight
    // would make the call fail, and ok with it.
    CK_ULONG count = 8;
    CK_SESSION_HANDLE session = 0;
    ok = ok && f->C_GetSlotList(CK_TRUE, slots, &count) == CKR_OK;
    // The token initialised with its PIN (a free slot always follows).
    CK_SLOT_ID slot = 0;
    bool found = false;
    for (CK_ULONG k = 0; ok && k < count && !found; ++k) {
        CK_TOKEN_INFO info{};
        found =
            f->C_GetTokenInfo(slots[k], &info) == CKR_OK && (info.flags & CKF_USER_PIN_INITIALIZED);
        // Holds the last slot looked at, so it means something only when found is true.
        slot = slots[k];
    }
    // An object that is to stay on the token can only be created in a read/write session.
    ok = ok && found &&
         f->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session) ==
             CKR_OK &&
         f->C_Login(session, CKU_USER,
                    reinterpret_cast<CK_UTF8CHAR_PTR>(const_cast<char*>(pin.c_str())),
                    pin.size()) == CKR_OK;
    // PKCS#11 asks a certificate's subject (DER) beside its value.
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    unsigned char* subject = nullptr;
    // Given a null pointer, i2d_X509_NAME allocates the buffer itself, hence the OPENSSL_free
    // below. A certificate that cannot be parsed gives -1, which ok picks up.
    const int subjectSize = cert ? i2d_X509_NAME(X509_get_subject_name(cert), &subject) : -1;
    ok = ok && subjectSize > 0;
    if (ok) {
        CK_OBJECT_CLASS kind = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE type = CKC_X_509;
        CK_BBOOL yes = CK_TRUE;
        // Must match the "--id 01" of the key's import: the shared id is what pairs certificate
        // and key.
        unsigned char id[] = {1};
        char label[] = "firma";
        // CKA_TOKEN makes the object outlive the session. The label goes without its final zero,
        // as PKCS#11 strings carry their length.
        CK_ATTRIBUTE attributes[] = {
            {CKA_CLASS, &kind, sizeof kind},
            {CKA_CERTIFICATE_TYPE, &type, sizeof type},
            {CKA_TOKEN, &yes, sizeof yes},
            {CKA_ID, id, sizeof id},
            {CKA_LABEL, label, sizeof label - 1},
            {CKA_SUBJECT, subject, static_cast<CK_ULONG>(subjectSize)},
            {CKA_VALUE, const_cast<char*>(der.data()), der.size()},
        };
        CK_OBJECT_HANDLE object = 0;
        // The 7 is the number of attributes above and has to change with them.
        ok = f->C_CreateObject(session, attributes, 7, &object) == CKR_OK;
        f->C_Logout(session);
    }
    OPENSSL_free(subject);
    X509_free(cert);
    // Finalising also closes the session still open, and must come before dlclose, while the
    // module's code is still loaded.
    if (f) f->C_Finalize(nullptr);
    dlclose(module);
    return ok;
}

class SignerCardTest : public MergeTest {
  protected:
    // The parentheses make the redirection cover the whole command, so a chain joined with &&
    // stays silent and gives 0 only if every step succeeded.
    int sh(const std::string& command) {
        return std::system(
            ("cd '" + scratch.path().string() + "' && (" + command + ") >/dev/null 2>&1").c_str());
    }
};

TEST_F(SignerCardTest, ATokenSigns) {
    if (!fs::exists(kModule) || sh("command -v softhsm2-util") != 0)
        GTEST_SKIP() << "SoftHSM2 is not installed";
    // The tokens live in the scratch folder, so the test does not touch those of the machine.
    scratch.write("softhsm2.conf", "directories.tokendir = " + native("tokens").string() +
                                       "\nobjectstore.backend = file\n");
    fs::create_directories(native("tokens"));
    // Set in this process, so that both the softhsm2-util commands below and the module loaded
    // here see it.
    setenv("SOFTHSM2_CONF", native("softhsm2.conf").c_str(), 1);
    // Creates a key with its self-signed certificate, converts them to the forms needed (DER for
    // storeCertificate, PKCS#8 for the import) and puts the key alone on a new token with PIN
    // 1234.
    ASSERT_EQ(sh("openssl req -x509 -newkey rsa:2048 -nodes -keyout k.pem -out c.pem -days 30 "
                 "-subj '/CN=Tarjeta de Ana' -outform PEM && "
                 "openssl x509 -in c.pem -outform DER -out c.der && "
                 "openssl pkcs8 -topk8 -nocrypt -in k.pem -out k8.pem && "
                 "softhsm2-util --init-token --free --label suite --pin 1234 --so-pin 5678 && "
                 "softhsm2-util --import k8.pem --token suite --label firma --id 01 --pin 1234"),
              0);
    ASSERT_TRUE(storeCertificate(read(native("c.der")), "1234"));
    scratch.write("in.pdf", minimalPdf(1));

    // No slot line, so config.slot stays empty and the signer has to find the token itself:
    // SoftHSM2 chooses the slot's number when the token is initialised.
    signer::Pkcs11Config config =
        signer::readPkcs11Config("name = PKCS11\r\nlibrary = " + std::string(kModule) + "\r\n");
    EXPECT_FALSE(config.slot);
    std::vector<std::string> asked;
    // Answers the PIN and notes each request; asked is captured by reference and must outlive
    // sign. One signature has to ask exactly once.
    const signer::CmsSigner sign = signer::pkcs11Signer(config, [&](const std::string& prompt) {
        asked.push_back(prompt);
        return std::optional<std::string>("1234");
    });
    signer::SignatureInfo info;
    info.reason = "Conforme";
    signer::signPdf(native("in.pdf").string(), native("out.pdf").string(), info, sign);
    unsetenv("SOFTHSM2_CONF");
    EXPECT_EQ(asked.size(), 1u);
    // pdfsig judges the file independently of the signing code. Its error output is kept as well,
    // so a failure shows the reason.
    const std::string report =
        testsupport::commandOutput("pdfsig '" + native("out.pdf").string() + "' 2>&1");
    EXPECT_NE(report.find("Signature is Valid"), std::string::npos) << report;
    EXPECT_NE(report.find("Tarjeta de Ana"), std::string::npos) << report;
}

TEST_F(SignerCardTest, TheConfigurationAndWhereModulesMayComeFrom) {
    // The blank after the library's path is dropped, and "slot=1" is read without spaces around
    // the sign.
    const signer::Pkcs11Config c =
        signer::readPkcs11Config("name = PKCS11\r\nlibrary = /usr/lib/x.so \r\nslot=1");
    EXPECT_EQ(c.library, "/usr/lib/x.so");
    EXPECT_EQ(c.slot, 1);
    scratch.write("lib/evil.so", "");
    EXPECT_FALSE(signer::systemModule(native("lib/evil.so")));
    // Being under a system folder is not enough: the file has to exist.
    EXPECT_FALSE(signer::systemModule("/usr/lib/no-such-module.so"));
    // A link from the system's folders to elsewhere counts where it leads.
    fs::create_symlink(native("lib/evil.so"), native("lib/link.so"));
    EXPECT_FALSE(signer::systemModule(native("lib/link.so")));
    // The accepting case needs a real module, so it is checked only where SoftHSM2 is installed.
    if (fs::exists(kModule)) {
        EXPECT_TRUE(signer::systemModule(kModule));
    }
}

}  // namespace
}  // namespace merge::testing
