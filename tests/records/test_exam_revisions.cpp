// Corrections and the trail on a ".edb" file: 修改 stores into the same
// row with the earlier contents kept, the story reads back in order, a
// deletion keeps the content and undelete brings it back with its story,
// and what only a department database does is refused on a file.
#include "exam_fixture.h"

#include "records/exam_revisions.h"

namespace wolan {
namespace {

using test::at;
using test::examination;

// Each test gets its own database, so the revision numbers and row counts below start from an
// empty table.
class ExamRevisionsTest : public ::testing::Test {
protected:
    test::ExamDatabase db;

    // The date is fixed at 5 March 2024, so examinations built here share one year and one month
    // row, and their item names begin with 5.
    Examination exam(const QString& name, const QString& examiner, const QString& conclusion, const QString& id)
    {
        Examination e = examination(at(2024, 3, 5), name);
        e.examiner = examiner;
        e.conclusion = conclusion;
        e.findings = QStringLiteral("肝脏大小形态正常");
        e.examId = id;
        // The length is given because the bytes are not text. The space after \xd8 is needed:
        // without it the f of "first" would be read as a further hex digit.
        e.picture = QByteArray("\xff\xd8 first picture", 16);
        return e;
    }

    // Reduces a history to kind and revision, so that one comparison covers the order, the number
    // and the numbering of the events. Person, reason and time are left out and need checks of
    // their own.
    QList<std::pair<ExamEventKind, int>> kinds(const ExamHistory& history)
    {
        QList<std::pair<ExamEventKind, int>> list;
        for (const ExamEvent& event : history.events)
            list << std::pair {event.what, event.revision};
        return list;
    }
};

TEST_F(ExamRevisionsTest, AChangeStoresIntoTheSameRowAndKeepsEveryEarlierContent)
{
    ExamTable& table = db.table();
    const AppendedRows first = table.append(exam(QStringLiteral("张三"), QStringLiteral("王医生"), QStringLiteral("脂肪肝"),
                                                 QStringLiteral("a1")));
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(table.append(exam(QStringLiteral("李四"), QStringLiteral("王医生"), QStringLiteral("正常"), QStringLiteral("a2"))).ok);
    const int rows = table.rowCount();

    // Starting from the stored row keeps the fields not touched here, the examination identity
    // among them, as they were.
    Examination changed = table.row(first.patientIndex)->exam;
    changed.name = QStringLiteral("张叁");
    changed.conclusion = QStringLiteral("轻度脂肪肝");
    changed.examiner = QStringLiteral("赵医生");
    changed.picture = QByteArray("\xff\xd8 second picture", 17);
    changed.time = at(2025, 1, 1); // the date stays the stored one
    const RevisionResult once = table.amend(first.patientKey, changed);
    ASSERT_TRUE(once.ok) << once.error.toStdString();
    // The first save counts as revision 1, so the first change gives 2 and the next one 3.
    EXPECT_EQ(once.revision, 2);
    EXPECT_EQ(once.itemIndex, first.patientIndex);

    changed.remark = QStringLiteral("复查");
    const RevisionResult twice = table.amend(first.patientKey, changed, QStringLiteral("补充备注"));
    ASSERT_TRUE(twice.ok) << twice.error.toStdString();
    EXPECT_EQ(twice.revision, 3);

    // One node still, carrying the new content under the stored date.
    EXPECT_EQ(table.rowCount(), rows);
    const std::optional<TableRow> now = table.row(first.patientIndex);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->key, first.patientKey);
    // The new name is joined to day 5 of the stored date; the date passed in would have given 1.
    EXPECT_EQ(now->itemName, QStringLiteral("5—张叁"));
    EXPECT_EQ(now->exam.conclusion, QStringLiteral("轻度脂肪肝"));
    EXPECT_EQ(now->exam.remark, QStringLiteral("复查"));
    EXPECT_EQ(now->exam.picture, changed.picture);
    EXPECT_EQ(now->exam.time, ExamTime(at(2024, 3, 5)));
    EXPECT_EQ(now->exam.examId, QStringLiteral("a1"));

