#include "app/login_session.h"

#include "app/password.h"
#include "records/schema.h"

namespace wolan::login {

QString databaseBoxText(const QString& storedPath)
{
    if (storedPath.isEmpty())
        return kNoDatabase;
    if (storedPath.contains(kDatabaseExtension, Qt::CaseInsensitive))
        return storedPath;
    return storedPath + kDatabaseExtension;
}

QString pathToOpen(const QString& boxText)
{
    const QString path = schema::removeBlanks(boxText);
    return path == kNoDatabase ? QString() : path;
}

QString newDatabasePath(const QString& chosen)
{
    return chosen.contains(kDatabaseExtension, Qt::CaseInsensitive) ? chosen : chosen + kDatabaseExtension;
}

bool passwordStored(const Workstation& ws)
{
    return !ws.settings->passwordValue().isEmpty();
}

bool firstLoginAccepted(const Workstation& ws, const QString& boxText)
{
    if (!passwordStored(ws) && boxText == kNoPasswordHint)
        return true;
    return passwordAccepted(ws, boxText);
}

bool passwordAccepted(const Workstation& ws, const QString& boxText)
{
    return password::matches(ws.settings->passwordValue(), password::normalise(boxText));
}

bool storePassword(Workstation& ws, const QString& plain)
{
    const QString stored = plain.isEmpty() ? QString() : password::digest(plain);
    if (!plain.isEmpty() && stored.isEmpty())
        return false; // the digest could not be made: keep the password as it was
    return ws.settings->setPasswordValue(stored);
}

void closeExaminationDatabase(Workstation& ws)
{
    ws.examinationDatabase.reset();
    ws.loggedIn = false;
}

bool createDatabase(Workstation& ws, const QString& path)
{
    closeExaminationDatabase(ws);
    ws.databasePath = path;
    rememberDatabasePath(ws, path);
    return createExaminationDatabase(path);
}

void rememberDatabasePath(Workstation& ws, const QString& path)
{
    ws.settings->setDatabasePath(path);
}

OpenResult openDatabase(Workstation& ws, const QString& path, const OpenCallbacks& callbacks)
{
    closeExaminationDatabase(ws);
    ws.databasePath = path;
    OpenOutcome outcome = openExaminationDatabase(path, ws.paths.sortDatabase, callbacks);
    switch (outcome.status) {
    case OpenOutcome::Opened:
        ws.examinationDatabase = std::move(outcome.table);
        ws.loggedIn = ws.examinationDatabase != nullptr;
        return ws.loggedIn ? OpenResult::LoggedIn : OpenResult::Failed;
    case OpenOutcome::UpgradeDeclined:
        ws.examinationDatabase = std::move(outcome.table);
        return OpenResult::UpgradeDeclined;
    case OpenOutcome::Failed:
        break;
    }
    return OpenResult::Failed;
}

} // namespace wolan::login
