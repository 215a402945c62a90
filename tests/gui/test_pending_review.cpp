// The search group's "待审核" on a department database, in the real window:
// offered under the buttons with the results list below it; ticked, it
// lists the examinations that wait for a reviewer's signature (never
// signed, or amended since), newest first, each line as a search shows it,
// and picking one shows it on the record page as a search result does. A
// signature elsewhere takes its examination off the list at the next
// listing, one in the room at once; a search of the boxes takes the list's
// place.
#include "gui/caption_room.h"
#include "gui/doctor_rooms.h"
#include "records/widgets/record_page.h"
#include "search/panel_layout.h"
#include "search/widgets/search_panel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTreeWidget>

using namespace wolan;
using namespace wolan::test;

namespace {


class PendingReview : public DoctorDepartmentTest, public ::testing::WithParamInterface<int> {};

QStringList listedNames(QTreeWidget* results)
{
    QStringList names;
    for (int i = 0; i < results->topLevelItemCount(); ++i)
        names << results->topLevelItem(i)->text(0);
    return names;
}

// The names of the examinations the table says wait, in its order.
QStringList waitingNames(const ExamTable& table)
{
    QList<qint64> keys;
    EXPECT_TRUE(table.unsignedKeys(&keys));
    QHash<qint64, QString> names;
    EXPECT_TRUE(table.forEachRow(RowFields::TreeAndName, [&](const TableRow& row) { names.insert(row.key, row.exam.name); }));
    QStringList ordered;
    for (qint64 key : keys)
        ordered << names.value(key);
    return ordered;
}

qint64 keyOf(const ExamTable& table, const QString& name)
{
    qint64 key = 0;
    EXPECT_TRUE(table.forEachRow(RowFields::TreeAndName, [&](const TableRow& row) {
        if (row.exam.name == name)
            key = row.key;
    }));
    return key;
}

TEST_P(PendingReview, ListsTheUnsignedNewestFirstAndPicksLikeASearch)
{
    // The reviewer signs two; one of them is amended afterwards.
    const std::unique_ptr<ExamTable> signer = connectAs(reviewer());
    ASSERT_TRUE(signer);
    for (const QString& name : {QStringLiteral("李四"), QStringLiteral("赵六")}) {
        const RevisionResult signedOne = signer->sign(keyOf(*owner, name));
        ASSERT_TRUE(signedOne.ok) << name.toStdString() << ": " << signedOne.error.toStdString();
    }
    {
        const qint64 key = keyOf(*owner, QStringLiteral("赵六"));
        const RowPlace place = owner->placeOfRow(key);
        std::optional<TableRow> row = owner->row(place.itemIndex);
        ASSERT_TRUE(row);
        Examination changed = row->exam;
        changed.conclusion = QStringLiteral("左膝积液");
        const RevisionResult amended = signer->amend(key, changed, QStringLiteral("补充结论"));
        ASSERT_TRUE(amended.ok) << amended.error.toStdString();
    }

    DoctorRoom room(doctorAddress(wang()), GetParam());
    room.pages()->setCurrentIndex(MainWindow::RecordPage);
    auto* choice = room.find<QCheckBox>(QStringLiteral("待审核复选框"));
    auto* results = room.find<QTreeWidget>(QStringLiteral("搜索结果超级列表框"));
    ASSERT_TRUE(choice && results);
    EXPECT_TRUE(choice->isVisible());
    EXPECT_EQ(choice->text(), QStringLiteral("待审核"));
    const search::SearchGroupGeometry& g = search::searchGroupGeometry(room.window->layout());
    EXPECT_EQ(results->geometry(), g.resultsUnderChoice);
    // The choice stands in the group's frame, clear of the other controls,
    // its caption whole.
    auto* group = room.find<QGroupBox>(QStringLiteral("搜索分组框"));
    ASSERT_TRUE(group);
    EXPECT_TRUE(groupFrameRect(group).contains(choice->geometry()));
    for (QWidget* other : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != choice && other->isVisible())
            EXPECT_FALSE(other->geometry().intersects(choice->geometry())) << other->objectName().toStdString();
    }
    captionFits(choice, [](const CaptionFit& fit) { EXPECT_TRUE(fit.fits()) << fit.text.toStdString(); });

