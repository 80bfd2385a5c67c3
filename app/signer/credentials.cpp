// OpenSSL's engine interface is the one way Debian's PKCS#11 module reaches OpenSSL 3.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "app/signer/credentials.h"

#include <cert.h>
#include <cms.h>
#include <nss.h>
#include <openssl/cms.h>
#include <openssl/engine.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <pk11pub.h>
#include <sechash.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/os/files.h"

namespace signer {

namespace {

// Takes the oldest error in OpenSSL's queue, usually the nearest to the cause, and discards the
// rest so that they do not show up in a later message. The result is empty when nothing was
// queued.
std::string opensslError() {
    const unsigned long code = ERR_get_error();
    char text[256] = {};
    if (code) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return text;
}

// Owns what PKCS12_parse or the card engine hands over. The free functions accept null, so a
// half-filled pair can be destroyed too. Copying one would free the same objects twice; it is
// shared through shared_ptr instead.
struct KeyPair {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509) * chain = nullptr;
    ~KeyPair() {
        EVP_PKEY_free(key);
        X509_free(cert);
        sk_X509_pop_free(chain, X509_free);
    }
};

std::string day(const ASN1_TIME* when) {
    std::tm t{};
    if (!ASN1_TIME_to_tm(when, &t)) return "?";
    char text[40];
    // tm counts months from 0 and years from 1900, so tm_mon 0 prints as 01 and tm_year 130 as
    // 2030.
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    return text;
}

// An expired or not yet valid certificate does not forbid signing, but the person has to agree.
// The texts are CP1252 bytes, like the other messages here.
void checkDates(const X509* cert, const Confirm& confirm) {
    std::string problem;
    if (X509_cmp_current_time(X509_get0_notAfter(cert)) < 0)
        problem = "el certificado caduc\xF3 el " + day(X509_get0_notAfter(cert));
    else if (X509_cmp_current_time(X509_get0_notBefore(cert)) > 0)
        problem = "el certificado no es v\xE1lido hasta el " + day(X509_get0_notBefore(cert));
    if (problem.empty()) return;
    const std::string question = "Atenci\xF3n: " + problem +
                                 ". Los lectores de PDF no aceptar\xE1n la firma.\r\n"
                                 "\xBF"
                                 "Firmar de todos modos?";
    // A missing confirm callback counts as a refusal.
    if (!confirm || !confirm(question)) throw std::runtime_error("firma cancelada: " + problem);
}

// The returned function shares ownership of the pair, so key and certificate live as long as any
// copy of the signer.
CmsSigner opensslSigner(std::shared_ptr<KeyPair> pair) {
    return [pair](const std::string& data) {
        BIO* in = BIO_new_mem_buf(data.data(), static_cast<int>(data.size()));
        // CMS_DETACHED leaves the data out of the signature, and CMS_BINARY keeps OpenSSL from
        // converting line endings, which would change the bytes being signed. The data is read
        // during this call, so the BIO can be freed straight after it.
        CMS_ContentInfo* cms =
            CMS_sign(pair->cert, pair->key, pair->chain, in, CMS_DETACHED | CMS_BINARY);
        BIO_free(in);
        if (!cms) throw std::runtime_error("no se pudo firmar: " + opensslError());
        // Starting from null makes OpenSSL allocate the buffer itself, which is why it is copied
        // into a string and released with OPENSSL_free.
        unsigned char* der = nullptr;
        const int n = i2d_CMS_ContentInfo(cms, &der);
        CMS_ContentInfo_free(cms);
        if (n <= 0) throw std::runtime_error("no se pudo firmar: " + opensslError());
        std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(n));
        OPENSSL_free(der);
        return out;
    };
}

std::string readFile(const std::filesystem::path& file) {
    std::optional<std::string> bytes = os::readRegularFile(file);
    if (!bytes) throw std::runtime_error("no se puede leer " + file.string());
    return std::move(*bytes);
}

