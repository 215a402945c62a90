// Failures of the examination database on the record page, in the real
// window of both layouts: a file damaged underneath makes the tree query or
// a deletion fail, and the doctor is told instead of the failure passing in
// silence; a failed deletion changes nothing. The damage is a table page
// of the file given a page kind SQLite does not know.
#include "gui/record_fixtures.h"
#include "gui/record_tree_driver.h"
#include "gui/window_fixture.h"
#include "preferences/workstation_settings.h"
#include "records/record_tree_model.h"
#include "records/widgets/record_tree_view.h"

#include <QFile>

using namespace wolan;
using namespace wolan::test;
using Icon = UserDialogs::Icon;

namespace {

// Item indexes of the sample rows (gui/record_fixtures.h).
enum Item { April = 5, ZhaoLiu = 6 };
constexpr int kSampleRows = 11;

// A character that occurs nowhere else in the file, so the pages it fills
// can be told apart.
const QString kMarker = QStringLiteral("溢");
constexpr int kMarkerLength = 20;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites bytes of the file in place, as a failing disk or a stray
// program would, behind the back of whoever has it open.
void damage(const QString& path, qint64 offset, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

int pageSize(const QByteArray& file)
{
    const int size = (uchar(file[16]) << 8) | uchar(file[17]);
    return size == 1 ? 65536 : size;
}

// Offsets of the table leaf pages (type 13 in their first byte) that hold
// the text.
QList<qint64> leafPagesHolding(const QByteArray& file, const QString& text)
{
    const int size = pageSize(file);
    const QByteArray needle = text.toUtf8();
    QList<qint64> pages;
    for (qint64 at = size; at + size <= file.size(); at += size) {
        if (file[at] == 13 && file.mid(at, size).contains(needle))
            pages << at;
    }
    return pages;
}

// The sample database, 赵六 (alone in 2023年\4月) with findings of the
// marker text.
struct FailureWindow : WindowFixture {
    QString path;

    explicit FailureWindow(int screenHeight) : WindowFixture(screenHeight)
    {
        path = dir.root() + QStringLiteral("/记录库.edb");
        QString error;
        EXPECT_TRUE(schema::createDatabase(path, &error)) << error.toStdString();
        {
            auto store = RecordStore::open(path, QStringLiteral("fixture"), RecordStore::Sharing::Exclusive, &error);
            EXPECT_TRUE(store) << error.toStdString();
            for (const PatientSpec& p : samplePatients()) {
                Examination exam = examinationOf(p);
                if (p.name == QStringLiteral("赵六"))
                    exam.findings = kMarker.repeated(kMarkerLength);
                EXPECT_TRUE(store && ExamTable(*store).append(exam).ok) << p.name.toStdString();
            }
        } // closing folds the log back into the file
        setSetting(settings::kDatabase, settings::kDatabasePath, path);
    }

    void logIn()
    {
        click(QStringLiteral("登录"));
        ASSERT_TRUE(ws->loggedIn);
        clickTab(MainWindow::RecordPage);
    }

    RecordTreeView* tree() { return find<RecordTreeView>(QStringLiteral("记录树型框")); }
    RecordStore& store() { return *ws->examinationDatabase->fileStore(); }
};

const char* layoutName(int screen)
{
    return screen == kSmallScreen ? "small layout" : "large layout";
}

} // namespace

TEST(RecordFailures, TreeQueryOnADamagedTableIsTold)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(layoutName(screen));
        FailureWindow f(screen);
        // The table page holding the tree's rows gets a page kind SQLite does
        // not know; the file still opens, its schema being intact.
        const QList<qint64> pages = leafPagesHolding(fileBytes(f.path), QStringLiteral("2—赵六"));
        ASSERT_EQ(pages.size(), 1);
        damage(f.path, pages.front(), QByteArray(1, '\0'));

        f.start();
        f.logIn();
        EXPECT_EQ(f.dialogs.take(), QList<ShownDialog>{message(QStringLiteral("提示"),
                                                               QStringLiteral("读取数据库失败，记录树中的记录可能不全。"),
                                                               Icon::Warning)});
        EXPECT_LT(f.tree()->treeModel()->nodeCount(), kSampleRows);
    }
}

TEST(RecordFailures, FailedDeletionIsToldAndChangesNothing)
{
    for (int screen : {kSmallScreen, kLargeScreen}) {
        SCOPED_TRACE(layoutName(screen));
        FailureWindow f(screen);
        f.start();
        f.logIn();
        ASSERT_TRUE(f.dialogs.take().isEmpty());
        ASSERT_EQ(f.tree()->treeModel()->nodeCount(), kSampleRows);
        RecordTreeDriver driver(f.tree());
        driver.expandPathTo(April); // writes the year open before the look at the table
        const QList<TreeRow> before = treeRows(f.store());

        // The tree was read whole; now the page holding 赵六's findings gets a
        // page kind SQLite does not know, so deleting his month cannot
        // remove them.
        const QList<qint64> pages = leafPagesHolding(fileBytes(f.path), kMarker.repeated(kMarkerLength));
        ASSERT_EQ(pages.size(), 1);
        damage(f.path, pages.front(), QByteArray(1, '\0'));

        f.dialogs.answer(true);
        driver.choose(April, QStringLiteral("删除此月全部记录"));
        EXPECT_EQ(f.dialogs.take(),
                  (QList<ShownDialog>{
                      question(QStringLiteral("询问"), QStringLiteral("此操作将会删除此月全部记录，请问是否继续？")),
                      message(QStringLiteral("提示"), QStringLiteral("删除失败，数据库未作任何改动。"), Icon::Warning),
                  }));
        EXPECT_FALSE(QApplication::overrideCursor());
        // Table and tree as they were, April still current.
        EXPECT_EQ(f.store().recordCount(), kSampleRows);
        EXPECT_EQ(treeRows(f.store()), before);
        ASSERT_EQ(f.tree()->treeModel()->nodeCount(), kSampleRows);
        EXPECT_EQ(f.tree()->treeModel()->textOf(ZhaoLiu), QStringLiteral("2—赵六"));
        EXPECT_EQ(f.tree()->currentItem(), int(April));
    }
}
