// wolanws-tool: the headless companion of the workstation, built on the same
// core code, for administrators, scripts, benchmarks and tests.
#include "platform/server_address.h"
#include "tool/command.h"

#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <string>

namespace wolan::tool {

static std::map<std::string, Command>& registry()
{
    static std::map<std::string, Command> commands;
    return commands;
}

bool registerCommand(const Command& command)
{
    registry()[command.name] = command;
    return true;
}

int fail(const QString& message, int code)
{
    const QByteArray line = message.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    return code;
}

void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString shownPath(const QString& path)
{
    return serveraddress::isServerAddress(path) ? serveraddress::withoutPassword(path) : path;
}

static int usage()
{
    QString text = QStringLiteral("usage: wolanws-tool COMMAND ARGS\n");
    for (const auto& [name, command] : registry())
        text += QStringLiteral("  %1 %2\n").arg(QString::fromUtf8(name.c_str()), QString::fromUtf8(command.usage));
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    return 2;
}

} // namespace wolan::tool

// The tool's stderr carries only its own one-line messages; Qt's
// diagnostics (a missing runtime folder under cron, say) are dropped.
static void quietQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietQtMessages);
    // Drawing (pictures, reports) needs a GUI application but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return wolan::tool::usage();
    const std::string name = args.takeFirst().toStdString();
    const auto& commands = wolan::tool::registry();
    const auto it = commands.find(name);
    if (it == commands.end())
        return wolan::tool::usage();
    return it->second.run(args);
}
