/*
 * Reads the arguments into an os::CommandLine without ending the program: help, version and errors
 * come back in endWith for the caller to act on. It also steps into Qt's message handling twice.
 * The first reading installs a filter that this code leaves in place; a WindowSystemCheck lays its
 * own handler over the current one and puts that back when destroyed. Handlers are plain
 * functions, so their state is file-wide and two checks must not overlap.
 */
#include "platform/gui/widgets/program_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace gui {

namespace {

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string bytes(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

QtMessageHandler beforeQuiet = nullptr;

// Run without a login session (cron, ssh, a container), Qt tells in English that it takes a
// runtime folder of its own under the temporary folder: nothing a person can act on. What it
// finds wrong with that folder (another owner, rights open to others) still goes out.
void withoutRuntimeFolderNotice(QtMsgType type, const QMessageLogContext& context,
                                const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (beforeQuiet)
        beforeQuiet(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

os::CommandLine readCommandLine(const os::ProgramInfo& program, int argc, char** argv) {
    static std::once_flag quiet;
    // Installed once only: a second installation would record the filter as its own predecessor,
    // and a message would call it without end.
    std::call_once(quiet, [] { beforeQuiet = qInstallMessageHandler(withoutRuntimeFolderNotice); });
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // Lets -name stand for --name rather than for the letters n, a, m and e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version("version");
    parser.addOption(help);
    parser.addOption(version);
    std::vector<QCommandLineOption> options;
    // Kept in the order of program.options, so the same index finds both later.
    for (const os::ProgramOption& o : program.options) {
        options.emplace_back(text(o.name), text(o.help), text(o.valueName));
        parser.addOption(options.back());
    }

    os::CommandLine result;
    // parse only reports, where process would print and exit.
    if (!parser.parse(words)) {
        const QStringList unknown = parser.unknownOptionNames();
        const std::string why =
            unknown.isEmpty() ? os::missingValueText(
                                    bytes(words.last()))  // only the last word can lack its value
                              : os::unknownOptionText((unknown.first().size() == 1 ? "-" : "--") +
                                                      bytes(unknown.first()));
        result.endWith = os::usageError(program, why);
        return result;
    }
    // Help wins when both are asked for.
    if (parser.isSet(help) || parser.isSet(version)) {
        result.endWith = os::answerHelpOrVersion(program, parser.isSet(help));
        return result;
    }
    // The last of repeated values counts. An option that takes no value is stored as empty text,
    // so its presence in the map is the answer.
    for (size_t i = 0; i < options.size(); ++i)
        if (parser.isSet(options[i]))
            result.arguments.options[std::string(program.options[i].name)] =
                program.options[i].valueName.empty() ? std::string()
                                                     : bytes(parser.values(options[i]).last());
    for (const QString& p : parser.positionalArguments())
        result.arguments.positional.push_back(bytes(p));
    return result;
}

namespace {

// A message of Qt's held back while the window system starts.
struct HeldMessage {
    QtMsgType type;
    // Copied, since the context's pointer need not outlive the handler's call.
    QByteArray category;
    QString text;
};

const os::ProgramInfo* checkedProgram = nullptr;
QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> held;

void holdOrRefuse(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        os::failure(*checkedProgram,
                    "no se puede abrir ninguna ventana: no hay pantalla a la que conectarse "
                    "(DISPLAY) o no se pudo cargar la plataforma gráfica");
        // Ends before returning to Qt, which would abort after a fatal message; _Exit runs no
        // destructors, and held messages are dropped.
        std::_Exit(os::kExitFailure);
    }
    held.push_back({type, context.category, text});
}

}  // namespace

WindowSystemCheck::WindowSystemCheck(const os::ProgramInfo& program) {
    // Only the address is kept, so program must outlive the check.
    checkedProgram = &program;
    previousHandler = qInstallMessageHandler(holdOrRefuse);
}

WindowSystemCheck::~WindowSystemCheck() {
    // Put back first, so a message raised during the replay does not grow the list being walked.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& m : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        if (previousHandler)
            previousHandler(m.type, context, m.text);
        else
            qt_message_output(m.type, context, m.text);
    }
    held.clear();
}

}  // namespace gui
