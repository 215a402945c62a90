// Corrections, review and the trail on a department database, against the
// real server: who and when are the server's, a doctor's own SQL can forge
// or rewrite none of it, only a reviewer signs, a signed examination
// changes only by an amendment that keeps the signed version, two rooms
// amending at once both end up as revisions, a deletion keeps the content
// and undelete brings it back, a signed subtree goes only by a reviewer.
#include "signoff_fixture.h"

#include "records/exam_revisions.h"
#include "records/table_copy.h"
#include "support/tcp_proxy.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

namespace wolan::test {
namespace {

// Matched against the server's own message, so that a statement failing for another cause, such as
// a misspelt column, does not count as a refusal.
const QRegularExpression kRefused(QStringLiteral("permission denied"));

// Reduces a history to pairs of event kind and revision, in the order of the trail. A test can
// then compare the whole trail with one list, where a missing, extra or misplaced event fails,
// without naming times or roles.
QList<std::pair<ExamEventKind, int>> kinds(const ExamHistory& history)
{
    QList<std::pair<ExamEventKind, int>> list;
    for (const ExamEvent& event : history.events)
        list << std::pair {event.what, event.revision};
    return list;
}

using Kinds = QList<std::pair<ExamEventKind, int>>;

TEST_F(SignoffTest, EachDoctorIsWhoTheServerSaysAndOnlyTheReviewerSigns)
{
    // Three sessions on the same database, each under its own login, so that what one writes is
    // checked through another's connection.
    auto zhang = open(QStringLiteral("zhang"));
    auto li = open(QStringLiteral("li"));
    auto chen = open(QStringLiteral("chen"));
    ASSERT_TRUE(zhang && li && chen);
    EXPECT_EQ(zhang->loggedInDoctor().role, role(QStringLiteral("zhang")));
    EXPECT_EQ(zhang->loggedInDoctor().display, QStringLiteral("张医生"));
    EXPECT_FALSE(zhang->loggedInDoctor().reviewer);
    EXPECT_TRUE(chen->loggedInDoctor().reviewer);
    EXPECT_EQ(chen->loggedInDoctor().display, QStringLiteral("陈主任"));

    const AppendedRows saved = zhang->append(exam(QStringLiteral("患者甲"), QStringLiteral("脂肪肝"), QStringLiteral("e1")));
    ASSERT_TRUE(saved.ok) << zhang->lastError().toStdString();
    const qint64 key = saved.patientKey;
    QList<qint64> waiting;
    ASSERT_TRUE(chen->unsignedKeys(&waiting));
    // The comparison is with the whole list: the patient's key is waiting, and the year and month
    // rows above it are not reported as examinations to sign.
    EXPECT_EQ(waiting, QList<qint64> {key});

    // A doctor who is not a reviewer is refused, and nothing is written.
    for (ExamTable* table : {zhang.get(), li.get()}) {
        const RevisionResult refused = table->sign(key);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.refused);
        EXPECT_EQ(refused.error, kNotReviewerRefusal);
    }
    // Read back from the database, not taken from the two refusals, to show that neither attempt
    // left a signature.
    EXPECT_EQ(zhang->history(key).signOff.state, SignState::NotSigned);

    // The signing time is the server's, so it is held to a window of the test's own clock, widened
    // by five seconds at each end for clocks that differ a little.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
    const RevisionResult signedOff = chen->sign(key);
    ASSERT_TRUE(signedOff.ok) << signedOff.error.toStdString();
    // A signature belongs to one revision. A freshly saved examination is at revision 1, so that
    // is the number signed here.
    EXPECT_EQ(signedOff.revision, 1);
    EXPECT_EQ(signedOff.itemIndex, saved.patientIndex);

    // Read by li, who neither wrote nor signed, so the names and the signature come from what is
    // stored and not from the session that made them.
    const ExamHistory history = li->history(key);
    ASSERT_TRUE(history.ok);
    EXPECT_EQ(history.writer, role(QStringLiteral("zhang")));
    EXPECT_EQ(history.writerDisplay, QStringLiteral("张医生"));
    EXPECT_EQ(history.signOff.state, SignState::Signed);
    EXPECT_EQ(history.signOff.signer, role(QStringLiteral("chen")));
    EXPECT_EQ(history.signOff.signerDisplay, QStringLiteral("陈主任"));
    EXPECT_EQ(history.signOff.revision, 1);
    EXPECT_GE(history.signOff.at, before);
    EXPECT_LE(history.signOff.at, QDateTime::currentDateTime().addSecs(5));
    EXPECT_EQ(kinds(history), (Kinds {{ExamEventKind::Saved, 1}, {ExamEventKind::Signed, 1}}));
    ASSERT_TRUE(chen->unsignedKeys(&waiting));
    // A signed examination leaves the reviewer's waiting list; the next test shows an amendment
    // putting it back.
    EXPECT_TRUE(waiting.isEmpty());

    // Printed and sent are written with the reader's role.
    EXPECT_TRUE(li->recordEvent(key, ExamEventKind::Printed));
    // A signature event comes only from sign(). The count of three below (saved, signed, printed)
    // shows that this rejected call added nothing to the trail.
    EXPECT_FALSE(li->recordEvent(key, ExamEventKind::Signed));
    const ExamHistory printed = zhang->history(key);
    ASSERT_EQ(printed.events.size(), 3);
    EXPECT_EQ(printed.events[2].what, ExamEventKind::Printed);
    EXPECT_EQ(printed.events[2].who, role(QStringLiteral("li")));

