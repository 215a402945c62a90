#pragma once
// Small checks shared by the tests that run the real program on an X
// display: colours on a part of the screen, files the program left, and
// the folder where screenshots and logs are kept.
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QString>

namespace wolan::test {

// Distinct colours in a part of a screenshot: a blank control has one or
// two, the test pattern's colour bars many.
inline int coloursIn(const QImage& screen, const QRect& area)
{
    QSet<QRgb> colours;
    const QRect r = area.intersected(screen.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            colours.insert(screen.pixel(x, y));
    return int(colours.size());
}

// The first file matching `pattern` anywhere below `folder`; with
// `inFolderNamed`, only in a folder of that name.
inline QString findBelow(const QString& folder, const QString& pattern, const QString& inFolderNamed = {})
{
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (inFolderNamed.isEmpty() || QFileInfo(path).dir().dirName() == inFolderNamed)
            return path;
    }
    return {};
}

// build/test-artefacts/<name>
inline QString artefactFolder(const QString& name)
{
    return QDir::cleanPath(QStringLiteral(WOLAN_BUILD_DIR "/test-artefacts/") + name);
}

} // namespace wolan::test
