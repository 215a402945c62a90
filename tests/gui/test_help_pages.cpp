// The 知识 and 帮助 pages in the real window, both layouts: the help file
// written back on a switch to either page, the marked topics, each radio
// button's page, the chosen topic kept across page switches, and where the
// groups and browser boxes stand.
#include "gui/record_fixtures.h"
#include "gui/window_fixture.h"
#include "help/widgets/help_browser.h"
#include "help/help_file.h"
#include "help/help_page_layout.h"
#include "help/help_topics.h"
#include "preferences/workstation_settings.h"

#include <QGroupBox>
#include <QRadioButton>

using namespace wolan;
using namespace wolan::test;
using help::Group;

namespace {

// Checks that the two browser pages show the right topic from a help file kept identical to the
// copy embedded in the program. Switching to either page is what restores the file; a radio button
// only changes the page shown. Most tests run over the table of layouts, build a fresh window for
// each, and compare it with the help tables of topics, names and places. Because such a comparison
// would accept a wrong table, some captions and page paths and, for the small layout, the
// positions are written out as well.
struct LayoutCase {
    const char* name;
    int screenHeight;
    Layout layout;
};
// The screen height is what the window is given, and the layout is what it must choose from it.
const LayoutCase kLayouts[] = {{"small", kSmallScreen, Layout::Small}, {"large", kLargeScreen, Layout::Large}};

// A window logged in to a database of sample patients, so that 知识 is open.
struct HelpWindow : WindowFixture {
    explicit HelpWindow(int screenHeight) : WindowFixture(screenHeight)
    {
        const QString path = dir.root() + QStringLiteral("/检查库.edb");
        makeDatabase(path, samplePatients());
        // The database and the setting naming it are in place before start(), so that the login
        // finds them. A failed login is reported with EXPECT because ASSERT cannot be used in a
        // constructor.
        setSetting(settings::kDatabase, settings::kDatabasePath, path);
        start();
        click(QStringLiteral("登录"));
        EXPECT_TRUE(unlocked());
    }

    QString helpFile() const { return help::helpFilePath(dir.run()); }
    // The page brings its own leading slash, so /腹部.htm gives its: plus the file path plus
    // ::/腹部.htm.
    QString address(const QString& page) const { return QStringLiteral("its:") + helpFile() + QStringLiteral("::") + page; }

    help::HelpBrowser* browser(Group group)
    {
        return find<help::HelpBrowser>(help::groupNames(group).browser);
    }
    QRadioButton* radio(Group group, int topic)
    {
        return find<QRadioButton>(help::topics(group)[topic].name);
    }
    // The page shown, its title and the first line of its text.
    void expectShown(Group group, const help::Topic& topic)
    {
        help::HelpBrowser* box = browser(group);
        ASSERT_TRUE(box);
        // The address shows which page was asked for; the title and text show that its content
        // arrived.
        EXPECT_EQ(box->source().toString(), address(topic.page));
        EXPECT_EQ(box->documentTitle(), topic.caption);
        EXPECT_TRUE(box->toPlainText().startsWith(topic.caption)) << box->toPlainText().left(40).toStdString();
    }
    bool helpFileIsTheEmbeddedCopy() const { return readFile(helpFile()) == help::embeddedHelpFile(); }
};

} // namespace

TEST(HelpPages, DeletedFileIsWrittenBackWhenHelpShows)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        HelpWindow f(c.screenHeight);
        QFile::remove(f.helpFile());
        // Proves the file is gone, so the later match cannot come from a copy left untouched.
        ASSERT_FALSE(QFileInfo::exists(f.helpFile()));
        f.clickTab(MainWindow::HelpPage);
        EXPECT_TRUE(f.helpFileIsTheEmbeddedCopy());
        f.expectShown(Group::Help, help::topics(Group::Help)[0]);
    }
}

TEST(HelpPages, HelpPageWorksBeforeLogin)
{
    // The plain fixture is used here, with no sample database and no login, so the window is still
    // locked.
    WindowFixture f(kSmallScreen);
    f.start();
    ASSERT_TRUE(f.locked());
    f.clickTab(MainWindow::HelpPage);
    ASSERT_EQ(f.pages()->currentIndex(), int(MainWindow::HelpPage));
    auto* box = f.find<help::HelpBrowser>(QStringLiteral("帮助超文本浏览框"));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->documentTitle(), QStringLiteral("欢迎使用"));
}