    QTest::mouseClick(choice, Qt::LeftButton);
    ASSERT_TRUE(choice->isChecked());
    const QStringList waiting = waitingNames(*owner);
    EXPECT_EQ(listedNames(results), waiting);
    // Every sample but the one signed and not amended since.
    QStringList expected;
    for (const PatientSpec& patient : samplePatients()) {
        if (patient.name != QStringLiteral("李四"))
            expected << patient.name;
    }
    QStringList sortedListed = listedNames(results);
    sortedListed.sort();
    expected.sort();
    EXPECT_EQ(sortedListed, expected);
    // Numbered in order, with the tree path a search shows.
    for (int i = 0; i < results->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = results->topLevelItem(i);
        EXPECT_EQ(item->text(3), QString::number(i + 1));
        const int itemIndex = item->data(0, search::SearchPanel::kItemIndexRole).toInt();
        EXPECT_EQ(item->text(2), owner->nodePath(itemIndex)) << item->text(0).toStdString();
    }
    saveScreenshot(room.window.get(), QStringLiteral("pending-review-%1").arg(GetParam() == kSmallScreen ? "small" : "large"));

    // Picked, it shows on the record page.
    const int pick = int(waiting.indexOf(QStringLiteral("王五")));
    ASSERT_GE(pick, 0);
    QTreeWidgetItem* item = results->topLevelItem(pick);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(item).center());
    EXPECT_TRUE(settleUntil([&] {
        return room.find<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text() == QStringLiteral("王五");
    }));

    // Signed elsewhere, it leaves the list at the next listing.
    ASSERT_TRUE(signer->sign(keyOf(*owner, QStringLiteral("王五"))).ok);
    QTest::mouseClick(choice, Qt::LeftButton);
    EXPECT_FALSE(choice->isChecked());
    EXPECT_EQ(results->topLevelItemCount(), 0);
    QTest::mouseClick(choice, Qt::LeftButton);
    EXPECT_FALSE(listedNames(results).contains(QStringLiteral("王五")));
    EXPECT_EQ(listedNames(results), waitingNames(*owner));

    // A search of the boxes takes the list's place.
    room.typeInto(QStringLiteral("搜姓名编辑框"), QStringLiteral("李四"));
    room.click(QStringLiteral("搜索按钮"));
    EXPECT_FALSE(choice->isChecked());
    EXPECT_EQ(listedNames(results), QStringList {QStringLiteral("李四")});
    EXPECT_TRUE(room.dialogs.take().isEmpty());
}

TEST_P(PendingReview, AReviewersSignatureTakesTheExaminationOffTheTickedList)
{
    DoctorRoom room(doctorAddress(reviewer()), GetParam());
    room.pages()->setCurrentIndex(MainWindow::RecordPage);
    auto* choice = room.find<QCheckBox>(QStringLiteral("待审核复选框"));
    auto* results = room.find<QTreeWidget>(QStringLiteral("搜索结果超级列表框"));
    ASSERT_TRUE(choice && results);
    QTest::mouseClick(choice, Qt::LeftButton);
    ASSERT_TRUE(choice->isChecked());
    ASSERT_EQ(results->topLevelItemCount(), samplePatients().size());

    // The reviewer picks 钱七 from the list and signs it.
    const int pick = int(listedNames(results).indexOf(QStringLiteral("钱七")));
    ASSERT_GE(pick, 0);
    QTreeWidgetItem* item = results->topLevelItem(pick);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(item).center());
    ASSERT_TRUE(settleUntil([&] {
        return room.find<QLineEdit>(QStringLiteral("记录姓名编辑框"))->text() == QStringLiteral("钱七");
    }));
    room.click(QStringLiteral("记录审核签名按钮"));
    EXPECT_TRUE(settleUntil([&] { return !listedNames(results).contains(QStringLiteral("钱七")); }));
    EXPECT_TRUE(choice->isChecked());
    EXPECT_EQ(results->topLevelItemCount(), samplePatients().size() - 1);
    EXPECT_EQ(listedNames(results), waitingNames(*owner));
    EXPECT_EQ(owner->history(keyOf(*owner, QStringLiteral("钱七"))).signOff.state, SignState::Signed);
    EXPECT_TRUE(room.dialogs.take().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, PendingReview, ::testing::Values(kSmallScreen, kLargeScreen));

} // namespace