    // The shared rooms' login goes on working, as itself.
    QString error;
    auto room = ExamTable::open(cluster().roomAddress(m_database), &error);
    ASSERT_TRUE(room) << error.toStdString();
    const AppendedRows roomSaved = room->append(exam(QStringLiteral("患者乙"), QStringLiteral("正常"), QStringLiteral("e2")));
    ASSERT_TRUE(roomSaved.ok) << room->lastError().toStdString();
    // The writer is the shared login's own role, with no doctor standing behind it. It may save
    // like a doctor but is refused the signature in the same words.
    EXPECT_EQ(room->history(roomSaved.patientKey).writer, PgCluster::roomRole());
    EXPECT_EQ(room->sign(roomSaved.patientKey).error, kNotReviewerRefusal);
}

TEST_F(SignoffTest, AnAmendmentKeepsTheSignedVersionAndNeedsANewSignature)
{
    auto zhang = open(QStringLiteral("zhang"));
    auto chen = open(QStringLiteral("chen"));
    ASSERT_TRUE(zhang && chen);
    const AppendedRows saved = zhang->append(exam(QStringLiteral("患者甲"), QStringLiteral("脂肪肝"), QStringLiteral("e1")));
    ASSERT_TRUE(saved.ok);
    const qint64 key = saved.patientKey;

    // Unsigned: a change needs no reason.
    Examination changed = zhang->row(saved.patientIndex)->exam;
    // This first change is made before any signature, so it passes without a reason and takes the
    // examination from revision 1 to revision 2. The signature that follows therefore covers
    // revision 2.
    changed.conclusion = QStringLiteral("中度脂肪肝");
    const RevisionResult change = zhang->amend(key, changed);
    ASSERT_TRUE(change.ok) << change.error.toStdString();
    EXPECT_EQ(change.revision, 2);
    ASSERT_TRUE(chen->sign(key).ok);

    // Signed: without a reason nothing changes.
    Examination amended = changed;
    // The amendment changes the name, the conclusion and the picture together, so that the checks
    // below cover more than one stored field and the row's label as well.
    amended.conclusion = QStringLiteral("重度脂肪肝");
    amended.name = QStringLiteral("患者甲甲");
    // The length is given because the bytes are not text: two escaped bytes, a space and the seven
    // letters make 10. The space also ends the second escape; without it the "a" would be read as
    // another hex digit.
    amended.picture = QByteArray("\xff\xd8 amended", 10);
    // A null reason and one of blanks only are both no reason. The result reports this through
    // needsReason, apart from the error text, so a caller can tell it from other failures.
    for (const QString& blank : {QString(), QStringLiteral("  ")}) {
        const RevisionResult refused = zhang->amend(key, amended, blank);
        EXPECT_FALSE(refused.ok);
        EXPECT_TRUE(refused.needsReason);
        EXPECT_EQ(refused.error, kNeedsReasonRefusal);
    }
    // The refused calls carried a complete new content, so both the row and its signature are read
    // again to show that no part of it was stored.
    EXPECT_EQ(zhang->row(saved.patientIndex)->exam.conclusion, QStringLiteral("中度脂肪肝"));
    EXPECT_EQ(zhang->history(key).signOff.state, SignState::Signed);

    const RevisionResult amendment = zhang->amend(key, amended, QStringLiteral("补充测量结果"));
    ASSERT_TRUE(amendment.ok) << amendment.error.toStdString();
    EXPECT_EQ(amendment.revision, 3);
    // Read through chen's session, so what is compared is what the server holds, not something
    // zhang's session kept in memory.
    const std::optional<TableRow> now = chen->row(saved.patientIndex);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->exam.conclusion, QStringLiteral("重度脂肪肝"));
    EXPECT_EQ(now->exam.picture, amended.picture);
    // The row's label follows the amended name, while the part before the dash stays. An amendment
    // that left the label alone would show the old name in the tree.
    EXPECT_EQ(now->itemName, QStringLiteral("6—患者甲甲"));
    // The search finds the new content, not the old.
    const CheckResult check = chen->check();
    EXPECT_TRUE(check.ok) << check.problem.toStdString();