// PKCS#12 files in the older form (RC2-40 certificates, 3DES keys), which many certificates
// exported from Windows still are, open only through OpenSSL's legacy provider. Loading a
// provider by name turns off the default one's loading on demand, so both are loaded.
void loadLegacyCiphers() {
    // The static runs the loading once per process. The error queue is cleared afterwards so that
    // a missing legacy provider does not appear as the reason for a later failure.
    static const bool loaded = OSSL_PROVIDER_load(nullptr, "default") != nullptr &&
                               OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
    (void)loaded;
    ERR_clear_error();
}

}  // namespace

CmsSigner pkcs12Signer(const std::filesystem::path& file, const AskSecret& ask,
                       const Confirm& confirm) {
    const std::string bytes = readFile(file);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // d2i_PKCS12 moves p forward, so it gets a separate pointer. A file that is not PKCS#12 is
    // refused here, before any password is asked for.
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size()));
    if (!p12) throw std::runtime_error(file.string() + " no es un fichero PFX");
    loadLegacyCiphers();
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> guard(p12, PKCS12_free);
    std::optional<std::string> password = std::string();
    bool asked = false;
    for (;;) {
        // A new pair for each try, so nothing from a failed parse is carried into the next.
        auto pair = std::make_shared<KeyPair>();
        if (PKCS12_parse(p12, password->c_str(), &pair->key, &pair->cert, &pair->chain)) {
            // The right password may still open a file that holds only certificates or only a key,
            // and neither can sign.
            if (!pair->key || !pair->cert)
                throw std::runtime_error(file.string() + " no tiene clave y certificado");
            checkDates(pair->cert, confirm);
            return opensslSigner(pair);
        }
        ERR_clear_error();
        // The first try is the empty password, which the user never typed.
        const bool typed = asked;
        asked = true;
        password = ask(std::string(typed ? "Contrase\xF1"
                                           "a incorrecta. "
                                         : "") +
                       "Contrase\xF1"
                       "a del certificado " +
                       file.filename().string() + ":");
        // Cancelling the first prompt reports a cancelled signature. Cancelling a later one, after
        // a typed password failed, reports the wrong password.
        if (!password)
            throw std::runtime_error(typed ? "contrase\xF1"
                                             "a incorrecta"
                                           : "firma cancelada");
    }
}

// Reads "key = value" lines and skips those without "=". A line " slot = 2 " gives key "slot" and
// value "2"; when a key is repeated, the last line wins.
Pkcs11Config readPkcs11Config(const std::string& text) {
    Pkcs11Config config;
    size_t start = 0;
    // The last line needs no newline: end becomes the text's size, start goes one past it and the
    // loop stops.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Splits at the first "=", so a value may contain more of them.
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        auto trim = [](std::string s) {
            const size_t a = s.find_first_not_of(" \t");
            const size_t b = s.find_last_not_of(" \t");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        if (key == "library") config.library = value;
        // An empty value leaves the slot unset, which pkcs11Signer takes as no restriction.
        if (key == "slot" && !value.empty()) config.slot = std::atoi(value.c_str());
    }
    return config;
}

bool systemModule(const std::filesystem::path& library) {
    std::error_code ec;
    // Links and ".." are resolved before the folder is compared, so a link inside /usr/lib that
    // points elsewhere is refused. A path that does not exist fails here too.
    const std::filesystem::path real = std::filesystem::canonical(library, ec);
    if (ec || !std::filesystem::is_regular_file(real, ec)) return false;
    const std::string text = real.string();
    // The closing slash matters: without it "/usr/libother/x.so" would match "/usr/lib".
    for (const char* folder : {"/usr/lib/", "/usr/lib64/", "/lib/", "/lib64/"})
        if (text.rfind(folder, 0) == 0) return true;
    return false;
}

