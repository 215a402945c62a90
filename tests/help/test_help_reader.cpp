// Reading the written help file back: every topic page, the pictures, the
// links between pages, and the browser box that shows them under their
// "its:" address.
#include "help/chm_reader.h"
#include "help/help_browser.h"
#include "help/help_file.h"
#include "help/help_topics.h"
#include "platform/gbk.h"
#include "support/files.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace wolan::help;

namespace {

struct WrittenHelpFile {
    QTemporaryDir run;
    QString path = helpFilePath(run.path());
    WrittenHelpFile() { EXPECT_EQ(ensureHelpFile(run.path()), EnsureResult::Written); }
};

QList<Topic> allTopics()
{
    return topics(Group::Knowledge) + topics(Group::Help);
}

QString pageText(const ChmReader& reader, const QString& page)
{
    const std::optional<QByteArray> bytes = reader.read(page);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

// The page's path for a link or picture given relative to `page`.
QString resolved(const QString& page, const QString& relative)
{
    return QUrl(QStringLiteral("its:/x.chm::") + page).resolved(QUrl(relative)).path().mid(QStringLiteral("/x.chm::").size());
}

} // namespace

TEST(HelpReader, EveryTopicPageIsInTheFileUnderItsCaption)
{
    WrittenHelpFile help;
    ChmReader reader(help.path);
    ASSERT_TRUE(reader.isOpen());
    ASSERT_EQ(allTopics().size(), 15);
    for (const Topic& topic : allTopics()) {
        SCOPED_TRACE(topic.page.toStdString());
        const QString text = pageText(reader, topic.page);
        EXPECT_TRUE(text.contains(QStringLiteral("<title>") + topic.caption + QStringLiteral("</title>")));
        EXPECT_TRUE(text.contains(QStringLiteral("<h1>") + topic.caption));
        // Every page is written in characters the GBK code page holds.
        for (const QChar c : text) {
            if (c.unicode() >= 0x80)
                ASSERT_EQ(wolan::gbk::byteLength(QString(c)), 2) << "U+" << std::hex << int(c.unicode());
        }
    }
}

TEST(HelpReader, EveryLinkAndPictureOfEveryPageResolvesInsideTheFile)
{
    WrittenHelpFile help;
    ChmReader reader(help.path);
    static const QRegularExpression reference(QStringLiteral(R"re((?:href|src)="([^"#:]+)")re"));
    int pictures = 0;
    for (const Topic& topic : allTopics()) {
        const QString text = pageText(reader, topic.page);
        for (const QRegularExpressionMatch& m : reference.globalMatch(text)) {
            const QString target = resolved(topic.page, m.captured(1));
            SCOPED_TRACE((topic.page + QStringLiteral(" -> ") + target).toStdString());
            const std::optional<QByteArray> bytes = reader.read(target);
            ASSERT_TRUE(bytes.has_value());
            if (target.endsWith(QStringLiteral(".png"))) {
                EXPECT_FALSE(QImage::fromData(*bytes, "PNG").isNull());
                ++pictures;
            }
        }
    }
    EXPECT_GE(pictures, 3);
}

TEST(HelpReader, MissingObjectsAndFiles)
{
    WrittenHelpFile help;
    ChmReader reader(help.path);
    EXPECT_FALSE(reader.read(QStringLiteral("/没有这页.htm")).has_value());
    // The leading slash may be left out.
    EXPECT_TRUE(reader.read(QStringLiteral("参考值.htm")).has_value());

    EXPECT_FALSE(ChmReader(help.run.path() + QStringLiteral("/没有.chm")).isOpen());
    const QString notHelp = help.run.path() + QStringLiteral("/文本.chm");
    ASSERT_TRUE(wolan::test::writeFile(notHelp, QByteArray(4096, 'x')));
    ChmReader foreign(notHelp);
    EXPECT_FALSE(foreign.isOpen());
    EXPECT_FALSE(foreign.read(QStringLiteral("/参考值.htm")).has_value());
}

TEST(HelpBrowserBox, AddressOfAPage)
{
    const QUrl address = HelpBrowser::pageAddress(QStringLiteral("/opt/沃岚/帮助.chm"), QStringLiteral("/孕产.htm"));
    EXPECT_EQ(address.toString(), QStringLiteral("its:/opt/沃岚/帮助.chm::/孕产.htm"));
    QString chm;
    QString page;
    ASSERT_TRUE(HelpBrowser::splitAddress(address, &chm, &page));
    EXPECT_EQ(chm, QStringLiteral("/opt/沃岚/帮助.chm"));
    EXPECT_EQ(page, QStringLiteral("/孕产.htm"));
    EXPECT_FALSE(HelpBrowser::splitAddress(QUrl(QStringLiteral("file:/opt/a.htm")), &chm, &page));
    EXPECT_FALSE(HelpBrowser::splitAddress(QUrl(QStringLiteral("its:/opt/a.chm")), &chm, &page));
}

TEST(HelpBrowserBox, ShowsAPageWithItsPictureAndFollowsALink)
{
    WrittenHelpFile help;
    HelpBrowser browser;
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
    QImage image = picture.value<QImage>();
    if (image.isNull())
        image = QImage::fromData(picture.toByteArray());
    EXPECT_EQ(image.size(), QSize(560, 300));

    // A click on the link "返回参考值总表" opens the page it names.
    const QTextCursor link = browser.document()->find(QStringLiteral("返回参考值总表"));
    ASSERT_FALSE(link.isNull());
    ASSERT_TRUE(link.charFormat().isAnchor());
    browser.setTextCursor(link);
    browser.ensureCursorVisible();
    QTextCursor inside(link);
    inside.setPosition(link.selectionStart() + 2);
    const QPoint at = browser.cursorRect(inside).center();
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(browser.source().toString(), QStringLiteral("its:") + help.path + QStringLiteral("::/参考值.htm"));
    EXPECT_EQ(browser.documentTitle(), QStringLiteral("参考值"));
}

TEST(HelpBrowserBox, ShowingTheSamePageAgainReadsTheFileAfresh)
{
    QTemporaryDir run;
    const QString path = helpFilePath(run.path());
    HelpBrowser browser;
    browser.showPage(path, QStringLiteral("/帮助首页.htm"));
    EXPECT_TRUE(browser.toPlainText().trimmed().isEmpty());

    ASSERT_EQ(ensureHelpFile(run.path()), EnsureResult::Written);
    browser.showPage(path, QStringLiteral("/帮助首页.htm"));
    EXPECT_EQ(browser.documentTitle(), QStringLiteral("欢迎使用"));
    EXPECT_EQ(browser.source().toString(), QStringLiteral("its:") + path + QStringLiteral("::/帮助首页.htm"));
}