    // The second argument is given wherever a test goes on to read the revisions; calls that need
    // only the events or the signature leave it out.
    ExamHistory history = chen->history(key, true);
    ASSERT_TRUE(history.ok);
    EXPECT_EQ(history.currentRevision, 3);
    // The signature is not removed by the amendment. It still names revision 2 while the
    // examination stands at 3, and that difference is what makes the state AmendedUnsigned.
    EXPECT_EQ(history.signOff.state, SignState::AmendedUnsigned);
    EXPECT_EQ(history.signOff.revision, 2);
    // The revisions hold the contents that were replaced, not the current one. Three contents were
    // written, so two are listed: the first as saved at index 0 and the signed one at index 1.
    ASSERT_EQ(history.revisions.size(), 2);
    EXPECT_EQ(history.revisions[1].revision, 2);
    EXPECT_EQ(history.revisions[1].content.conclusion, QStringLiteral("中度脂肪肝")); // the signed version
    EXPECT_EQ(history.revisions[1].content.name, QStringLiteral("患者甲"));
    // The reason and the role on a kept revision are those of the amendment that replaced it.
    // Revision 2 thus carries the reason given when revision 3 was written.
    EXPECT_EQ(history.revisions[1].reason, QStringLiteral("补充测量结果"));
    EXPECT_EQ(history.revisions[1].who, role(QStringLiteral("zhang")));
    // The same amend() call is recorded as Changed before a signature and as Amended after one.
    // Both events carry the number of the revision they produced, while a signature carries the
    // number it covers.
    EXPECT_EQ(kinds(history), (Kinds {{ExamEventKind::Saved, 1}, {ExamEventKind::Changed, 2}, {ExamEventKind::Signed, 2},
                                      {ExamEventKind::Amended, 3}}));
    QList<qint64> waiting;
    ASSERT_TRUE(chen->unsignedKeys(&waiting));
    EXPECT_EQ(waiting, QList<qint64> {key});

    // Signing again moves the signature from revision 2 to revision 3, and the state returns to
    // Signed.
    ASSERT_TRUE(chen->sign(key).ok);
    history = zhang->history(key);
    EXPECT_EQ(history.signOff.state, SignState::Signed);
    EXPECT_EQ(history.signOff.revision, 3);
    // Gone rows are refused.
    EXPECT_EQ(zhang->amend(key + 1000, amended, QStringLiteral("x")).error, kGoneRefusal);
    EXPECT_EQ(chen->sign(key + 1000).error, kGoneRefusal);
}

TEST_F(SignoffTest, ADoctorsOwnSqlCanForgeOrRewriteNothing)
{
    auto zhang = open(QStringLiteral("zhang"));
    auto chen = open(QStringLiteral("chen"));
    ASSERT_TRUE(zhang && chen);
    const AppendedRows saved = zhang->append(exam(QStringLiteral("患者甲"), QStringLiteral("脂肪肝"), QStringLiteral("e1")));
    ASSERT_TRUE(saved.ok);
    ASSERT_TRUE(chen->sign(saved.patientKey).ok);
    const QString key = QString::number(saved.patientKey);
    // The trail, the revisions and the row are noted before the attempts, to be compared at the
    // end: a statement that failed but still left something behind would show there.
    const ExamHistory before = zhang->history(saved.patientKey, true);
    const TableRow rowBefore = *zhang->row(saved.patientIndex);

    // A plain SQL connection under the doctor's login, without ExamTable in between, so that only
    // the server's own rules stand in the way.
    auto doctor = sql(QStringLiteral("zhang"));
    ASSERT_TRUE(doctor);
    const QString name = quoteField(schema::kName);
    const QString conclusion = quoteField(schema::kConclusion);
    const QString reviewers = PgCluster::reviewerGroup(m_database);
    // These statements are turned down by the server for want of permission, whereas the function
    // calls further down run and answer with an outcome.
    const QStringList refused = {
        // The signed examination's fields.
        QStringLiteral("UPDATE records SET %1 = 'x' WHERE id = %2").arg(name, key),
        QStringLiteral("UPDATE record_large SET %1 = 'x' WHERE rid = %2").arg(conclusion, key),
        QStringLiteral("DELETE FROM records WHERE id = %1").arg(key),
        // The patient ID it was printed with (a send writes only empty ones).
        QStringLiteral("UPDATE records SET %1 = 'forged' WHERE id = %2").arg(quoteField(schema::kPatientId), key),
        // The signature, set or cleared.
        QStringLiteral("INSERT INTO sign_offs(exam_key, exam_id, revision, signer) VALUES (%1, 'e1', 1, 'x')").arg(key),
        QStringLiteral("UPDATE sign_offs SET revision = 0"),
        QStringLiteral("DELETE FROM sign_offs"),
        // The trail and the revisions.
        QStringLiteral("INSERT INTO exam_events(exam_key, exam_id, revision, what, who) VALUES (%1, 'e1', 1, 'signed', 'x')").arg(key),
        QStringLiteral("UPDATE exam_events SET who = 'x'"),
        QStringLiteral("DELETE FROM exam_events"),
        QStringLiteral("INSERT INTO revisions(exam_key, revision, kind) VALUES (%1, 1, 'changed')").arg(key),
        QStringLiteral("UPDATE revisions SET reason = 'x'"),
        QStringLiteral("DELETE FROM revisions"),
        QStringLiteral("UPDATE doctors SET display = 'x'"),
        QStringLiteral("INSERT INTO doctors(role, display) VALUES ('x', 'x')"),
        // Another transaction's drafts are not the doctor's to read.
        QStringLiteral("SELECT * FROM amend_drafts"),
        // Signing through another role.
        QStringLiteral("SET ROLE %1").arg(reviewers),
    };
    // Each statement runs outside a transaction. Inside one, the first failure would make
    // PostgreSQL reject all later statements with a different message, and the match on the
    // refusal text would fail.
    for (const QString& statement : refused) {
        EXPECT_FALSE(doctor->exec(statement)) << statement.toStdString();
        EXPECT_TRUE(kRefused.match(doctor->lastError()).hasMatch())
            << statement.toStdString() << ": " << doctor->lastError().toStdString();
    }
    // The functions run for the doctor but refuse what is not theirs to do.
    QString outcome;
    // The query itself succeeds; the refusal is the value in the outcome column. Checking only
    // that the statement ran would therefore prove nothing about the signature.
    ASSERT_TRUE(doctor->exec(QStringLiteral("SELECT outcome FROM wolan_sign(%1, 0)").arg(key), {},
                             [&](const QVariantList& row) { outcome = row.value(0).toString(); }));
    EXPECT_EQ(outcome, QStringLiteral("not_reviewer"));
    // wolan_amend takes the new content from amend_drafts, and only from a draft of the same
    // transaction, so the insert and the call must share one. A doctor may insert a draft although
    // the SELECT above is refused.
    ASSERT_TRUE(doctor->begin());
    ASSERT_TRUE(doctor->exec(QStringLiteral("INSERT INTO amend_drafts(exam_key, %1) VALUES (%2, 'forged')").arg(conclusion, key)));
    ASSERT_TRUE(doctor->exec(QStringLiteral("SELECT outcome FROM wolan_amend(%1, '')").arg(key), {},
                             [&](const QVariantList& row) { outcome = row.value(0).toString(); }));
    // The examination is signed and the reason is empty, so the draft is not applied although it
    // was accepted into the table.
    EXPECT_EQ(outcome, QStringLiteral("needs_reason"));
    // Committed and not rolled back, so that whatever the refused call left behind is still there
    // for the next step to be tried against.
    ASSERT_TRUE(doctor->commit());
    // A draft left by another transaction is not stored by this one.
    ASSERT_TRUE(doctor->begin());
    // The reason is given this time, so a missing reason cannot be what stops the call; what is
    // lacking is a draft made within this transaction.
    ASSERT_TRUE(doctor->exec(QStringLiteral("SELECT outcome FROM wolan_amend(%1, 'x')").arg(key), {},
                             [&](const QVariantList& row) { outcome = row.value(0).toString(); }));
    EXPECT_EQ(outcome, QStringLiteral("no_draft"));
    doctor->rollback();
    // Only printed and sent are the caller's to write.
    bool written = true;
    // The flag starts as true, so the check below passes only if a row came back and said false. A
    // query without a row would fail the test.
    ASSERT_TRUE(doctor->exec(QStringLiteral("SELECT wolan_record_event(%1, 'signed')").arg(key), {},
                             [&](const QVariantList& row) { written = row.value(0).toBool(); }));
    EXPECT_FALSE(written);

    const ExamHistory after = zhang->history(saved.patientKey, true);
    // Kinds and revision numbers must match one for one, which also shows that the refused calls
    // themselves left no event in the trail.
    EXPECT_EQ(kinds(after), kinds(before));
    EXPECT_EQ(after.revisions.size(), before.revisions.size());
    EXPECT_EQ(after.signOff.state, SignState::Signed);
    EXPECT_EQ(after.signOff.signer, before.signOff.signer);
    const TableRow rowAfter = *zhang->row(saved.patientIndex);
    EXPECT_EQ(rowAfter.exam.conclusion, rowBefore.exam.conclusion);
    EXPECT_EQ(rowAfter.exam.name, rowBefore.exam.name);
}