TEST(HelpPages, ChangedByteIsWrittenBackWhenKnowledgeShows)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        HelpWindow f(c.screenHeight);
        // The first switch makes sure there is a good file on disk to damage.
        f.clickTab(MainWindow::HelpPage);
        QByteArray bytes = readFile(f.helpFile());
        ASSERT_FALSE(bytes.isEmpty());
        // Flipping one bit keeps the size the same, so a check of existence or size would miss the
        // damage. XOR with a non-zero value always changes the byte.
        bytes[bytes.size() - 7] = char(bytes[bytes.size() - 7] ^ 0x20);
        ASSERT_TRUE(writeFile(f.helpFile(), bytes));
        ASSERT_FALSE(f.helpFileIsTheEmbeddedCopy());

        f.clickTab(MainWindow::KnowledgePage);
        EXPECT_TRUE(f.helpFileIsTheEmbeddedCopy());
        f.expectShown(Group::Knowledge, help::topics(Group::Knowledge)[0]);
    }
}

TEST(HelpPages, FirstTopicsAreMarkedAtCreation)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        HelpWindow f(c.screenHeight);
        for (Group group : {Group::Knowledge, Group::Help}) {
            const QList<help::Topic>& list = help::topics(group);
            for (int i = 0; i < list.size(); ++i) {
                QRadioButton* radio = f.radio(group, i);
                ASSERT_TRUE(radio);
                EXPECT_EQ(radio->text(), list[i].caption);
                // No tab has been clicked yet, so the marks must come from building the pages.
                // Each group has its own mark, on its first topic.
                EXPECT_EQ(radio->isChecked(), i == 0) << list[i].caption.toStdString();
            }
        }
        EXPECT_EQ(f.radio(Group::Knowledge, 0)->text(), QStringLiteral("参考值"));
        EXPECT_EQ(f.radio(Group::Help, 0)->text(), QStringLiteral("欢迎使用"));
    }
}

TEST(HelpPages, EachRadioButtonShowsItsPageAtOnce)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        HelpWindow f(c.screenHeight);
        for (auto [group, page] : {std::pair{Group::Knowledge, MainWindow::KnowledgePage},
                                   std::pair{Group::Help, MainWindow::HelpPage}}) {
            f.clickTab(page);
            const QList<help::Topic>& list = help::topics(group);
            // Showing the last topic first, so every click changes the page.
            for (int i = list.size() - 1; i >= 0; --i) {
                SCOPED_TRACE(list[i].caption.toStdString());
                QRadioButton* radio = f.radio(group, i);
                ASSERT_TRUE(radio);
                // A radio button ignores clicks outside its indicator and text, so the click goes
                // 6 pixels from the left edge rather than to the centre, which may lie in a blank
                // part.
                QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
                EXPECT_TRUE(radio->isChecked());
                f.expectShown(group, list[i]);
            }
        }
    }
}

TEST(HelpPages, RadioClickDoesNotWriteTheFile)
{
    HelpWindow f(kLargeScreen);
    f.clickTab(MainWindow::KnowledgePage);
    // Removed after the switch, so that the switch cannot put it back and a file found below would
    // have come from the click.
    ASSERT_TRUE(QFile::remove(f.helpFile()));
    QRadioButton* radio = f.radio(Group::Knowledge, 4);
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    EXPECT_FALSE(QFileInfo::exists(f.helpFile()));
    // Only the address is checked while the file is gone; the title and text follow once it is
    // back.
    EXPECT_EQ(f.browser(Group::Knowledge)->source().toString(), f.address(QStringLiteral("/腹部.htm")));
    // The next switch to the page brings the file and the chosen topic back.
    f.clickTab(MainWindow::HelpPage);
    f.clickTab(MainWindow::KnowledgePage);
    EXPECT_TRUE(f.helpFileIsTheEmbeddedCopy());
    f.expectShown(Group::Knowledge, help::topics(Group::Knowledge)[4]);
}

