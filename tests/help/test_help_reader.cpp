// Reading the written help file back: every topic page, the pictures and
// the links between pages.
#include "help/chm_reader.h"
#include "help/help_file.h"
#include "help/help_topics.h"
#include "help/written_help_file.h"
#include "platform/gbk.h"
#include "support/files.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace wolan::help;

using wolan::help::test::WrittenHelpFile;

namespace {

// Knowledge pages come first, then the help pages. The tests below walk this joined list, so a
// topic in either group is checked without being named here.
QList<Topic> allTopics()
{
    return topics(Group::Knowledge) + topics(Group::Help);
}

// An object that cannot be read gives an empty string, so the title and heading checks fail for
// that page without a separate error path.
QString pageText(const ChmReader& reader, const QString& page)
{
    const std::optional<QByteArray> bytes = reader.read(page);
    return bytes ? QString::fromUtf8(*bytes) : QString();
}

// The page's path for a link or picture given relative to `page`.
QString resolved(const QString& page, const QString& relative)
{
    // For page "/a.htm" and relative "pic/b.png" the base is "its:/x.chm::/a.htm", the resolved
    // path is "/x.chm::/pic/b.png", and cutting the 8 characters of "/x.chm::" leaves
    // "/pic/b.png".
    return QUrl(QStringLiteral("its:/x.chm::") + page).resolved(QUrl(relative)).path().mid(QStringLiteral("/x.chm::").size());
}

} // namespace

TEST(HelpReader, EveryTopicPageIsInTheFileUnderItsCaption)
{
    WrittenHelpFile help;
    ChmReader reader(help.path);
    ASSERT_TRUE(reader.isOpen());
    // Fixes the number of topics first, because a short or empty list would let the loop pass with
    // pages unchecked.
    ASSERT_EQ(allTopics().size(), 15);
    for (const Topic& topic : allTopics()) {
        SCOPED_TRACE(topic.page.toStdString());
        const QString text = pageText(reader, topic.page);
        EXPECT_TRUE(text.contains(QStringLiteral("<title>") + topic.caption + QStringLiteral("</title>")));
        // The closing tag is left out on purpose, so a heading may carry more text after the
        // caption.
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
    // A value containing "#" or ":" does not match at all, which leaves out in-page anchors, links
    // with a fragment and addresses with a scheme.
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
    // Shows that the pattern really matched pictures; without it, a pattern that found nothing
    // would pass.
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
    // The file exists and is 4096 bytes long, so opening has to fail on its content and not
    // because it is missing or empty.
    ASSERT_TRUE(wolan::test::writeFile(notHelp, QByteArray(4096, 'x')));
    ChmReader foreign(notHelp);
    EXPECT_FALSE(foreign.isOpen());
    // The written help file does hold this page, so the empty result comes from the reader not
    // being open.
    EXPECT_FALSE(foreign.read(QStringLiteral("/参考值.htm")).has_value());
}