TEST_F(SignoffTest, TwoRoomsAmendingAtOnceBothEndUpAsRevisionsInOrder)
{
    auto zhang = open(QStringLiteral("zhang"));
    ASSERT_TRUE(zhang);
    const AppendedRows saved = zhang->append(exam(QStringLiteral("患者甲"), QStringLiteral("初稿"), QStringLiteral("e1")));
    ASSERT_TRUE(saved.ok);
    const qint64 key = saved.patientKey;
    // Both threads build their amendments on this first content. The session that read it is
    // closed before they start.
    const Examination first = zhang->row(saved.patientIndex)->exam;
    zhang.reset();

    constexpr int kEach = 6;
    // Shared by both threads, hence atomic. Failures are only counted there and checked once after
    // the joins.
    std::atomic<int> failures {0};
    // Each thread opens its own session, so the two amend through separate connections, as two
    // rooms would, and it is the server that has to put them in order.
    const auto amendMany = [&](const QString& doctor) {
        auto table = open(doctor);
        if (!table) {
            ++failures;
            return;
        }
        for (int i = 0; i < kEach; ++i) {
            // Each round starts from the first content, not from the row as it now stands, so no
            // amendment takes account of the other room's. The remark, such as "li-0" or "wang-5",
            // tells afterwards whose write a kept content is.
            Examination next = first;
            next.remark = QStringLiteral("%1-%2").arg(doctor).arg(i);
            if (!table->amend(key, next).ok)
                ++failures;
        }
    };
    std::thread one(amendMany, QStringLiteral("li"));
    std::thread two(amendMany, QStringLiteral("wang"));
    one.join();
    two.join();
    EXPECT_EQ(failures.load(), 0);

    auto reader = open(QStringLiteral("chen"));
    const ExamHistory history = reader->history(key, true);
    ASSERT_TRUE(history.ok);
    // One save and two times six amendments give revision 13. The twelve contents before it are
    // kept as revisions 1 to 12, and the thirteenth is the row itself.
    EXPECT_EQ(history.currentRevision, 1 + 2 * kEach);
    ASSERT_EQ(history.revisions.size(), 2 * kEach);
    QStringList remarks;
    for (int i = 0; i < history.revisions.size(); ++i) {
        // The numbers must run without gap or repeat. Two amendments that both started from the
        // same revision would break this.
        EXPECT_EQ(history.revisions[i].revision, i + 1);
        remarks << history.revisions[i].content.remark;
    }
    // The current content is not among the revisions, so it is added last to make the list of all
    // thirteen remarks complete.
    remarks << reader->row(saved.patientIndex)->exam.remark;
    // Every content written is kept: the first, each room's, none twice.
    EXPECT_EQ(remarks.first(), QString());
    QStringList written;
    for (const char* doctor : {"li", "wang"}) {
        for (int i = 0; i < kEach; ++i)
            written << QStringLiteral("%1-%2").arg(QLatin1String(doctor)).arg(i);
    }
    // The first remark belongs to the original save and is dropped. How the two rooms interleave
    // differs from run to run, so both lists are sorted and compared only for holding the same
    // twelve entries.
    QStringList kept = remarks.mid(1);
    kept.sort();
    written.sort();
    EXPECT_EQ(kept, written);
    // Each room's own come in its order.
    for (const char* doctor : {"li-", "wang-"}) {
        QStringList own;
        for (const QString& remark : remarks)
            if (remark.startsWith(QLatin1String(doctor)))
                own << remark;
        // With the other room's remarks filtered out, the entry at position i must end in i, for
        // example "li-0", "li-1" up to "li-5", whatever was written in between.
        for (int i = 0; i < own.size(); ++i)
            EXPECT_EQ(own[i], QLatin1String(doctor) + QString::number(i));
    }
    QList<int> eventRevisions;
    for (const ExamEvent& event : history.events)
        eventRevisions << event.revision;
    // One event per content: 1 for the save, then 2 to 13 for the amendments. An event missing,
    // doubled or out of order makes the lists differ.
    QList<int> expected {1};
    for (int r = 2; r <= 1 + 2 * kEach; ++r)
        expected << r;
    EXPECT_EQ(eventRevisions, expected);
}