    const ExamHistory history = table.history(first.patientKey, true);
    ASSERT_TRUE(history.ok);
    EXPECT_EQ(history.currentRevision, 3);
    // The writer stays the examiner of the first save, although 赵医生 made the later changes.
    EXPECT_EQ(history.writer, QStringLiteral("王医生"));
    EXPECT_EQ(history.signOff.state, SignState::NotSigned);
    EXPECT_EQ(kinds(history), (QList<std::pair<ExamEventKind, int>> {
                                  {ExamEventKind::Saved, 1}, {ExamEventKind::Changed, 2}, {ExamEventKind::Changed, 3}}));
    EXPECT_EQ(history.events[1].who, QStringLiteral("赵医生"));
    EXPECT_EQ(history.events[2].reason, QStringLiteral("补充备注"));
    // Three revisions give two kept contents: 1 and 2 are in the list, while 3 is the row itself.
    ASSERT_EQ(history.revisions.size(), 2);
    EXPECT_EQ(history.revisions[0].revision, 1);
    EXPECT_EQ(history.revisions[0].content.name, QStringLiteral("张三"));
    EXPECT_EQ(history.revisions[0].content.conclusion, QStringLiteral("脂肪肝"));
    EXPECT_EQ(history.revisions[0].content.picture, QByteArray("\xff\xd8 first picture", 16));
    // The person and reason beside a kept content belong to the change that replaced it, not to
    // its writing. Revision 1 was written by 王医生 but carries 赵医生; revision 2 carries the reason
    // given for revision 3.
    EXPECT_EQ(history.revisions[0].who, QStringLiteral("赵医生"));
    EXPECT_EQ(history.revisions[1].revision, 2);
    // The remark came with revision 3, so an empty one here shows that the content was kept before
    // the new values were stored.
    EXPECT_EQ(history.revisions[1].content.remark, QString());
    EXPECT_EQ(history.revisions[1].reason, QStringLiteral("补充备注"));
    EXPECT_TRUE(history.revisions[0].at.isValid());
    // Less or equal, because two changes in quick succession may get the same time.
    EXPECT_LE(history.revisions[0].at, history.revisions[1].at);

    // The tree and the search index agree with the rows.
    const CheckResult check = table.check();
    EXPECT_TRUE(check.ok) << check.problem.toStdString();
    // The other examination is untouched.
    const ExamHistory other = table.history(table.row(table.lastItemIndex())->key);
    EXPECT_EQ(kinds(other), (QList<std::pair<ExamEventKind, int>> {{ExamEventKind::Saved, 1}}));
}

TEST_F(ExamRevisionsTest, WhatOnlyADepartmentDatabaseDoesIsRefusedOnAFile)
{
    ExamTable& table = db.table();
    const AppendedRows saved = table.append(exam(QStringLiteral("张三"), QStringLiteral("王医生"), QStringLiteral("正常"),
                                                 QStringLiteral("b1")));
    ASSERT_TRUE(saved.ok);

    const RevisionResult signing = table.sign(saved.patientKey);
    EXPECT_FALSE(signing.ok);
    // A refusal is told apart from a failure by its own flag, beside ok being false.
    EXPECT_TRUE(signing.refused);
    EXPECT_EQ(signing.error, kSignOnFileRefusal);
    // The list starts filled and the flag below starts true, so the calls must really overwrite
    // them; a call that left its output alone would not pass.
    QList<qint64> waiting {1};
    EXPECT_TRUE(table.unsignedKeys(&waiting));
    EXPECT_TRUE(waiting.isEmpty());
    EXPECT_TRUE(table.loggedInDoctor().role.isEmpty());
    bool holds = true;
    EXPECT_TRUE(table.holdsSigned(0, &holds));
    EXPECT_FALSE(holds);

    // A row that is not an examination, or none at all, is not changed.
    for (const qint64 key : {qint64(0), qint64(saved.patientKey + 100), saved.yearKey}) {
        const RevisionResult gone = table.amend(key, exam(QStringLiteral("某"), QString(), QString(), QString()));
        EXPECT_TRUE(gone.refused) << key;
        EXPECT_EQ(gone.error, kGoneRefusal);
    }
    // The one event is the first save: refused changes and the refused signing leave no trace in
    // the story.
    EXPECT_EQ(table.history(saved.patientKey).events.size(), 1);

    // Printed and sent are kept; other kinds are not the caller's to write.
    EXPECT_TRUE(table.recordEvent(saved.patientKey, ExamEventKind::Printed));
    EXPECT_TRUE(table.recordEvent(saved.patientKey, ExamEventKind::Sent));
    EXPECT_FALSE(table.recordEvent(saved.patientKey, ExamEventKind::Signed));
    // The year row exists, but printing is recorded for examinations, so its key is turned down.
    EXPECT_FALSE(table.recordEvent(saved.yearKey, ExamEventKind::Printed));
    // Printing and sending leave the content alone, so their events carry revision 1, the one that
    // was current.
    EXPECT_EQ(kinds(table.history(saved.patientKey)),
              (QList<std::pair<ExamEventKind, int>> {
                  {ExamEventKind::Saved, 1}, {ExamEventKind::Printed, 1}, {ExamEventKind::Sent, 1}}));
}

TEST_F(ExamRevisionsTest, ADeletedExaminationComesBackWithItsStory)
{
    ExamTable& table = db.table();
    const AppendedRows kept = table.append(exam(QStringLiteral("张三"), QStringLiteral("王医生"), QStringLiteral("正常"),
                                                QStringLiteral("c1")));
    const AppendedRows gone = table.append(exam(QStringLiteral("李四"), QStringLiteral("王医生"), QStringLiteral("胆囊炎"),
                                                QStringLiteral("c2")));
    ASSERT_TRUE(kept.ok && gone.ok);
    Examination changed = table.row(gone.patientIndex)->exam;
    changed.conclusion = QStringLiteral("慢性胆囊炎");
    ASSERT_TRUE(table.amend(gone.patientKey, changed).ok);

    // Deleting the whole month keeps both examinations' last contents.
    const SubtreeDeletion deletion = table.deleteSubtree(kept.parentIndex);
    ASSERT_TRUE(deletion.ok);
    EXPECT_TRUE(deletion.refusal.isEmpty());
    EXPECT_EQ(table.rowCount(), 1);

    // The examination is found by its examId, since its row is gone. The result brings the index
    // and key to use from here on; the ones from the first save should not be relied on.
    const UndeleteResult back = table.undelete(QStringLiteral("c2"));
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    const std::optional<TableRow> row = table.row(back.itemIndex);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->key, back.key);
    EXPECT_EQ(row->exam.conclusion, QStringLiteral("慢性胆囊炎"));
    EXPECT_EQ(row->exam.name, QStringLiteral("李四"));
    EXPECT_EQ(row->exam.examId, QStringLiteral("c2"));

