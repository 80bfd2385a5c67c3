// The PDF signing utility, installed in exten/pdf/ under the name the suite looks for. It
// speaks with the suite through files of its own folder: it creates control.fd when it starts,
// reads param.ini (CP1252), signs ORIGENPDF into DESTINOPDF with a certificate from a PKCS#12
// file (FICHERO), the user's NSS database (ALMACEN) or a PKCS#11 token (TARJETA, configured in
// pkcs11.cfg), writes errorFD.err when it fails, and removes hola.txt at the end either way.
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/signer/answers.h"
#include "app/signer/credentials.h"
#include "app/signer/pdf_sign.h"
#include "platform/gui/widgets/program_options.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/runtime/codepage.h"

namespace fs = std::filesystem;

namespace {

const os::ProgramInfo kProgram{
    "FirmaDigital",
    "FirmaDigital",
    "La utilidad de firma de PDF. Habla con el programa por ficheros de su propia carpeta:\n"
    "crea control.fd al empezar, lee param.ini (Windows-1252), firma ORIGENPDF en\n"
    "DESTINOPDF con un certificado de un fichero PKCS#12 (FICHERO), de la base NSS del\n"
    "usuario (ALMACEN) o de una tarjeta PKCS#11 (TARJETA, configurada en pkcs11.cfg),\n"
    "escribe errorFD.err si falla y borra hola.txt al terminar. Estado 0 si firmó, 1 si no.",
    {}};

// The folder may be open to every user: only a regular file is read, a pipe never waited on.
std::string readFile(const fs::path& file) {
    return os::readRegularFile(file).value_or("");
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

QString fromAnsi(const std::string& text) {
    return QString::fromStdString(rt::cp::ansiToUtf8(text));
}

// The person in front of the utility. The window system starts only when a question must be
// asked, and it ends when this object does, inside main: left to the exit handlers, the
// application object would be destroyed after the Qt state it needs.
class Person {
  public:
    std::optional<std::string> secret(const std::string& prompt) {
        start();
        QInputDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Firma digital"));
        dialog.setLabelText(fromAnsi(prompt));
        dialog.setTextEchoMode(QLineEdit::Password);
        if (script_)
            QTimer::singleShot(0, &dialog, [&] {
                if (const auto typed = script_->answer(dialog.labelText().toStdString())) {
                    dialog.setTextValue(QString::fromStdString(*typed));
                    dialog.accept();
                } else {
                    dialog.reject();
                }
            });
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue().toStdString();
    }

    bool confirm(const std::string& question) {
        start();
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Firma digital"), fromAnsi(question),
                        QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        if (script_)
            QTimer::singleShot(0, &box, [&] {
                const auto typed = script_->answer(box.text().toStdString());
                box.button(typed && (*typed == "S" || *typed == "s") ? QMessageBox::Yes
                                                                     : QMessageBox::No)
                    ->click();
            });
        return box.exec() == QMessageBox::Yes;
    }

  private:
    void start() {
        if (!app_) app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    // Nothing in the utility a person runs; the tests' own build answers from a script.
    std::unique_ptr<signer::Answers> script_ = signer::scriptedAnswers();
    int argc_ = 1;
    char name_[13] = "FirmaDigital";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

signer::CmsSigner credentials(const std::map<std::string, std::string>& keys,
                              const fs::path& folder, Person& person) {
    const signer::AskSecret ask = [&](const std::string& p) { return person.secret(p); };
    const signer::Confirm confirm = [&](const std::string& q) { return person.confirm(q); };
    const std::string kind = text(keys, "TIPO");
    const std::string value = text(keys, "VALOR");
    if (kind == "FICHERO") return signer::pkcs12Signer(os::resolve(value), ask, confirm);
    if (kind == "ALMACEN") {
        const char* home = std::getenv("HOME");
        return signer::nssSigner(fs::path(home ? home : ".") / ".pki/nssdb",
                                 rt::cp::ansiToUtf8(value), ask, confirm);
    }
    if (kind == "TARJETA")
        return signer::pkcs11Signer(signer::readPkcs11Config(readFile(folder / "pkcs11.cfg")), ask,
                                    confirm);
    throw std::runtime_error("tipo de certificado desconocido: " + kind);
}

void sign(const fs::path& folder, Person& person) {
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
    const fs::path source = os::resolve(text(keys, "ORIGENPDF"));
    const fs::path target = os::resolve(text(keys, "DESTINOPDF"));
    std::error_code ec;
    if (!fs::is_regular_file(source, ec))
        throw std::runtime_error("no se encuentra el PDF que hay que firmar: " +
                                 os::toWindows(source));
    const fs::path into = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(into, ec))
        throw std::runtime_error("no existe la carpeta del PDF firmado: " + os::toWindows(into));
    signer::signPdf(source.string(), target.string(), info, credentials(keys, folder, person));
}

}  // namespace

int main(int argc, char** argv) {
    // Read before anything is created: the help and a refused option leave the folder alone.
    const os::CommandLine line = gui::readCommandLine(kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    if (!line.arguments.positional.empty()) return os::usageError(kProgram);
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv[0]);
    const fs::path folder = self.parent_path();
    // Without the parameters the program writes before starting it, this is a person trying
    // the utility: it says what it needs and leaves the folder as it was, since control.fd and
    // errorFD.err are the program's signals alone.
    if (!fs::is_regular_file(folder / "param.ini", ec))
        return os::usageError(kProgram, "no hay param.ini en " + folder.string() +
                                            ": el programa lo escribe antes de arrancar esta "
                                            "utilidad para firmar un PDF.");
    // The folder may be open to every user: the signals are made anew, never written through
    // something planted under their names.
    os::writeAnew(folder / "control.fd", "");
    int status = 0;
    std::string failure;
    {
        Person person;
        try {
            sign(folder, person);
        } catch (const fs::filesystem_error& e) {
            // The library's own text is English and names no file the person knows.
            failure = "no se pudo acceder al fichero " + os::toWindows(e.path1());
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    if (!failure.empty()) {
        os::writeAnew(folder / "errorFD.err", failure);
        status = os::ansiFailure(kProgram, failure);
    }
    fs::remove(folder / "hola.txt", ec);
    return status;
}
