#include "help/widgets/help_browser.h"

#include <QTextDocument>

namespace wolan::help {

namespace {
const QString kScheme = QStringLiteral("its");
const QString kSeparator = QStringLiteral("::");
} // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // Every link stays inside the help file; nothing is handed to the desktop.
    setOpenExternalLinks(false);
    setOpenLinks(true);
}

QUrl HelpBrowser::pageAddress(const QString& chmPath, const QString& page)
{
    QUrl address;
    address.setScheme(kScheme);
    address.setPath(chmPath + kSeparator + page);
    return address;
}

bool HelpBrowser::splitAddress(const QUrl& address, QString* chmPath, QString* page)
{
    if (address.scheme() != kScheme)
        return false;
    const QString path = address.path();
    const qsizetype at = path.lastIndexOf(kSeparator);
    if (at < 0)
        return false;
    *chmPath = path.left(at);
    *page = path.mid(at + kSeparator.size());
    return !chmPath->isEmpty() && !page->isEmpty();
}

void HelpBrowser::showPage(const QString& chmPath, const QString& page)
{
    const QUrl address = pageAddress(chmPath, page);
    if (source() == address)
        reload();
    else
        setSource(address);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name)
{
    const QUrl address = name.isRelative() ? source().resolved(name) : name;
    QString chmPath;
    QString page;
    if (!splitAddress(address, &chmPath, &page))
        return QVariant();
    // A new page opens the file again: it may have been replaced since the
    // last page. Its pictures and style sheet are read through the same open.
    if (type == QTextDocument::HtmlResource || !m_reader.isOpen() || m_reader.path() != chmPath)
        m_reader.open(chmPath);
    const std::optional<QByteArray> bytes = m_reader.read(page);
    if (!bytes)
        return QVariant();
    return *bytes;
}

} // namespace wolan::help