// Order matters: the library is checked before the engine gets its path, MODULE_PATH is set before
// ENGINE_init opens the module, and the PIN is handed over before the private key is loaded.
CmsSigner pkcs11Signer(const Pkcs11Config& config, const AskSecret& ask, const Confirm& confirm) {
    if (config.library.empty())
        throw std::runtime_error("pkcs11.cfg no nombra la biblioteca de la tarjeta");
    if (!systemModule(config.library))
        throw std::runtime_error("la biblioteca " + config.library +
                                 " no est\xE1 en las carpetas de bibliotecas del sistema");
    ENGINE_load_dynamic();
    ENGINE* engine = ENGINE_by_id("pkcs11");
    if (!engine)
        throw std::runtime_error(
            "falta el m\xF3"
            "dulo PKCS#11 de OpenSSL");
    std::unique_ptr<ENGINE, decltype(&ENGINE_free)> guard(engine, ENGINE_free);
    if (!ENGINE_ctrl_cmd_string(engine, "MODULE_PATH", config.library.c_str(), 0) ||
        !ENGINE_init(engine))
        throw std::runtime_error("no se pudo abrir la tarjeta: " + opensslError());
    // ENGINE_init gives a functional reference besides the structural one held by guard. Being
    // declared later, open is destroyed first, so the engine is finished before it is freed.
    std::unique_ptr<ENGINE, decltype(&ENGINE_finish)> open(engine, ENGINE_finish);
    const std::optional<std::string> pin = ask("PIN de la tarjeta:");
    if (!pin) throw std::runtime_error("firma cancelada");
    ENGINE_ctrl_cmd_string(engine, "PIN", pin->c_str(), 0);
    // Slot 2 gives "pkcs11:type=private;slot-id=2"; without a slot the address ends after the
    // type.
    const std::string slot =
        config.slot ? ";slot-id=" + std::to_string(*config.slot) : std::string();
    auto pair = std::make_shared<KeyPair>();
    pair->key =
        ENGINE_load_private_key(engine, ("pkcs11:type=private" + slot).c_str(), nullptr, nullptr);
    // The engine's LOAD_CERT_CTRL command takes a pointer to a struct of this layout, reads id and
    // fills in cert, so the order of the fields must stay.
    struct {
        const char* id;
        X509* cert;
    } request{nullptr, nullptr};
    request.id = "pkcs11:type=cert";
    ENGINE_ctrl_cmd(engine, "LOAD_CERT_CTRL", 0, &request, nullptr, 1);
    pair->cert = request.cert;
    if (!pair->key || !pair->cert)
        throw std::runtime_error("la tarjeta no tiene clave y certificado: " + opensslError());
    checkDates(pair->cert, confirm);
    return opensslSigner(pair);
}

namespace {

// The NSS database, open while a signer made from it lives.
struct NssSession {
    NSSInitContext* context = nullptr;
    CERTCertificate* cert = nullptr;
    AskSecret ask;
    ~NssSession() {
        // The certificate goes before the context, because NSS cannot shut down cleanly while
        // references to its objects remain.
        if (cert) CERT_DestroyCertificate(cert);
        if (context) NSS_ShutdownContext(context);
    }
};

// NSS calls this when it needs the database password; arg is the session passed along with the
// lookup or the encoder. NSS sets retry after a refused password, and null then gives up, so a
// wrong password is not asked for again in a loop.
char* nssPassword(PK11SlotInfo*, PRBool retry, void* arg) {
    auto* session = static_cast<NssSession*>(arg);
    if (retry || !session) return nullptr;
    const std::optional<std::string> answer = session->ask(
        "Contrase\xF1"
        "a del almac\xE9n de certificados:");
    // NSS frees the returned text itself, so it must come from NSS's own allocator.
    return answer ? PORT_Strdup(answer->c_str()) : nullptr;
}

}  // namespace

