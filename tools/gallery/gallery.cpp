// gallery ROOT NAME: every window of the framework over an installation, company 1, to look at
// or to picture (--grab).
#include "tools/gallery/gallery.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "merge/widgets/install.h"
#include "platform/gui/error_handler.h"
#include "platform/gui/widgets/program_options.h"
#include "platform/gui/widgets/qt_dialogs.h"
#include "platform/os/paths.h"
#include "startup/widgets/start.h"

namespace gallery {

namespace {

// While grabbing nobody answers: a box that opens before the grab is logged and closed (the run
// fails), and a run that still has not grabbed after a while ends, so a test never hangs.
void watchUnattended(const std::string& name, QWidget* const& window, int& status) {
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [&name, &window, &status] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == window) return;
        const auto* box = qobject_cast<QMessageBox*>(modal);
        std::fprintf(stderr, "gallery: %s stopped at a modal window \"%s\" %s\n", name.c_str(),
                     modal->windowTitle().toLocal8Bit().constData(),
                     box ? box->text().toLocal8Bit().constData() : "");
        status = 1;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    watch->start(100);
    QTimer::singleShot(30000, qApp, [&name] {
        std::fprintf(stderr, "gallery: %s did not finish in 30 s\n", name.c_str());
        std::_Exit(1);
    });
}

}  // namespace

const os::ProgramInfo kProgram{
    "gallery",
    "gallery RAÍZ NOMBRE [--grab FICHERO.png]\ngallery --list",
    "Abre la ventana NOMBRE del marco sobre la instalación RAÍZ, empresa 1, con sus tablas.",
    {{"grab", "FICHERO.png", "dibuja la ventana en FICHERO una vez abierta y termina"},
     {"list", "", "los nombres de las ventanas que se pueden abrir"}}};

}  // namespace gallery

int main(int argc, char** argv) {
    const os::CommandLine line = gui::readCommandLine(gallery::kProgram, argc, argv);
    if (line.endWith) return *line.endWith;
    const std::vector<std::string>& args = line.arguments.positional;
    if (line.arguments.has("list")) {
        if (!args.empty() || line.arguments.has("grab")) return os::usageError(gallery::kProgram);
        for (const gallery::Entry& e : gallery::entries())
            std::printf("%-16s %s\n", e.name.c_str(), e.description.c_str());
        return 0;
    }
    if (args.size() != 2) return os::usageError(gallery::kProgram);
    const bool grabbing = line.arguments.has("grab");

    const std::vector<gallery::Entry> all = gallery::entries();
    const auto entry = std::find_if(all.begin(), all.end(),
                                    [&](const gallery::Entry& e) { return e.name == args[1]; });
    if (entry == all.end())
        return os::usageError(gallery::kProgram,
                              "no hay ninguna ventana " + args[1] + " (véase --list)");
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(args[0], ec);
    if (ec || !std::filesystem::is_directory(root))
        return os::failure(gallery::kProgram, args[0] + " no es la carpeta de una instalación");

    gui::prepareSpanishLocale();
    std::optional<gui::WindowSystemCheck> check(std::in_place, gallery::kProgram);
    QApplication app(argc, argv);
    check.reset();
    // What the program installs before start-up.
    merge::installWindows();
    gallery::Context context;
    context.root = os::toWindows(root);
    if (!context.root.ends_with("\\")) context.root += "\\";

    int status = 1;
    int unattended = 0;
    QWidget* window = nullptr;
    if (grabbing) gallery::watchUnattended(entry->name, window, unattended);
    gui::guard(nullptr, [&] {
        // A refused installation was told to the person; its tables are not there to show.
        if (!startup::openInstallation(context.root, 1)) return;
        window = entry->make(context);
        if (!window) return;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        if (grabbing) {
            const QString file = QString::fromLocal8Bit(line.arguments.value("grab").c_str());
            // Grab once the window has laid itself out and painted.
            QTimer::singleShot(200, window, [window, file, &status] {
                status = window->grab().save(file, "PNG") ? 0 : 1;
                QApplication::quit();
            });
        } else {
            status = 0;
        }
        QApplication::exec();
    });
    return unattended != 0 ? 1 : status;
}
