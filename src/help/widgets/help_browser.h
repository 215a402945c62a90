#pragma once
// The browser box of the 知识 and 帮助 pages: a text browser whose pages,
// pictures and style sheets come out of a compiled help file. A page's
// address is "its:" + the file's full path + "::" + the page, so links and
// pictures given relative to a page resolve inside the same file.
#include "help/chm_reader.h"

#include <QTextBrowser>

namespace wolan::help {

class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    // "its:<chmPath>::<page>".
    static QUrl pageAddress(const QString& chmPath, const QString& page);
    // The file and the page of such an address; false for any other.
    static bool splitAddress(const QUrl& address, QString* chmPath, QString* page);

    // Shows the page, read afresh from the file even when it is the page
    // already shown (the file may have been rewritten since).
    void showPage(const QString& chmPath, const QString& page);

    QVariant loadResource(int type, const QUrl& name) override;

private:
    ChmReader m_reader;
};

} // namespace wolan::help
