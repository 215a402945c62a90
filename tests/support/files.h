/*
 * Test files are written and read as whole byte arrays, with no text conversion on the way.
 */
#pragma once
// Small file helpers for tests.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace wolan::test {

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Opening a file does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty file.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace wolan::test
