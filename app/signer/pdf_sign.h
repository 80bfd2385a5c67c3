#pragma once
// Signs a PDF with an incremental update: a signature field (visible as a box with its text
// lines, or invisible), the reason, contact and location, and a detached CMS signature over
// the byte ranges that the signer makes.
#include <functional>
#include <optional>
#include <string>

namespace signer {

// Makes the detached CMS signature (DER) of the data; throws std::runtime_error on failure.
using CmsSigner = std::function<std::string(const std::string& data)>;

struct SignatureBox {
    bool visible = false;
    int page = 1;     // 1-based
    double left = 0;  // points from the page's left edge
    double top = 0;   // points from the page's bottom edge to the box's top
    double width = 0;
    double height = 0;
    std::string text;  // lines joined by the middle dot (CP1252)
};

struct SignatureInfo {
    std::string reason, contact, location;  // CP1252
    SignatureBox box;
};

// Writes `target` as `source` plus the signature. Throws std::runtime_error on failure.
void signPdf(const std::string& source, const std::string& target, const SignatureInfo& info,
             const CmsSigner& sign);

}  // namespace signer
