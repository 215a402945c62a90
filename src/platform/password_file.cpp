/*
 * Builds, finds and updates entries of the password file. store() splits each existing line with
 * fieldsOf(), asks libpqWouldUse() where the new entry has to stand and sameLogin() which old
 * entries it replaces, then writes the whole file anew through QSaveFile. keyOf() fixes the order
 * host, port, database, user for both comparing and writing, so line() and the two matchers stay
 * in step. Each failure exit of store() goes through fail(), which hands the reason to the caller.
 */
#include "platform/password_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace wolan::passwordfile {

namespace {

// Both forms are needed: a bare * in raw is the wildcard, while \* has the same value but stands
// for a literal star.
struct Field {
    QString raw;   // as written
    QString value; // escapes undone
};

// A line's fields as libpq reads them: split at each ':' not escaped.
QList<Field> fieldsOf(QString line)
{
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    // Starts with one empty field, so n unescaped colons yield n + 1 fields. For a\:b:c the values
    // are a:b and c, and the first raw form stays a\:b.
    QList<Field> fields(1);
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char(':')) {
            fields.append(Field());
            continue;
        }
        fields.last().raw += c;
        // A backslash that ends the line has nothing to escape and falls to the else branch, which
        // keeps it as text.
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            fields.last().raw += line[++i];
            fields.last().value += line[i];
        } else {
            fields.last().value += c;
        }
    }
    return fields;
}

bool isComment(const QString& line)
{
    return line.startsWith(QLatin1Char('#'));
}

// The four fields before the password that name a login.
QStringList keyOf(const serveraddress::ServerAddress& address)
{
    return {address.host, QString::number(address.port), address.database, address.user};
}

// libpq takes the first line whose four fields match, '*' matching anything.
bool libpqWouldUse(const QList<Field>& fields, const QStringList& key)
{
    // A comment arrives as an empty list and a malformed line with too few fields, so neither can
    // match.
    if (fields.size() < 5)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (fields[i].raw != QLatin1String("*") && fields[i].value != key[i])
            return false;
    }
    return true;
}

bool sameLogin(const QList<Field>& fields, const QStringList& key)
{
    if (fields.size() < 5)
        return false;
    // No wildcards here: a line *:*:*:*:secret serves other logins too and has to outlive the
    // update of one of them.
    for (int i = 0; i < 4; ++i) {
        if (fields[i].value != key[i])
            return false;
    }
    return true;
}

bool fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// The system's reason, after the file it concerns.
QString fileProblem(const QString& path, const QString& reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral("：") + reason;
}

} // namespace

QString defaultPath()
{
    const QString named = qEnvironmentVariable("PGPASSFILE");
    if (!named.isEmpty())
        return named;
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QString() : QDir(home).filePath(QStringLiteral(".pgpass"));
}

QString escaped(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        if (c == QLatin1Char(':') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString line(const serveraddress::ServerAddress& address, const QString& password)
{
    QStringList fields;
    for (const QString& field : keyOf(address))
        fields << escaped(field);
    fields << escaped(password);
    return fields.join(QLatin1Char(':'));
}

bool store(const QString& path, const serveraddress::ServerAddress& address, const QString& password,
           QString* error)
{
    if (path.isEmpty())
        return fail(error, QStringLiteral("没有可用的密码文件位置（未设 HOME 或 PGPASSFILE）"));
    const QStringList key = keyOf(address);
    // Checked before the file is opened. CR is refused as well as LF, since fieldsOf() drops a CR
    // at the end of a line.
    for (const QString& value : key + QStringList{password}) {
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
            return fail(error, QStringLiteral("名称或密码含有换行符，密码文件无法记录"));
    }

    QStringList lines;
    QFile old(path);
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly))
            return fail(error, fileProblem(path, old.errorString()));
        lines = QString::fromUtf8(old.readAll()).split(QLatin1Char('\n'));
        old.close();
        // split() gives at least one element, so last() is valid even for an empty file.
        if (lines.last().isEmpty())
            lines.removeLast(); // the final line break
    }

    QStringList kept;
    qsizetype newLineAt = -1;
    for (const QString& existing : lines) {
        const QList<Field> fields = isComment(existing) ? QList<Field>() : fieldsOf(existing);
        // newLineAt is a position in kept, not in lines, and is taken before a replaced line is
        // left out. Given a comment, this login's old line and a wildcard line, it becomes 1; the
        // old line goes and the new one lands between the other two.
        if (newLineAt < 0 && libpqWouldUse(fields, key))
            newLineAt = kept.size();
        if (!sameLogin(fields, key))
            kept << existing;
    }
    kept.insert(newLineAt < 0 ? kept.size() : newLineAt, line(address, password));

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, fileProblem(path, out.errorString()));
    // Owner only before a byte is written: the temporary file, which the
    // rename makes the password file, is never readable by anyone else.
    if (!out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // Copied first because cancelWriting() sets an error of its own.
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(error, fileProblem(path, reason));
    }
    // A failed write shows up below: QSaveFile remembers it and commit() then returns false,
    // leaving the old file in place.
    out.write((kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!out.commit())
        return fail(error, fileProblem(path, out.errorString()));
    return true;
}

} // namespace wolan::passwordfile