TEST_F(SignoffTest, ADeletionKeepsTheContentAndASignedMonthGoesOnlyByAReviewer)
{
    auto zhang = open(QStringLiteral("zhang"));
    auto chen = open(QStringLiteral("chen"));
    ASSERT_TRUE(zhang && chen);
    const AppendedRows signedOne = zhang->append(exam(QStringLiteral("患者甲"), QStringLiteral("脂肪肝"), QStringLiteral("e1")));
    const AppendedRows other = zhang->append(exam(QStringLiteral("患者乙"), QStringLiteral("正常"), QStringLiteral("e2")));
    ASSERT_TRUE(signedOne.ok && other.ok);
    ASSERT_TRUE(chen->sign(signedOne.patientKey).ok);
    // Counted once both examinations are in place, so that the refused deletions can be shown to
    // have removed no row at any level.
    const int rows = zhang->rowCount();

    bool holds = false;
    // The year row carries no signature itself; the answer is true because a signed examination
    // lies below it. The unsigned patient's row in the same month answers false.
    ASSERT_TRUE(zhang->holdsSigned(signedOne.yearIndex, &holds));
    EXPECT_TRUE(holds);
    ASSERT_TRUE(zhang->holdsSigned(other.patientIndex, &holds));
    EXPECT_FALSE(holds);
    // Tried at year, month and patient level, since deleting any of them would take the signed
    // examination along.
    for (const int index : {signedOne.yearIndex, signedOne.monthIndex, signedOne.patientIndex}) {
        const SubtreeDeletion refused = zhang->deleteSubtree(index);
        EXPECT_FALSE(refused.ok) << index;
        EXPECT_EQ(refused.refusal, kSignedSubtreeRefusal) << index;
    }
    EXPECT_EQ(zhang->rowCount(), rows);

    // The unsigned one goes by a doctor, the signed month by the reviewer.
    ASSERT_TRUE(zhang->deleteSubtree(other.patientIndex).ok);
    ASSERT_TRUE(chen->deleteSubtree(signedOne.monthIndex).ok);
    // The month and the signed patient are gone and only the row above them is left.
    EXPECT_EQ(chen->rowCount(), 1);

    // A new examination cannot take the deleted one's identity (and with
    // it its signature); only the administrator brings it back.
    EXPECT_FALSE(zhang->append(exam(QStringLiteral("冒名"), QStringLiteral("正常"), QStringLiteral("e1"))).ok);
    // Still one row: the refused append has not left a new month row behind without a patient in
    // it.
    EXPECT_EQ(chen->rowCount(), 1);
    EXPECT_TRUE(zhang->undelete(QStringLiteral("e1")).refused);
    // This session is the owner's, the one login in this test whose undelete() is accepted. An ID
    // that was never deleted is answered as gone, not restored as something empty.
    auto owner = open(QString());
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->undelete(QStringLiteral("zz")).error, kGoneRefusal);
    const UndeleteResult back = owner->undelete(QStringLiteral("e1"));
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    // The place and the key are taken from the result of undelete() and not from the first append,
    // so the test does not rely on the row coming back under its old key.
    const std::optional<TableRow> row = zhang->row(back.itemIndex);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->exam.conclusion, QStringLiteral("脂肪肝"));
    EXPECT_EQ(row->exam.examId, QStringLiteral("e1"));
    const ExamHistory history = zhang->history(back.key, true);
    ASSERT_TRUE(history.ok);
    // Deleting and undeleting do not change the content, so the revision stays at 1 through all
    // four events, and the signature on revision 1 still holds afterwards.
    EXPECT_EQ(kinds(history), (Kinds {{ExamEventKind::Saved, 1}, {ExamEventKind::Signed, 1}, {ExamEventKind::Deleted, 1},
                                      {ExamEventKind::Undeleted, 1}}));
    EXPECT_EQ(history.events[2].who, role(QStringLiteral("chen")));
    EXPECT_EQ(history.signOff.state, SignState::Signed);
    // The content kept by the deletion remains as a revision after the row is back, its picture
    // included.
    ASSERT_EQ(history.revisions.size(), 1);
    EXPECT_EQ(history.revisions[0].content.picture, exam(QString(), QString(), QStringLiteral("e1")).picture);
    // Once the examination is back there is nothing left to undelete, and a second call must not
    // make another copy of it.
    EXPECT_TRUE(owner->undelete(QStringLiteral("e1")).refused);
    const CheckResult check = owner->check();
    EXPECT_TRUE(check.ok) << check.problem.toStdString();
}