TEST(HelpPages, ChosenTopicIsShownAgainAfterAnotherPage)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        HelpWindow f(c.screenHeight);
        f.clickTab(MainWindow::KnowledgePage);
        QRadioButton* pregnancy = f.radio(Group::Knowledge, 9);
        ASSERT_EQ(pregnancy->text(), QStringLiteral("孕产"));
        QTest::mouseClick(pregnancy, Qt::LeftButton, {}, QPoint(6, pregnancy->height() / 2));
        f.clickTab(MainWindow::RecordPage);
        f.clickTab(MainWindow::KnowledgePage);
        EXPECT_EQ(f.browser(Group::Knowledge)->source().toString(), f.address(QStringLiteral("/孕产.htm")));
        f.expectShown(Group::Knowledge, help::topics(Group::Knowledge)[9]);
    }
}

TEST(HelpPages, PlacesInBothLayouts)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        HelpWindow f(c.screenHeight);
        for (auto [group, page] : {std::pair{Group::Knowledge, MainWindow::KnowledgePage},
                                   std::pair{Group::Help, MainWindow::HelpPage}}) {
            // The page must be current, since the visibility checks below fail for controls on a
            // hidden page.
            f.clickTab(page);
            const help::GroupNames& names = help::groupNames(group);
            const help::TopicGroupGeometry& g = help::topicGroupGeometry(group, c.layout);
            auto* box = f.find<QGroupBox>(names.groupBox);
            ASSERT_TRUE(box);
            EXPECT_EQ(box->title(), names.caption);
            // The places of the group box and browser are in window coordinates, so the widgets
            // have to be mapped, while the radio buttons are placed relative to their parent and
            // their geometry() is compared as it is.
            const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(f.window.get(), QPoint(0, 0)), w->size()); };
            EXPECT_EQ(inWindow(box), g.groupBox);
            EXPECT_EQ(inWindow(f.browser(group)), g.browser);
            for (int i = 0; i < g.radios.size(); ++i)
                EXPECT_EQ(f.radio(group, i)->geometry(), g.radios[i]) << i;
            // Both stand inside the visible page.
            const QRect pageArea = inWindow(f.window->page(page));
            EXPECT_TRUE(pageArea.contains(g.groupBox)) << c.name;
            EXPECT_TRUE(pageArea.contains(g.browser)) << c.name;
            EXPECT_TRUE(box->isVisible());
            EXPECT_TRUE(f.browser(group)->isVisible());
        }
    }
}

TEST(HelpPages, SmallLayoutPlacesAsDesigned)
{
    using help::topicGroupGeometry;
    // No window is needed: PlacesInBothLayouts holds the window to this table, and here the table
    // itself is held to written numbers. In both groups the browser begins 20 below the group box,
    // 44 + 56 + 20 = 120 and 40 + 56 + 20 = 116, and both browsers end at 660.
    const help::TopicGroupGeometry& k = topicGroupGeometry(Group::Knowledge, Layout::Small);
    EXPECT_EQ(k.groupBox, QRect(23, 44, 944, 56));
    EXPECT_EQ(k.browser, QRect(23, 120, 944, 540));
    // The wider first button ends at 56 + 68 = 124; from 133 on the others stand 68 apart, which
    // leaves 16 between buttons 52 wide.
    const QList<int> kx = {56, 133, 201, 269, 337, 405, 473, 541, 609, 677};
    ASSERT_EQ(k.radios.size(), kx.size());
    for (int i = 0; i < kx.size(); ++i) {
        EXPECT_EQ(k.radios[i].topLeft(), QPoint(kx[i], 20));
        EXPECT_EQ(k.radios[i].width(), i == 0 ? 68 : 52);
    }
    const help::TopicGroupGeometry& h = topicGroupGeometry(Group::Help, Layout::Small);
    EXPECT_EQ(h.groupBox, QRect(23, 40, 944, 56));
    EXPECT_EQ(h.browser, QRect(23, 116, 944, 544));
    const QList<int> hx = {36, 140, 244, 350, 458};
    ASSERT_EQ(h.radios.size(), hx.size());
    for (int i = 0; i < hx.size(); ++i) {
        EXPECT_EQ(h.radios[i].topLeft(), QPoint(hx[i], 20));
        EXPECT_EQ(h.radios[i].width(), 72);
    }
}
