/*
 * Carries out the login on the Workstation handed in: its open database, loggedIn flag, database
 * path and settings change together here. A stored path becomes box text through databaseBoxText,
 * and pathToOpen turns box text back into something to open. Addresses lose their password before
 * they reach the settings or ws.databasePath, while the full text goes to the open call.
 * openDatabase closes the old database first; switchDatabase opens the new one first, so a failure
 * costs nothing.
 */
#include "app/login_session.h"

#include "app/password.h"
#include "platform/password_file.h"
#include "platform/server_address.h"
#include "records/schema.h"
#include "search/scan_run.h"

namespace wolan::login {

QString databaseBoxText(const QString& storedPath)
{
    if (storedPath.isEmpty())
        return kNoDatabase;
    // Tested before the extension, or an address would have ".edb" appended.
    if (serveraddress::isServerAddress(storedPath))
        return serveraddress::withoutPassword(storedPath);
    // A match anywhere counts, not just at the end: "/data/us" becomes "/data/us.edb", while
    // "/data/US.EDB" and "/data/us.edb.bak" stay as they are.
    if (storedPath.contains(kDatabaseExtension, Qt::CaseInsensitive))
        return storedPath;
    return storedPath + kDatabaseExtension;
}

QString pathToOpen(const QString& boxText)
{
    if (serveraddress::isServerAddress(boxText))
        return boxText.trimmed();
    const QString path = schema::removeBlanks(boxText);
    // The placeholder is compared after blanks are removed, so stray spaces typed around it do not
    // turn it into a file name.
    return path == kNoDatabase ? QString() : path;
}

QString newDatabasePath(const QString& chosen)
{
    if (serveraddress::isServerAddress(chosen))
        return chosen;
    return chosen.contains(kDatabaseExtension, Qt::CaseInsensitive) ? chosen : chosen + kDatabaseExtension;
}

bool passwordStored(const Workstation& ws)
{
    return !ws.settings->passwordValue().isEmpty();
}

bool firstLoginAccepted(const Workstation& ws, const QString& boxText)
{
    // The hint opens the door only while no password is stored; afterwards the same words are
    // checked like any other password.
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
    // An empty digest signals failure. It must not be written, because passwordStored reads an
    // empty value as "no password" and the protection would vanish.
    const QString stored = plain.isEmpty() ? QString() : password::digest(plain);
    if (!plain.isEmpty() && stored.isEmpty())
        return false; // the digest could not be made: keep the password as it was
    return ws.settings->setPasswordValue(stored);
}

void closeExaminationDatabase(Workstation& ws)
{
    // A search or export still reading the table ends first: the file is
    // free to open again once this returns.
    search::ScanRun::endScansOf(ws.examinationDatabase.get());
    // Scans share ownership of the table, so dropping this pointer closes the database only after
    // they have let go of theirs.
    ws.examinationDatabase.reset();
    ws.loggedIn = false;
}

bool createDatabase(Workstation& ws, const QString& path)
{
    // Closed first because the chosen path may be the file now open. The new file is only created
    // here; ws.examinationDatabase stays empty until a login opens it.
    closeExaminationDatabase(ws);
    ws.databasePath = path;
    rememberDatabasePath(ws, path);
    return createExaminationDatabase(path);
}

void rememberDatabasePath(Workstation& ws, const QString& path)
{
    ws.settings->setDatabasePath(serveraddress::isServerAddress(path) ? serveraddress::withoutPassword(path) : path);
}

bool keepServerPassword(const QString& address, const QString& password, bool remember, QString* error)
{
    if (!remember) {
        serveraddress::setSessionPassword(address, password);
        return true;
    }
    // Nothing to remember counts as success, and a password given earlier in this run stays in
    // force.
    if (password.isEmpty())
        return true;
    // The password file names the server as libpq will, from the address itself.
    const std::optional<serveraddress::ServerAddress> server = serveraddress::parse(address);
    if (!server) {
        if (error)
            *error = QStringLiteral("地址无法识别");
        return false;
    }
    // On failure the password for this run is left as it was, since it is cleared only after the
    // file has been written.
    if (!passwordfile::store(passwordfile::defaultPath(), *server, password, error))
        return false;
    // A password handed over with the connection would win over the file's.
    serveraddress::setSessionPassword(address, QString());
    return true;
}

// The old database is gone whatever the outcome, so after a failure the workstation has none open
// and loggedIn is clear.
OpenResult openDatabase(Workstation& ws, const QString& path, const OpenCallbacks& callbacks, QString* error)
{
    closeExaminationDatabase(ws);
    const bool server = serveraddress::isServerAddress(path);
    ws.databasePath = server ? serveraddress::withoutPassword(path) : path;
    OpenOutcome outcome = openExaminationDatabase(path, ws.paths.sortDatabase, callbacks);
    if (error) {
        // The reason is shown: an address typed with its password appears without it.
        *error = server ? outcome.error.replace(path, ws.databasePath) : outcome.error;
    }
    switch (outcome.status) {
    case OpenOutcome::Opened:
        ws.examinationDatabase = std::move(outcome.table);
        // An open reported without a table counts as failed, so loggedIn is never set without a
        // database behind it.
        ws.loggedIn = ws.examinationDatabase != nullptr;
        return ws.loggedIn ? OpenResult::LoggedIn : OpenResult::Failed;
    case OpenOutcome::UpgradeDeclined:
        // The table is kept but loggedIn stays clear from the close above; the next attempt closes
        // it again.
        ws.examinationDatabase = std::move(outcome.table);
        return OpenResult::UpgradeDeclined;
    case OpenOutcome::Failed:
        break;
    }
    return OpenResult::Failed;
}

OpenResult switchDatabase(Workstation& ws, const QString& address, const OpenCallbacks& callbacks,
                          const std::function<void()>& beforeClose, QString* error)
{
    // With the error emptied, the caller falls back on openFailureMessage's fixed text for paths.
    if (!serveraddress::isServerAddress(address)) {
        if (error)
            error->clear();
        return OpenResult::Failed;
    }
    const QString shown = serveraddress::withoutPassword(address);
    OpenOutcome outcome = openExaminationDatabase(address, ws.paths.sortDatabase, callbacks);
    if (error)
        *error = outcome.error.replace(address, shown);
    if (outcome.status != OpenOutcome::Opened || !outcome.table) {
        // A declined upgrade leaves the new connection unused: it closes
        // here and the room goes on as before.
        return outcome.status == OpenOutcome::UpgradeDeclined ? OpenResult::UpgradeDeclined : OpenResult::Failed;
    }
    if (beforeClose)
        beforeClose();
    // Closing also clears loggedIn, so the flag has to be set again after the new table is in
    // place.
    closeExaminationDatabase(ws);
    ws.databasePath = shown;
    ws.examinationDatabase = std::move(outcome.table);
    ws.loggedIn = true;
    return OpenResult::LoggedIn;
}

bool loginChangesConnection(const Workstation& ws, const QString& boxText)
{
    const QString path = pathToOpen(boxText);
    if (!ws.examinationDatabase || !serveraddress::isServerAddress(path))
        return false;
    // ws.databasePath never holds an address's password, so it is taken out here too; otherwise
    // the same address typed with its password would look like a change.
    return serveraddress::withoutPassword(path) != ws.databasePath;
}

// For a path the error is ignored in favour of advice on what to click; for an address the trimmed
// reason follows a colon, or is left out when blank.
QString openFailureMessage(const QString& path, const QString& error)
{
    if (!serveraddress::isServerAddress(path))
        return QStringLiteral("数据库不正确！\r\n请点击新建按钮新建一个数据库，或点击浏览按钮指定本软件以前创建的数据库。");
    const QString reason = error.trimmed();
    return reason.isEmpty() ? QStringLiteral("无法连接部门数据库。") : QStringLiteral("无法连接部门数据库：") + reason;
}

} // namespace wolan::login