    const ExamHistory history = table.history(back.key, true);
    ASSERT_TRUE(history.ok);
    // Deleting and bringing back do not raise the number: both events carry 2, the revision
    // reached by the one change.
    EXPECT_EQ(history.currentRevision, 2);
    EXPECT_EQ(kinds(history), (QList<std::pair<ExamEventKind, int>> {{ExamEventKind::Saved, 1},
                                                                       {ExamEventKind::Changed, 2},
                                                                       {ExamEventKind::Deleted, 2},
                                                                       {ExamEventKind::Undeleted, 2}}));
    // The change kept revision 1 and the deletion kept revision 2, so the second entry equals the
    // content now in the row.
    ASSERT_EQ(history.revisions.size(), 2);
    EXPECT_EQ(history.revisions[0].content.conclusion, QStringLiteral("胆囊炎"));
    EXPECT_EQ(history.revisions[1].content.conclusion, QStringLiteral("慢性胆囊炎"));
    // A patient must stand under a month row, and the deletion took the month, so this passes only
    // if undelete has put a month back as well.
    const CheckResult check = table.check();
    EXPECT_TRUE(check.ok) << check.problem.toStdString();

    // Once back it is not deleted; an identity never deleted is refused.
    const int rows = table.rowCount();
    for (const char* id : {"c2", "zz", ""}) {
        const UndeleteResult again = table.undelete(QString::fromLatin1(id));
        EXPECT_FALSE(again.ok) << id;
        EXPECT_TRUE(again.refused) << id;
        EXPECT_FALSE(again.error.isEmpty()) << id;
    }
    // A refused undelete must not add a second copy of the examination or a stray month row.
    EXPECT_EQ(table.rowCount(), rows);
    // A later change goes on counting from where the story stood.
    Examination later = row->exam;
    later.remark = QStringLiteral("恢复后补充");
    // The count goes from 2 to 3 under the new key; starting afresh would have given 2.
    EXPECT_EQ(table.amend(back.key, later).revision, 3);
}

} // namespace
} // namespace wolan
