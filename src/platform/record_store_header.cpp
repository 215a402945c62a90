// Checks the header of a database file before SQLite sees it: page size,
// signature, and the length the header promises.
#include "platform/record_store_header.h"

#include <QFileInfo>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace wolan::detail {

namespace {

quint32 bigEndian32(const unsigned char* bytes)
{
    return (quint32(bytes[0]) << 24) | (quint32(bytes[1]) << 16) | (quint32(bytes[2]) << 8) | quint32(bytes[3]);
}

} // namespace

// Checks the SQLite file header before SQLite sees the file, so that an
// empty or foreign file is never turned into a database by the open, and a
// file cut short is refused instead of failing later on a missing page.
bool checkHeader(int fd, const QString& path, QString* error)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = QStringLiteral("not a regular file");
        return false;
    }
    if (info.st_size == 0) {
        *error = QStringLiteral("empty file, not a database");
        return false;
    }
    unsigned char header[100];
    if (info.st_size < qint64(sizeof header)
        || ::pread(fd, header, sizeof header, 0) != ssize_t(sizeof header)
        || std::memcmp(header, "SQLite format 3", 16) != 0) {
        *error = QStringLiteral("not a database file");
        return false;
    }
    const quint32 pageSize = header[16] == 0 && header[17] == 1 ? 65536u : (quint32(header[16]) << 8 | header[17]);
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        *error = QStringLiteral("damaged database header");
        return false;
    }
    // The page count is trustworthy only when written by the same change as
    // the change counter, and the file may legitimately lag behind it while
    // a write-ahead log holds the newer pages.
    const quint32 pageCount = bigEndian32(header + 28);
    const bool countValid = bigEndian32(header + 92) == bigEndian32(header + 24);
    const QFileInfo log(path + QStringLiteral("-wal"));
    const bool logHasPages = log.exists() && log.size() > 0;
    if (countValid && !logHasPages && qint64(pageCount) * pageSize > qint64(info.st_size)) {
        *error = QStringLiteral("truncated file: %1 bytes where the header promises %2")
            .arg(qint64(info.st_size)).arg(qint64(pageCount) * pageSize);
        return false;
    }
    return true;
}

} // namespace wolan::detail
