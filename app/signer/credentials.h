#pragma once
// Where a signature's key lives: a PKCS#12 file, the user's NSS database (the certificate store
// that Linux browsers share) or a PKCS#11 token. Each gives the detached CMS signer of the PDF.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/signer/pdf_sign.h"

namespace signer {

// Asks the user for a password or PIN (the prompt in UTF-8); nothing when cancelled.
using AskSecret = std::function<std::optional<std::string>(const std::string& prompt)>;
// Asks the user a yes/no question (CP1252); true for yes.
using Confirm = std::function<bool(const std::string& question)>;

// A certificate outside its dates makes a signature that every reader rejects: the user is told
// when it expired or from when it holds and decides; without `confirm`, or on no, signing is
// refused. Each signer below checks its certificate this way before it is returned.

// The key and certificate of a PKCS#12 file: the empty password is tried first, then the user
// is asked until the password opens it or the question is cancelled; after a wrong one the
// question says so. Throws std::runtime_error with a message for the user.
CmsSigner pkcs12Signer(const std::filesystem::path& file, const AskSecret& ask,
                       const Confirm& confirm = {});

// The certificate of that nickname in the NSS database of `folder` (~/.pki/nssdb) and its key.
CmsSigner nssSigner(const std::filesystem::path& folder, const std::string& nickname,
                    const AskSecret& ask, const Confirm& confirm = {});

// The smart-card configuration ("name = ...", "library = ...", "slot=N").
struct Pkcs11Config {
    std::string library;
    std::optional<int> slot;
};
Pkcs11Config readPkcs11Config(const std::string& text);
// True when the module lies in the system's library folders, the only place a module is loaded
// from: the configuration file is shared by every user of the installation.
bool systemModule(const std::filesystem::path& library);
// The first private key of the module's tokens and its certificate, through OpenSSL's PKCS#11
// engine; the PIN is asked once.
CmsSigner pkcs11Signer(const Pkcs11Config& config, const AskSecret& ask,
                       const Confirm& confirm = {});

}  // namespace signer
