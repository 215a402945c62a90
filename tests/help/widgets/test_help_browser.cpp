// The browser box that shows the written help file's pages under their
// "its:" address, with their pictures and links.
#include "help/widgets/help_browser.h"
#include "help/written_help_file.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace wolan::help;

using wolan::help::test::WrittenHelpFile;

TEST(HelpBrowserBox, AddressOfAPage)
{
    // The Chinese folder and file names check that they come through the address and back
    // unchanged, not percent-encoded.
    const QUrl address = HelpBrowser::pageAddress(QStringLiteral("/opt/沃岚/帮助.chm"), QStringLiteral("/孕产.htm"));
    EXPECT_EQ(address.toString(), QStringLiteral("its:/opt/沃岚/帮助.chm::/孕产.htm"));
    QString chm;
    QString page;
    ASSERT_TRUE(HelpBrowser::splitAddress(address, &chm, &page));
    EXPECT_EQ(chm, QStringLiteral("/opt/沃岚/帮助.chm"));
    EXPECT_EQ(page, QStringLiteral("/孕产.htm"));
    // Two ways to be refused: a scheme other than "its", and below it an "its" address with no
    // "::" and page after the file.
    EXPECT_FALSE(HelpBrowser::splitAddress(QUrl(QStringLiteral("file:/opt/a.htm")), &chm, &page));
    EXPECT_FALSE(HelpBrowser::splitAddress(QUrl(QStringLiteral("its:/opt/a.chm")), &chm, &page));
}

TEST(HelpBrowserBox, ShowsAPageWithItsPictureAndFollowsALink)
{
    WrittenHelpFile help;
    HelpBrowser browser;
    // A fixed size and a shown window give the text a real layout, which the click position
    // further down depends on.
    browser.resize(900, 600);
    browser.show();
    browser.showPage(help.path, QStringLiteral("/妇科.htm"));
    EXPECT_EQ(browser.source().toString(), QStringLiteral("its:") + help.path + QStringLiteral("::/妇科.htm"));
    EXPECT_EQ(browser.documentTitle(), QStringLiteral("妇科"));
    EXPECT_TRUE(browser.toPlainText().startsWith(QStringLiteral("妇科")));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("子宫内膜（按月经周期）")));

    // The page's picture, named relative to the page, comes out of the file.
    const QVariant picture = browser.document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic/内膜周期.png")));
    ASSERT_TRUE(picture.isValid());
    // The resource may be held as a decoded image or as the raw file bytes. For bytes this
    // conversion gives a null image, and they are then decoded below.
    QImage image = picture.value<QImage>();
    if (image.isNull())
        image = QImage::fromData(picture.toByteArray());
    EXPECT_EQ(image.size(), QSize(560, 300));

    // A click on the link "返回参考值总表" opens the page it names.
    const QTextCursor link = browser.document()->find(QStringLiteral("返回参考值总表"));
    // A search without a hit returns a null cursor, and the position worked out from it would
    // click somewhere unrelated.
    ASSERT_FALSE(link.isNull());
    ASSERT_TRUE(link.charFormat().isAnchor());
    browser.setTextCursor(link);
    // Scrolling has to come before the rectangle is taken: cursorRect is in viewport coordinates,
    // and a link outside the visible part could not be clicked.
    browser.ensureCursorVisible();
    QTextCursor inside(link);
    // Two characters into the seven-character link, so the click lands inside the text and not on
    // its edge.
    inside.setPosition(link.selectionStart() + 2);
    const QPoint at = browser.cursorRect(inside).center();
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(browser.source().toString(), QStringLiteral("its:") + help.path + QStringLiteral("::/参考值.htm"));
    EXPECT_EQ(browser.documentTitle(), QStringLiteral("参考值"));
}

TEST(HelpBrowserBox, ShowingTheSamePageAgainReadsTheFileAfresh)
{
    QTemporaryDir run;
    // This only names the path; nothing has been written in the folder yet, so the first showPage
    // finds no file and the browser stays blank.
    const QString path = helpFilePath(run.path());
    HelpBrowser browser;
    browser.showPage(path, QStringLiteral("/帮助首页.htm"));
    EXPECT_TRUE(browser.toPlainText().trimmed().isEmpty());

    ASSERT_EQ(ensureHelpFile(run.path()), EnsureResult::Written);
    // The address is the same as in the first call. A browser that skipped a repeated address, or
    // kept the earlier empty result, would still be blank here.
    browser.showPage(path, QStringLiteral("/帮助首页.htm"));
    EXPECT_EQ(browser.documentTitle(), QStringLiteral("欢迎使用"));
    EXPECT_EQ(browser.source().toString(), QStringLiteral("its:") + path + QStringLiteral("::/帮助首页.htm"));
}
