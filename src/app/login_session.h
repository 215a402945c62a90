#pragma once
// The login's logic apart from the page: the texts of the login page, the
// password checks, storing the password, and closing, creating and opening
// the examination database held by the workstation.
#include "app/startup.h"
#include "records/database_open.h"

#include <QString>

#include <functional>

namespace wolan::login {

inline const QString kNoPasswordHint = QStringLiteral("未设密码可直接登录");
inline const QString kNoDatabase = QStringLiteral("数据库未指定");
inline const QString kDatabaseExtension = QStringLiteral(".edb");

// The database box's text at window creation from the stored `sjkdz`:
// "数据库未指定" when empty, a department database address as it is (any
// password taken out), else the path with ".edb" appended when it does not
// hold ".edb" in any letter case.
QString databaseBoxText(const QString& storedPath);
// The path a login opens: a department database address with only the
// blanks around it removed, else the box's text with every blank removed;
// empty when that leaves nothing or "数据库未指定".
QString pathToOpen(const QString& boxText);
// A path chosen for a new database, with ".edb" appended when it holds none,
// so that the file made is the one the next start names. An address is
// left as it is.
QString newDatabasePath(const QString& chosen);

bool passwordStored(const Workstation& ws);
// Before the first open: the typed text matches the stored password, or no
// password is stored and the box still shows the no-password hint.
bool firstLoginAccepted(const Workstation& ws, const QString& boxText);
// After it: the typed text matches the stored password.
bool passwordAccepted(const Workstation& ws, const QString& boxText);

// Stores the (already normalised) password as its digest in `dlmm`; an
// empty password removes it. Takes effect at once for the next check.
// False when the digest could not be made (libsodium refuses, e.g. for want
// of the memory it works in) or the settings file could not be written:
// the password stays as it was, on file and for the next check.
bool storePassword(Workstation& ws, const QString& password);

// Closes "超声库" if it is open and clears the logged-in flag. A search or
// export running on it is cancelled and waited for first.
void closeExaminationDatabase(Workstation& ws);

// "新建" after the dialog: closes the open database, remembers the path
// (also in `sjkdz`) and creates an empty database there. False when the
// file could not be made.
bool createDatabase(Workstation& ws, const QString& path);

// "浏览" and "服务器": remembers the chosen path or address in `sjkdz`, an
// address without any password.
void rememberDatabasePath(Workstation& ws, const QString& path);

// Keeps the password given in the "服务器" dialog for the address (written
// without password): with `remember`, in the password file libpq reads
// (and no longer for this run only), else for this run only. An empty
// password without `remember` forgets the one given earlier in this run;
// with it, nothing is written. False with the reason when the password
// file cannot be written.
bool keepServerPassword(const QString& address, const QString& password, bool remember, QString* error);

enum class OpenResult { LoggedIn, UpgradeDeclined, Failed };

// Opens the path or address as "超声库" after closing the one open,
// upgrading an older schema when `callbacks.confirmUpgrade` agrees. Sets
// the logged-in flag on success; after a declined upgrade the database
// stays open, not logged in. On failure `error` gets the reason given.
OpenResult openDatabase(Workstation& ws, const QString& path, const OpenCallbacks& callbacks,
                        QString* error = nullptr);

// Logging in again on a department database with another address (another
// 用户 chosen in "服务器"): the new connection is made first, and only once
// it is open does it take the place of the old one, which is closed (a
// search or export on it ended first). On failure the old connection stays
// as it was (the room is not left without a database), and `error` says
// why. `beforeClose` runs once the new connection is open, just before the
// old one closes (the window lets go of what it shows from it). Only for
// addresses: a ".edb" is held exclusively until the next start.
OpenResult switchDatabase(Workstation& ws, const QString& address, const OpenCallbacks& callbacks,
                          const std::function<void()>& beforeClose, QString* error = nullptr);

// Whether logging in again with `boxText` is a change of department
// database connection: the box holds an address other than the one open.
bool loginChangesConnection(const Workstation& ws, const QString& boxText);

// The message for a failed open: a ".edb" path's own text, or for an
// address what the server said.
QString openFailureMessage(const QString& path, const QString& error);

} // namespace wolan::login
