/*
 * Keeps one chmlib handle open and copies single objects out of it into memory. The handle and its
 * path are set and cleared together, and a read first resolves the name to a unit, then fetches
 * that unit's bytes. Failures while reading all come back as nullopt, so an empty array means an
 * object of length zero.
 */
#include "help/chm_reader.h"

#include <QFile>
#include <chm_lib.h>

namespace wolan::help {

void ChmReader::Closer::operator()(chmFile* file) const
{
    chm_close(file);
}

bool ChmReader::open(const QString& chmPath)
{
    // Closing first means a failed open leaves no handle and an empty path, not the earlier
    // file's.
    close();
    m_file.reset(chm_open(QFile::encodeName(chmPath).constData()));
    if (m_file)
        m_path = chmPath;
    return isOpen();
}

void ChmReader::close()
{
    m_file.reset();
    m_path.clear();
}

std::optional<QByteArray> ChmReader::read(const QString& objectPath) const
{
    if (!m_file)
        return std::nullopt;
    QString path = objectPath;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    chmUnitInfo unit{};
    if (chm_resolve_object(m_file.get(), path.toUtf8().constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // A damaged directory could claim any length; nothing in a help file
    // comes near this.
    constexpr LONGUINT64 kLargestObject = 64 * 1024 * 1024;
    if (unit.length > kLargestObject)
        return std::nullopt;
    QByteArray bytes(qsizetype(unit.length), Qt::Uninitialized);
    if (unit.length == 0)
        return bytes;
    const LONGINT64 got = chm_retrieve_object(m_file.get(), &unit,
                                              reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                              LONGINT64(unit.length));
    // A partly filled buffer is never handed out, which is why it could be left uninitialized
    // above.
    if (got != LONGINT64(unit.length))
        return std::nullopt;
    return bytes;
}

} // namespace wolan::help
