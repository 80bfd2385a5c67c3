// The PDF signing utility, installed in exten/pdf/ under the name the suite looks for. It
// speaks with the suite through files of its own folder: it creates control.fd when it starts,
// reads param.ini (CP1252), signs ORIGENPDF into DESTINOPDF with a certificate from a PKCS#12
// file (FICHERO), the user's NSS database (ALMACEN) or a PKCS#11 token (TARJETA, configured in
// pkcs11.cfg), writes errorFD.err when it fails, and removes hola.txt at the end either way.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/signer/credentials.h"
#include "app/signer/pdf_sign.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> readParameters(const fs::path& file) {
    std::map<std::string, std::string> keys;
    const std::string text = readFile(file);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 2;
        const size_t eq = line.find('=');
        if (eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

int number(const std::map<std::string, std::string>& keys, const char* key) {
    const auto it = keys.find(key);
    return it == keys.end() ? 0 : std::atoi(it->second.c_str());
}

std::string text(const std::map<std::string, std::string>& keys, const char* key) {
    const auto it = keys.find(key);
    return it == keys.end() ? std::string() : it->second;
}

// The password or PIN window, made only when a secret must be asked.
std::optional<std::string> askSecret(const std::string& prompt) {
    static std::unique_ptr<QApplication> app;
    static int argc = 1;
    static char name[] = "FirmaDigital";
    static char* argv[] = {name, nullptr};
    if (!app) app = std::make_unique<QApplication>(argc, argv);
    bool ok = false;
    const QString answer = QInputDialog::getText(nullptr, QStringLiteral("Firma digital"),
                                                 QString::fromStdString(rt::cp::ansiToUtf8(prompt)),
                                                 QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return answer.toStdString();
}

signer::CmsSigner credentials(const std::map<std::string, std::string>& keys,
                              const fs::path& folder) {
    const std::string kind = text(keys, "TIPO");
    const std::string value = text(keys, "VALOR");
    if (kind == "FICHERO") return signer::pkcs12Signer(os::resolve(value), askSecret);
    if (kind == "ALMACEN") {
        const char* home = std::getenv("HOME");
        return signer::nssSigner(fs::path(home ? home : ".") / ".pki/nssdb",
                                 rt::cp::ansiToUtf8(value), askSecret);
    }
    if (kind == "TARJETA")
        return signer::pkcs11Signer(signer::readPkcs11Config(readFile(folder / "pkcs11.cfg")),
                                    askSecret);
    throw std::runtime_error("tipo de certificado desconocido: " + kind);
}

void sign(const fs::path& folder) {
    const std::map<std::string, std::string> keys = readParameters(folder / "param.ini");
    if (keys.empty()) throw std::runtime_error("no se puede leer param.ini");
    signer::SignatureInfo info;
    info.reason = text(keys, "MOTIVO");
    info.contact = text(keys, "CONTACTO");
    info.location = text(keys, "UBICACION");
    info.box.visible = keys.count("SIRECUADRO=SI") > 0 || text(keys, "SIRECUADRO") == "SI";
    info.box.text = text(keys, "TEXTORECUADRO");
    info.box.top = number(keys, "FILARECUADRO");
    info.box.left = number(keys, "COLUMNARECUADRO");
    info.box.height = number(keys, "ALTORECUADRO");
    info.box.width = number(keys, "ANCHORECUADRO");
    info.box.page = std::max(1, number(keys, "PAGINA"));
    const std::string source = os::resolve(text(keys, "ORIGENPDF")).string();
    const std::string target = os::resolve(text(keys, "DESTINOPDF")).string();
    signer::signPdf(source, target, info, credentials(keys, folder));
}

}  // namespace

int main(int, char** argv) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv[0]);
    const fs::path folder = self.parent_path();
    std::ofstream(folder / "control.fd") << "";
    int status = 0;
    try {
        sign(folder);
    } catch (const std::exception& e) {
        std::ofstream(folder / "errorFD.err", std::ios::binary) << e.what();
        status = 1;
    }
    fs::remove(folder / "hola.txt", ec);
    return status;
}
