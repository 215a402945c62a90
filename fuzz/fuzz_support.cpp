/*
 * Holds the process-wide state behind the fuzz targets: one application object and one folder
 * path, both kept in function-local statics. initialise has to run before scratchPath or writeFile
 * are used with it, because until then the folder string is empty and scratchPath gives a path
 * directly under the root. A normal exit deletes the folder, while the abort in fail skips exit
 * handlers and leaves it on disk.
 */
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

namespace {

QString& scratchFolder()
{
    static QString folder;
    return folder;
}

void removeScratch()
{
    if (!scratchFolder().isEmpty())
        QDir(scratchFolder()).removeRecursively();
}

} // namespace

void initialise(int* argc, char*** argv)
{
    static QCoreApplication* app = nullptr;
    if (app)
        return;
    app = new QCoreApplication(*argc, *argv);
    // /dev/shm keeps the many small writes off the disk where it exists.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("/wolan-fuzz-XXXXXX"));
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    scratchFolder() = QFile::decodeName(pattern);
    // Registered after scratchFolder() has built its static string, so the handler runs before
    // that string is destroyed.
    std::atexit(removeScratch);
}

QString scratchPath(const QString& name)
{
    return scratchFolder() + QLatin1Char('/') + name;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("cannot write the scratch file", path);
}

QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz oracle broken: %s %s\n", what, qPrintable(detail));
    std::abort();
}

} // namespace fuzz