// The story of an examination as the copies must keep it: every event and
// revision with who, what, when (to the millisecond) and why, and the
// signature.
QStringList storyOf(const ExamTable& table, const QString& examId)
{
    // A failed search and a key of zero both give the single line "missing". The key is used only
    // to fetch the history and stays out of the story, because it differs from copy to copy.
    qint64 key = 0;
    if (!table.findExamination(examId, &key) || key == 0)
        return {QStringLiteral("missing")};
    const ExamHistory history = table.history(key, true);
    QStringList story {QStringLiteral("ok %1 revision %2").arg(history.ok).arg(history.currentRevision)};
    for (const ExamEvent& event : history.events)
        story << QStringLiteral("event %1 %2 %3 %4 %5")
                     .arg(event.at.toMSecsSinceEpoch())
                     .arg(event.who, eventKindName(event.what))
                     .arg(event.revision)
                     .arg(event.reason);
    // The picture enters by its size only, which keeps the lines readable when a comparison fails.
    for (const ExamRevision& revision : history.revisions)
        story << QStringLiteral("revision %1 %2 %3 %4 %5 %6")
                     .arg(revision.revision)
                     .arg(revision.at.toMSecsSinceEpoch())
                     .arg(revision.who, revision.reason, revision.content.conclusion)
                     .arg(revision.content.picture.size());
    story << QStringLiteral("signed %1 %2 %3 %4")
                 .arg(int(history.signOff.state))
                 .arg(history.signOff.signer)
                 .arg(history.signOff.at.toMSecsSinceEpoch())
                 .arg(history.signOff.revision);
    return story;
}

// A copy carries the trail both ways: from the department into a ".edb"
// and from that file into another department database, each examination's
// story unchanged although the keys of the copies differ from the source's.
TEST_F(SignoffTest, ACopyKeepsEveryExaminationsStory)
{
    auto zhang = open(QStringLiteral("zhang"));
    auto li = open(QStringLiteral("li"));
    auto chen = open(QStringLiteral("chen"));
    ASSERT_TRUE(zhang && li && chen);
    // The three examinations end in different states: c1 signed and then amended with a reason, c2
    // deleted, c3 changed without ever being signed.
    const AppendedRows first = zhang->append(exam(QStringLiteral("患者甲"), QStringLiteral("脂肪肝"), QStringLiteral("c1")));
    const AppendedRows gone = zhang->append(exam(QStringLiteral("患者乙"), QStringLiteral("正常"), QStringLiteral("c2")));
    const AppendedRows third = li->append(exam(QStringLiteral("患者丙"), QStringLiteral("胆囊炎"), QStringLiteral("c3")));
    ASSERT_TRUE(first.ok && gone.ok && third.ok);
    ASSERT_TRUE(chen->sign(first.patientKey).ok);
    ASSERT_TRUE(li->amend(first.patientKey, exam(QStringLiteral("患者甲"), QStringLiteral("中度脂肪肝"), QStringLiteral("c1")),
                          QStringLiteral("补充结论"))
                    .ok);
    ASSERT_TRUE(zhang->amend(third.patientKey, exam(QStringLiteral("患者丙"), QStringLiteral("慢性胆囊炎"), QStringLiteral("c3")))
                    .ok);
    // A deleted row leaves a gap in the keys the copies do not have.
    ASSERT_TRUE(zhang->deleteSubtree(zhang->placeOfRow(gone.patientKey).itemIndex).ok);

    // Declared before the tables opened on the copies. Locals are destroyed in reverse order, so
    // the file is closed before its directory is removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("副本.edb"));
    auto owner = open(QString());
    ASSERT_TRUE(owner);
    QString error;
    ASSERT_TRUE(copyIntoDatabase(*owner, file, &error)) << error.toStdString();
    auto copied = ExamTable::open(file, &error);
    ASSERT_TRUE(copied) << error.toStdString();
    const QString again = freshDatabase();
    // The second copy is made from the file and not from the source, so anything the first copy
    // dropped would be missing here too.
    ASSERT_TRUE(copyIntoDatabase(*copied, again, &error)) << error.toStdString();
    auto back = ExamTable::open(again, &error);
    ASSERT_TRUE(back) << error.toStdString();

    for (const QString id : {QStringLiteral("c1"), QStringLiteral("c3")}) {
        const QStringList story = storyOf(*owner, id);
        // Guards the comparisons below, since two stories saying "missing" would be equal. A full
        // one is longer: c1 has a heading, three events, one revision and the signature line, six
        // in all.
        ASSERT_GT(story.size(), 3) << id.toStdString();
        EXPECT_EQ(storyOf(*copied, id), story) << id.toStdString();
        EXPECT_EQ(storyOf(*back, id), story) << id.toStdString();
    }
    // The deleted examination's kept content went along: the administrator
    // brings it back from the second department database.
    const UndeleteResult undeleted = back->undelete(QStringLiteral("c2"));
    ASSERT_TRUE(undeleted.ok) << undeleted.error.toStdString();
    EXPECT_EQ(back->row(undeleted.itemIndex)->exam.conclusion, QStringLiteral("正常"));
}

