#pragma once
// The grabbed pictures listed on the diagnosis page: their paths in order,
// with one thumbnail each. Item i shows thumbnail i and belongs to path i.
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QVector>

namespace wolan::capture {

// The picture scaled down to fit `size` with its proportions kept (never
// enlarged), centred on white.
QImage thumbnail(const QImage& picture, QSize size);

class PictureList {
public:
    explicit PictureList(QSize thumbnailSize) : m_thumbnailSize(thumbnailSize) {}

    void append(const QString& path, const QImage& picture);
    // Removes item i; with `deleteFile` its file goes first.
    void removeAt(int index, bool deleteFile);
    // Empties the list; with `deleteFiles` every listed file is deleted
    // first (and no other).
    void clear(bool deleteFiles);

    int count() const { return int(m_paths.size()); }
    const QStringList& paths() const { return m_paths; }
    const QVector<QImage>& thumbnails() const { return m_thumbnails; }
    QSize thumbnailSize() const { return m_thumbnailSize; }

private:
    QSize m_thumbnailSize;
    QStringList m_paths;
    QVector<QImage> m_thumbnails;
};

} // namespace wolan::capture