CmsSigner nssSigner(const std::filesystem::path& folder, const std::string& nickname,
                    const AskSecret& ask, const Confirm& confirm) {
    auto session = std::make_shared<NssSession>();
    session->ask = ask;
    // The "sql:" prefix selects NSS's SQLite database format.
    const std::string dir = "sql:" + folder.string();
    session->context = NSS_InitContext(dir.c_str(), "", "", "", nullptr, NSS_INIT_READONLY);
    if (!session->context)
        throw std::runtime_error("no se pudo abrir el almac\xE9n de certificados " +
                                 folder.string());
    PK11_SetPasswordFunc(nssPassword);
    // The session goes in as the callback's argument and reaches nssPassword as arg.
    session->cert = PK11_FindCertFromNickname(nickname.c_str(), session.get());
    if (!session->cert)
        throw std::runtime_error("no hay ning\xFAn certificado con el alias " + nickname);
    {
        const unsigned char* der = session->cert->derCert.data;
        // checkDates works on OpenSSL certificates, so the DER bytes are parsed into a temporary
        // X509 just for the dates.
        std::unique_ptr<X509, decltype(&X509_free)> cert(
            d2i_X509(nullptr, &der, static_cast<long>(session->cert->derCert.len)), X509_free);
        if (cert) checkDates(cert.get(), confirm);
    }
    // Capturing the session keeps the database and the certificate open until the last copy of the
    // signer is gone.
    return [session](const std::string& data) {
        unsigned char digest[32];
        // The message will not contain the data, so its SHA-256 is computed here and given to the
        // signed data below; 32 bytes is the size of that digest.
        HASH_HashBuf(HASH_AlgSHA256, digest, reinterpret_cast<const unsigned char*>(data.data()),
                     static_cast<unsigned int>(data.size()));
        SECItem digestItem{siBuffer, digest, sizeof digest};
        NSSCMSMessage* message = NSS_CMSMessage_Create(nullptr);
        std::unique_ptr<NSSCMSMessage, decltype(&NSS_CMSMessage_Destroy)> guard(
            message, NSS_CMSMessage_Destroy);
        NSSCMSSignedData* signedData = NSS_CMSSignedData_Create(message);
        NSSCMSContentInfo* info = NSS_CMSMessage_GetContentInfo(message);
        NSS_CMSContentInfo_SetContent_SignedData(message, info, signedData);
        // Null data with PR_TRUE marks the content as detached, matching what opensslSigner
        // produces.
        NSS_CMSContentInfo_SetContent_Data(message, NSS_CMSSignedData_GetContentInfo(signedData),
                                           nullptr, PR_TRUE);
        // The signer is completed with its certificate chain and signing time before encoding,
        // since the signature covers the signing time.
        NSSCMSSignerInfo* signer = NSS_CMSSignerInfo_Create(message, session->cert, SEC_OID_SHA256);
        if (!signer ||
            NSS_CMSSignerInfo_IncludeCerts(signer, NSSCMSCM_CertChain, certUsageEmailSigner) !=
                SECSuccess ||
            NSS_CMSSignerInfo_AddSigningTime(signer, PR_Now()) != SECSuccess ||
            NSS_CMSSignedData_AddSignerInfo(signedData, signer) != SECSuccess ||
            NSS_CMSSignedData_SetDigestValue(signedData, SEC_OID_SHA256, &digestItem) != SECSuccess)
            throw std::runtime_error("no se pudo preparar la firma");
        PLArenaPool* arena = PORT_NewArena(4096);
        SECItem out{siBuffer, nullptr, 0};
        NSSCMSEncoderContext* encoder =
            NSS_CMSEncoder_Start(message, nullptr, nullptr, &out, arena, nssPassword, session.get(),
                                 nullptr, nullptr, nullptr, nullptr);
        const bool ok = encoder && NSS_CMSEncoder_Finish(encoder) == SECSuccess;
        // out.data lies in the arena, so the bytes are copied before the arena is freed.
        std::string der = ok ? std::string(reinterpret_cast<char*>(out.data), out.len) : "";
        PORT_FreeArena(arena, PR_FALSE);
        if (!ok) throw std::runtime_error("no se pudo firmar con el almac\xE9n de certificados");
        return der;
    };
}

}  // namespace signer