// The tool's commands on the department database, as the role in the
// address: refusals are one line and change nothing.
TEST_F(SignoffTest, TheToolSignsAmendsAndTellsTheStoryAsTheRoleInTheAddress)
{
    auto zhang = open(QStringLiteral("zhang"));
    ASSERT_TRUE(zhang);
    const AppendedRows saved = zhang->append(exam(QStringLiteral("患者甲"), QStringLiteral("脂肪肝"), QStringLiteral("e1")));
    ASSERT_TRUE(saved.ok);
    // The tool is given the index of the row, while the checks through ExamTable use its key.
    const QString index = QString::number(saved.patientIndex);

    const ToolRun refused = tool({QStringLiteral("sign"), address(QStringLiteral("li")), index});
    EXPECT_EQ(refused.exitCode, 1);
    // The whole error output is compared, so it must be the refusal and one line break with
    // nothing around it.
    EXPECT_EQ(refused.err, kNotReviewerRefusal + QLatin1Char('\n'));
    EXPECT_EQ(zhang->history(saved.patientKey).signOff.state, SignState::NotSigned);
    const ToolRun signing = tool({QStringLiteral("sign"), address(QStringLiteral("chen")), index});
    ASSERT_EQ(signing.exitCode, 0) << signing.err.toStdString();
    EXPECT_EQ(signing.out, QStringLiteral("signed 项目索引 %1 revision 1\n").arg(index));

    const ToolRun unreasoned = tool({QStringLiteral("amend"), address(QStringLiteral("li")), index, QStringLiteral("诊断=轻度脂肪肝")});
    EXPECT_EQ(unreasoned.exitCode, 1);
    EXPECT_EQ(unreasoned.err, kNeedsReasonRefusal + QLatin1Char('\n'));
    EXPECT_EQ(zhang->row(saved.patientIndex)->exam.conclusion, QStringLiteral("脂肪肝"));
    const ToolRun amended = tool({QStringLiteral("amend"), address(QStringLiteral("li")), index, QStringLiteral("诊断=轻度脂肪肝"),
                                  QStringLiteral("--reason"), QStringLiteral("复核")});
    ASSERT_EQ(amended.exitCode, 0) << amended.err.toStdString();
    EXPECT_EQ(amended.out, QStringLiteral("amended 项目索引 %1 revision 2\n").arg(index));

    // Asked as wang, who had no part in this examination: reading the story is not limited to its
    // writer or reviewer.
    const ToolRun story = tool({QStringLiteral("history"), address(QStringLiteral("wang")), index});
    ASSERT_EQ(story.exitCode, 0) << story.err.toStdString();
    QStringList lines;
    // Everything up to the first tab is cut off and not compared; the remaining columns are role,
    // kind, revision and, where there is one, the reason.
    for (const QString& line : story.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.section(QLatin1Char('\t'), 1);
    // Events come first, then the kept revisions. The amendment shows up twice, as the event that
    // reached revision 2 and as the replaced revision 1, both with its role and reason.
    EXPECT_EQ(lines, (QStringList {
                         QStringLiteral("%1(张医生)\tsaved\t1").arg(role(QStringLiteral("zhang"))),
                         QStringLiteral("%1(陈主任)\tsigned\t1").arg(role(QStringLiteral("chen"))),
                         QStringLiteral("%1(李医生)\tamended\t2\t复核").arg(role(QStringLiteral("li"))),
                         QStringLiteral("%1(李医生)\trevision-amended\t1\t复核").arg(role(QStringLiteral("li"))),
                     }));

    // Deleted by the reviewer, brought back by the administrator alone.
    ASSERT_EQ(tool({QStringLiteral("delete"), address(QStringLiteral("zhang")), index}).err,
              kSignedSubtreeRefusal + QLatin1Char('\n'));
    ASSERT_EQ(tool({QStringLiteral("delete"), address(QStringLiteral("chen")), index}).exitCode, 0);
    const ToolRun byDoctor = tool({QStringLiteral("undelete"), address(QStringLiteral("chen")), QStringLiteral("e1")});
    EXPECT_EQ(byDoctor.exitCode, 1);
    EXPECT_EQ(byDoctor.err.count(QLatin1Char('\n')), 1);
    const ToolRun back = tool({QStringLiteral("undelete"), m_owner, QStringLiteral("e1")});
    ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
    EXPECT_EQ(back.out, QStringLiteral("undeleted 项目索引 %1\n").arg(index));
    // The key is looked up again from the row, because the restored row need not have the key it
    // was first saved under.
    EXPECT_EQ(zhang->history(zhang->row(saved.patientIndex)->key).events.last().what, ExamEventKind::Undeleted);
}

// The connection cut at each step of an amendment and of a signature
// (the server acting on what it got, its answer lost): the examination is
// then as it was or wholly as changed, never half.
TEST_F(SignoffTest, ACutDuringSignOrAmendLeavesTheOldOrTheNewStateNeverHalf)
{
    auto zhang = open(QStringLiteral("zhang"));
    ASSERT_TRUE(zhang);
    const AppendedRows saved = zhang->append(exam(QStringLiteral("患者甲"), QStringLiteral("初稿"), QStringLiteral("e1")));
    ASSERT_TRUE(saved.ok);
    const qint64 key = saved.patientKey;
    // Only the session under test goes through the proxy. zhang stays connected to the server
    // directly, so the state can still be read after each cut.
    TcpProxy proxy(cluster().port());
    ASSERT_TRUE(proxy.start());
    const auto proxied = [&](const QString& name) {
        QString error;
        // The port is replaced together with its colon and slash, so the same digits elsewhere in
        // the address are left alone. The address is copied first because replace() changes the
        // string in place.
        auto table = ExamTable::open(QString(address(name)).replace(QStringLiteral(":%1/").arg(cluster().port()),
                                                                    QStringLiteral(":%1/").arg(proxy.port())),
                                     &error);
        // An ASSERT would need a function returning void, so the lambda only reports the failure
        // and the loop stops on the null table.
        EXPECT_TRUE(table) << error.toStdString();
        return table;
    };

    // cutAfter is the text in the client's traffic after which the connection is cut; sign chooses
    // between the two operations.
    struct Step {
        const char* cutAfter;
        bool sign;
    };
    const Step steps[] = {
        {"amend_drafts", false}, {"wolan_amend", false}, {"COMMIT", false},
        {"wolan_sign", true},    {"COMMIT", true},
    };
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.cutAfter) + (step.sign ? " (sign)" : " (amend)"));
        // Taken anew for every step, because an earlier step may have gone through and moved the
        // revision or the events.
        const ExamHistory before = zhang->history(key, true);
        // Each step writes a remark of its own, so finding it in the row afterwards shows that
        // this very amendment was stored and not an earlier one.
        const QString remark = QStringLiteral("第%1次").arg(++number);
        auto table = proxied(step.sign ? QStringLiteral("chen") : QStringLiteral("li"));
        ASSERT_TRUE(table);
        // Armed only after the table is open, so that the cut falls in the operation and not in
        // the traffic of logging in.
        proxy.cutAfterClientSends(step.cutAfter);
        Examination next = zhang->row(saved.patientIndex)->exam;
        const QString previous = next.remark;
        next.remark = remark;
        const RevisionResult result = step.sign ? table->sign(key) : table->amend(key, next, QStringLiteral("修订"));
        // Without this check a call that failed for some other reason would pass as a cut. The
        // client must report failure even where the server completed the work, since its answer
        // never arrived.
        EXPECT_TRUE(proxy.cutDone());
        EXPECT_FALSE(result.ok);
        table.reset();

        const ExamHistory after = zhang->history(key, true);
        ASSERT_TRUE(after.ok);
        const QString stored = zhang->row(saved.patientIndex)->exam.remark;
        if (step.sign) {
            // The signature counts as stored if it names the current revision and the state is
            // Signed. The trail must then have exactly one more event, and otherwise none.
            const bool kept = after.signOff.revision == before.currentRevision && after.signOff.state == SignState::Signed;
            EXPECT_EQ(after.events.size(), before.events.size() + (kept ? 1 : 0));
            EXPECT_EQ(after.currentRevision, before.currentRevision);
            if (QByteArray(step.cutAfter) == "COMMIT")
                EXPECT_TRUE(kept);
        } else {
            const bool changed = stored == remark;
            // Row, revision number, kept revisions and events must all have moved by one or not at
            // all; a difference between them would be a half-written amendment.
            EXPECT_EQ(after.currentRevision, before.currentRevision + (changed ? 1 : 0));
            EXPECT_EQ(after.revisions.size(), before.revisions.size() + (changed ? 1 : 0));
            EXPECT_EQ(after.events.size(), before.events.size() + (changed ? 1 : 0));
            if (changed)
                EXPECT_EQ(after.revisions.last().content.remark, previous);
            // Until COMMIT is sent, PostgreSQL rolls back the open transaction when the connection
            // is lost. Once it has been received the change stands, so of the three amendments
            // only the third is stored, and its remark ends up in the row.
            if (QByteArray(step.cutAfter) == "COMMIT")
                EXPECT_TRUE(changed);
            else
                EXPECT_FALSE(changed);
        }
        // Run after every step, so that damage is reported under the step that caused it.
        const CheckResult check = zhang->check();
        EXPECT_TRUE(check.ok) << check.problem.toStdString();
    }
    proxy.stop();
}

} // namespace
} // namespace wolan::test
