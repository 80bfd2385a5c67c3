#include "platform/gui/widgets/program_options.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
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

}  // namespace

os::CommandLine readCommandLine(const os::ProgramInfo& program, int argc, char** argv) {
    QStringList words;
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version("version");
    parser.addOption(help);
    parser.addOption(version);
    std::vector<QCommandLineOption> options;
    for (const os::ProgramOption& o : program.options) {
        options.emplace_back(text(o.name), text(o.help), text(o.valueName));
        parser.addOption(options.back());
    }

    os::CommandLine result;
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
    if (parser.isSet(help) || parser.isSet(version)) {
        result.endWith = os::answerHelpOrVersion(program, parser.isSet(help));
        return result;
    }
    for (size_t i = 0; i < options.size(); ++i)
        if (parser.isSet(options[i]))
            result.arguments.options[std::string(program.options[i].name)] =
                program.options[i].valueName.empty() ? std::string()
                                                     : bytes(parser.values(options[i]).last());
    for (const QString& p : parser.positionalArguments())
        result.arguments.positional.push_back(bytes(p));
    return result;
}

}  // namespace gui
