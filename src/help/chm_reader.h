#pragma once
// Reads single pages and pictures out of a compiled help file (chmlib).
#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

struct chmFile;

namespace wolan::help {

class ChmReader {
public:
    ChmReader() = default;
    explicit ChmReader(const QString& chmPath) { open(chmPath); }

    // Opens the file, closing any file opened before. False when it is
    // missing or not a compiled help file.
    bool open(const QString& chmPath);
    void close();
    bool isOpen() const { return bool(m_file); }
    const QString& path() const { return m_path; }

    // The bytes of one object, by its path inside the file ("/参考值.htm",
    // "/pic/连接示意.png"; a missing leading "/" is supplied). Nothing when
    // there is no such object or it cannot be read whole.
    std::optional<QByteArray> read(const QString& objectPath) const;

private:
    struct Closer {
        void operator()(chmFile* file) const;
    };
    std::unique_ptr<chmFile, Closer> m_file;
    QString m_path;
};

} // namespace wolan::help
