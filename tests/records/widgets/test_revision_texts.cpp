// The texts the record page shows of an examination's history: one line
// per event, who wrote and who signed it, and where its review stands, on
// a department database and on a file.
#include "records/widgets/revision_panel.h"

#include <gtest/gtest.h>

using namespace wolan;

namespace {

// The 12 seconds are there to be dropped: the expected lines below show this time as 09:30.
const QDateTime kAt(QDate(2027, 1, 5), QTime(9, 30, 12));

// Builds the history behind one row of the people and state test. Only the state and the current
// revision vary; the writer, the signer and the time stay fixed, so the rows can share their
// expected texts.
ExamHistory historyOf(SignState state, int currentRevision)
{
    ExamHistory h;
    h.ok = true;
    h.currentRevision = currentRevision;
    h.writer = QStringLiteral("wang");
    h.writerDisplay = QStringLiteral("王医生");
    h.signOff.state = state;
    // Without a signature the signer, time and revision keep their defaults, and the people line
    // must then end after the writer.
    if (state != SignState::NotSigned) {
        h.signOff.signer = QStringLiteral("li");
        h.signOff.signerDisplay = QStringLiteral("李主任");
        h.signOff.at = kAt;
        // Stays 1 whatever the current revision is: the amended row passes 2, so its signature
        // belongs to an earlier revision.
        h.signOff.revision = 1;
    }
    return h;
}

} // namespace

TEST(RevisionTexts, AnEventLineSaysWhenWhoWhatAndWhichRevision)
{
    struct Case {
        const char* what;
        ExamEvent event;
        QString line;
    };
    // Events are filled by position: time, role, display name, kind, revision, reason. An empty or
    // blank display name falls back to the role, so " " gives room1; an empty reason adds nothing
    // after the revision.
    const Case cases[] = {
        {"a save on a file", {kAt, QStringLiteral("检查张三"), QString(), ExamEventKind::Saved, 1, QString()},
         QStringLiteral("2027-01-05 09:30  检查张三  记录  第1版")},
        {"a signature by display name",
         {kAt, QStringLiteral("li"), QStringLiteral("李主任"), ExamEventKind::Signed, 2, QString()},
         QStringLiteral("2027-01-05 09:30  李主任  审核签名  第2版")},
        {"an amendment with its reason",
         {kAt, QStringLiteral("wang"), QStringLiteral("王医生"), ExamEventKind::Amended, 3, QStringLiteral("补充结论")},
         QStringLiteral("2027-01-05 09:30  王医生  修订  第3版  原因：补充结论")},
        {"a role without a display name", {kAt, QStringLiteral("room1"), QStringLiteral(" "), ExamEventKind::Printed, 1, QString()},
         QStringLiteral("2027-01-05 09:30  room1  打印  第1版")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(revisiontext::eventLine(c.event).toStdString(), c.line.toStdString());
    }
}

TEST(RevisionTexts, ThePeopleAndTheStateFollowTheSignature)
{
    struct Case {
        const char* what;
        SignState state;
        int revision;
        // True for a department database, false for a file; only the state text takes it.
        bool shared;
        QString people, stateText;
    };
    // The gap before 审核 is a full-width space, which the comparison needs exactly.
    const QString signedBy = QStringLiteral("记录：王医生　审核：李主任 2027-01-05 09:30");
    // Unsigned rows differ by storage: a database awaits review, while a file shows nothing at
    // revision 1 and 第3版 at revision 3.
    const Case cases[] = {
        {"never signed", SignState::NotSigned, 1, true, QStringLiteral("记录：王医生"), QStringLiteral("待审核")},
        {"signed", SignState::Signed, 1, true, signedBy, QStringLiteral("已审核")},
        {"amended since", SignState::AmendedUnsigned, 2, true, signedBy, QStringLiteral("已修订，待重新审核")},
        {"a file as saved", SignState::NotSigned, 1, false, QStringLiteral("记录：王医生"), QString()},
        {"a file corrected twice", SignState::NotSigned, 3, false, QStringLiteral("记录：王医生"), QStringLiteral("第3版")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ExamHistory h = historyOf(c.state, c.revision);
        EXPECT_EQ(revisiontext::peopleLine(h).toStdString(), c.people.toStdString());
        EXPECT_EQ(revisiontext::stateText(h, c.shared).toStdString(), c.stateText.toStdString());
    }
}
