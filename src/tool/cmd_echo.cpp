// wolanws-tool echo --aet AE --peer AE@HOST:PORT [--timeout SECONDS]: the
// DICOM connection test (C-ECHO) as the settings page sends it. Prints one
// line and exits 0 when the peer answered; otherwise the reason on stderr
// and exit 2 (1 for a wrong command line).
#include "dicom/echo.h"
#include "tool/command.h"
#include "tool/flags.h"

namespace wolan::tool {

namespace {

int runEcho(const QStringList& args)
{
    const QString usage = QStringLiteral("usage: wolanws-tool echo --aet AE --peer AE@HOST:PORT [--timeout SECONDS]");
    QString aet, peerText, timeoutText;
    const auto wrong = Flags()
                           .value(QStringLiteral("--aet"), &aet)
                           .value(QStringLiteral("--peer"), &peerText)
                           .value(QStringLiteral("--timeout"), &timeoutText)
                           .parse(args);
    if (wrong)
        return fail(wrong->kind == FlagError::Refused ? wrong->message : usage, 1);
    if (aet.isEmpty() || peerText.isEmpty())
        return fail(usage, 1);
    if (!dicom::isValidAeTitle(aet))
        return fail(dicom::aeTitleRefusal(aet), 1);
    QString error;
    const auto peer = dicom::parsePeer(peerText, &error);
    if (!peer)
        return fail(error, 1);
    int timeout = 10;
    if (!timeoutText.isEmpty()) {
        bool ok = false;
        timeout = timeoutText.toInt(&ok);
        if (!ok || timeout < 1 || timeout > 120)
            return fail(QStringLiteral("--timeout is 1 to 120 seconds"), 1);
    }
    const dicom::EchoResult result = dicom::echo(aet, *peer, timeout);
    if (!result.ok)
        return fail(result.message, 2);
    print(result.message + QLatin1Char('\n'));
    return 0;
}

const bool registered = registerCommand({"echo", "--aet AE --peer AE@HOST:PORT [--timeout SECONDS]", runEcho});

} // namespace

} // namespace wolan::tool
