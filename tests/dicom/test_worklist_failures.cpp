// The worklist query when things go wrong: a provider that is stopped,
// slow, silent, answers garbage, reports a failure, or sends answers that
// are broken or cannot be read; and the dataset reader on bad bytes. Each
// gives one line of reason (timeouts say so) within its bound, never a
// crash.
#include "dicom/worklist.h"

#include "support/worklist_peer.h"

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

const QString kStation = QStringLiteral("WOLANWS");

// Builds the query most tests here send. Its date is the day answer() puts in the scheduled step,
// so an answer read correctly also belongs to the day asked for; a test that needs another day
// changes q.date afterwards.
dicom::WorklistQuery queryTo(const dicom::Peer& peer, int timeout)
{
    dicom::WorklistQuery q;
    q.ownAeTitle = kStation;
    q.provider = peer;
    q.date = QDate(2024, 5, 1);
    q.timeoutSeconds = timeout;
    return q;
}

// An answer identifier as a provider sends it.
QByteArray answer(const char* charset, const char* name, const char* birth = "19800115",
                  const char* time = "083000", const char* patientId = "PID1")
{
    DcmDataset dataset;
    // A null charset leaves the element out altogether, which is not the same as an empty value.
    if (charset)
        dataset.putAndInsertString(DCM_SpecificCharacterSet, charset);
    dataset.putAndInsertString(DCM_PatientName, name);
    dataset.putAndInsertString(DCM_PatientID, patientId);
    dataset.putAndInsertString(DCM_PatientBirthDate, birth);
    dataset.putAndInsertString(DCM_PatientSex, "F");
    dataset.putAndInsertString(DCM_AccessionNumber, "ACC1");
    dataset.putAndInsertString(DCM_StudyInstanceUID, "1.2.3.4");
    dataset.putAndInsertString(DCM_RequestedProcedureDescription, "Abdomen");
    DcmItem* step = nullptr;
    // Item 0 does not exist yet, so this creates the sequence and its item. The dataset owns the
    // item; step only points into it.
    dataset.findOrCreateSequenceItem(DCM_ScheduledProcedureStepSequence, step, 0);
    step->putAndInsertString(DCM_Modality, "US");
    step->putAndInsertString(DCM_ScheduledStationAETitle, "WOLANWS");
    step->putAndInsertString(DCM_ScheduledProcedureStepStartDate, "20240501");
    step->putAndInsertString(DCM_ScheduledProcedureStepStartTime, time);
    return implicitLittleEndian(dataset);
}

// The shape shared by failed queries: not ok, no entries, and one line that begins with the fixed
// prefix. The checks are EXPECTs, so the calling test goes on to its own checks on the reason and
// the time.
void expectOneLine(const dicom::WorklistResult& result)
{
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.entries.isEmpty());
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("工作列表查询失败："))) << result.error.toStdString();
    EXPECT_FALSE(result.error.contains(QLatin1Char('\n'))) << result.error.toStdString();
}

TEST(WorklistFailures, StoppedProviderIsRefusedAtOnce)
{
    WorklistPeer peer;
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    // The address is taken while the provider runs and used once it has stopped, so the port is a
    // real one with nobody listening.
    const dicom::Peer address = peer.peer();
    peer.stop();
    QElapsedTimer clock;
    clock.start();
    const dicom::WorklistResult result = dicom::queryWorklist(queryTo(address, 3));
    expectOneLine(result);
    EXPECT_TRUE(result.error.contains(QStringLiteral("连接被拒绝"))) << result.error.toStdString();
    // The bound equals the 3 s timeout, so a refusal that was only noticed by waiting the timeout
    // out would fail here.
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(WorklistFailures, UnreachableProviderTimesOut)
{
    UnansweredPort unanswered;
    ASSERT_NE(unanswered.port(), 0);
    QElapsedTimer clock;
    clock.start();
    const dicom::WorklistResult result = dicom::queryWorklist(queryTo(unanswered.peer(), 2));
    const qint64 elapsed = clock.elapsed();
    expectOneLine(result);
    EXPECT_TRUE(result.error.contains(QStringLiteral("超时"))) << result.error.toStdString();
    EXPECT_LT(elapsed, 6000) << "the timeout is 2 s";
}

TEST(WorklistFailures, SlowProviderTimesOut)
{
    WorklistPeer peer;
    WorklistPeer::Options options;
    options.sleepBeforeFind = 6;
    ASSERT_TRUE(peer.start(options)) << peer.error().toStdString();
    QElapsedTimer clock;
    clock.start();
    const dicom::WorklistResult result = dicom::queryWorklist(queryTo(peer.peer(), 1));
    const qint64 elapsed = clock.elapsed();
    expectOneLine(result);
    EXPECT_TRUE(result.error.contains(QStringLiteral("超时"))) << result.error.toStdString();
    // The bound lies below the provider's 6 s sleep: passing means the client gave up by itself
    // and did not wait for the late answer.
    EXPECT_LT(elapsed, 5000) << "the provider sleeps 6 s, the timeout is 1 s";
}

TEST(WorklistFailures, SilentPeerTimesOut)
{
    RawDicomPeer silent(RawDicomPeer::Mode::Silent);
    ASSERT_TRUE(silent.start());
    QElapsedTimer clock;
    clock.start();
    const dicom::WorklistResult result = dicom::queryWorklist(queryTo(silent.peer(), 2));
    const qint64 elapsed = clock.elapsed();
    expectOneLine(result);
    EXPECT_TRUE(result.error.contains(QStringLiteral("超时"))) << result.error.toStdString();
    // The lower bound shows that the query really waited for the silent peer; an early failure of
    // another kind would end well before 1.5 s.
    EXPECT_GE(elapsed, 1500);
    EXPECT_LT(elapsed, 6000);
}

TEST(WorklistFailures, GarbageInsteadOfAnAssociation)
{
    RawDicomPeer garbage(RawDicomPeer::Mode::Garbage);
    ASSERT_TRUE(garbage.start());
    QElapsedTimer clock;
    clock.start();
    const dicom::WorklistResult result = dicom::queryWorklist(queryTo(garbage.peer(), 3));
    expectOneLine(result);
    EXPECT_LT(clock.elapsed(), 6000);
}

TEST(WorklistFailures, AnswersFromARawPeerAreRead)
{
    // Two pending answers, 0xFF00 and 0xFF01, each in its own character set. The second character
    // of the GB18030 name ends in the byte 0x5C, which is also the backslash that separates DICOM
    // values, so splitting before decoding would cut the name. The other answer gives its time as
    // 0830, without seconds.
    RawDicomPeer peer(RawDicomPeer::Mode::Answers,
                      {{0xFF00, answer("GB18030", "Wang^Cheng=\xcd\xf5^\x81\x5c", "19920229", "140000", "P2")},
                       {0xFF01, answer("ISO_IR 192", "Zhang^San=\xe5\xbc\xa0^\xe4\xb8\x89", "19800115", "0830", "P1")}});
    ASSERT_TRUE(peer.start());
    const dicom::WorklistResult result = dicom::queryWorklist(queryTo(peer.peer(), 3));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.entries.size(), 2);
    // The 14:00 answer was sent first, yet the 08:30 one is expected in front: the order of
    // arrival is not the order of the entries.
    EXPECT_EQ(result.entries[0].name, QStringLiteral("张三"));
    EXPECT_EQ(result.entries[0].scheduledStart, QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    EXPECT_EQ(result.entries[1].name, QStringLiteral("王乗"));
    EXPECT_EQ(result.entries[1].birthDate, QDate(1992, 2, 29));
}

TEST(WorklistFailures, BrokenDatasetIsAnError)
{
    QByteArray broken = answer("ISO_IR 192", "Zhang^San");
    broken.chop(7);
    // The length bytes f0 ff ff 7f are little endian for 0x7FFFFFF0, or 2147483632 bytes, and no
    // value follows them.
    broken += QByteArray("\x10\x00\x20\x00\xf0\xff\xff\x7f", 8); // (0010,0020) claiming 2 GB
    RawDicomPeer peer(RawDicomPeer::Mode::Answers, {{0xFF00, broken}});
    ASSERT_TRUE(peer.start());
    const dicom::WorklistResult result = dicom::queryWorklist(queryTo(peer.peer(), 3));
    expectOneLine(result);
}

TEST(WorklistFailures, UnknownCharsetAmongGoodAnswers)
{
    RawDicomPeer peer(RawDicomPeer::Mode::Answers,
                      {{0xFF00, answer("ISO_IR 192", "Good^One")}, {0xFF00, answer("KOI8-R", "Bad^One")}});
    ASSERT_TRUE(peer.start());
    const dicom::WorklistResult result = dicom::queryWorklist(queryTo(peer.peer(), 3));
    // One unreadable answer does not fail the query: ok stays true, the good entry is kept, and
    // error names the character set. A caller that looks at error only when ok is false would miss
    // this.
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].name, QStringLiteral("Good One"));
    EXPECT_TRUE(result.error.contains(QStringLiteral("KOI8-R"))) << result.error.toStdString();
}

TEST(WorklistFailures, PendingWithoutDatasetAndFailureStatus)
{
    // The failure status comes as the only response, without a dataset, and its code must appear
    // in the message in hexadecimal.
    RawDicomPeer failing(RawDicomPeer::Mode::Answers, {{0xA700, QByteArray()}});
    ASSERT_TRUE(failing.start());
    const dicom::WorklistResult result = dicom::queryWorklist(queryTo(failing.peer(), 3));
    expectOneLine(result);
    EXPECT_TRUE(result.error.contains(QStringLiteral("0xA700"))) << result.error.toStdString();

    // A pending status promises a dataset, so one without it must not pass for an empty worklist.
    RawDicomPeer empty(RawDicomPeer::Mode::Answers, {{0xFF00, QByteArray()}});
    ASSERT_TRUE(empty.start());
    const dicom::WorklistResult none = dicom::queryWorklist(queryTo(empty.peer(), 3));
    EXPECT_FALSE(none.ok);
    EXPECT_FALSE(none.error.isEmpty());
}

TEST(WorklistFailures, AnswersForAnotherDayAreLeftOut)
{
    QByteArray otherDay = answer("ISO_IR 192", "Other^Day");
    RawDicomPeer peer(RawDicomPeer::Mode::Answers, {{0xFF00, answer("ISO_IR 192", "Right^Day")}});
    ASSERT_TRUE(peer.start());
    dicom::WorklistQuery q = queryTo(peer.peer(), 3);
    // The answer's step is on 1 May and the query asks for 2 May, so the entry has to be dropped
    // on our side. An empty list is then a success, not an error.
    q.date = QDate(2024, 5, 2); // the raw peer ignores the key
    const dicom::WorklistResult result = dicom::queryWorklist(q);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.entries.isEmpty());
}

struct BadBytes {
    const char* label;
    QByteArray bytes;
};

TEST(EntriesFromBytes, BadBytesGiveAMessage)
{
    QByteArray good = answer("ISO_IR 192", "Zhang^San");
    // The preamble row is 128 zero bytes and the DICM marker with no data behind. The huge length
    // is ff ff ff fe, little endian for 0xFEFFFFFF, with only 16 bytes following. The bad time
    // 256100 has hour 25 and minute 61.
    const BadBytes rows[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("hello, this is no DICOM")},
        {"preamble only", QByteArray(132, '\0').replace(128, 4, "DICM")},
        {"cut in the middle", good.left(good.size() / 2)},
        {"huge length", QByteArray("\x10\x00\x10\x00\xff\xff\xff\xfe", 8) + QByteArray(16, 'A')},
        {"unknown charset", answer("ISO_IR 999", "Zhang^San")},
        {"bad time", answer("ISO_IR 192", "Zhang^San", "19800115", "256100")},
        {"bad UTF-8 name", answer("ISO_IR 192", "Zhang\xff")},
        {"no scheduled step", [] {
             // Patient data alone is not enough: without a scheduled step there is no entry.
             DcmDataset dataset;
             dataset.putAndInsertString(DCM_PatientName, "Zhang^San");
             return implicitLittleEndian(dataset);
         }()},
    };
    // EXPECTs let the remaining rows run after one fails, and the label tells which row it was.
    for (const BadBytes& row : rows) {
        const dicom::WorklistResult result = dicom::entriesFromBytes(row.bytes);
        EXPECT_FALSE(result.ok) << row.label;
        EXPECT_TRUE(result.entries.isEmpty()) << row.label;
        EXPECT_FALSE(result.error.isEmpty()) << row.label;
        EXPECT_FALSE(result.error.contains(QLatin1Char('\n'))) << row.label << ": " << result.error.toStdString();
    }
}

// A birth date that is no date does not cost the entry: it is read with
// no birth date (its age is then empty).
TEST(EntriesFromBytes, ABirthDateThatIsNoDateIsNone)
{
    // 19801340 would be month 13, day 40. Unlike the bad start time in the rows above, it leaves
    // the entry usable.
    const dicom::WorklistResult result = dicom::entriesFromBytes(answer("ISO_IR 192", "Zhang^San", "19801340"));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_FALSE(result.entries[0].birthDate.isValid());
    EXPECT_EQ(result.entries[0].name, QStringLiteral("Zhang San"));
}

TEST(EntriesFromBytes, GoodBareDataset)
{
    const dicom::WorklistResult result = dicom::entriesFromBytes(answer("GB18030", "Li^Si=\xc0\xee^\xcb\xc4"));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.entries.size(), 1);
    // The name has two groups divided by "=". The ideographic one after it wins over "Li^Si", and
    // its "^" is dropped, whereas a name with only the alphabetic group gets a space there, as in
    // "Zhang San".
    EXPECT_EQ(result.entries[0].name, QStringLiteral("李四"));
    // The "F" that answer() writes is read as 2.
    EXPECT_EQ(result.entries[0].sex, 2);
    EXPECT_EQ(result.entries[0].requestedProcedure, QStringLiteral("Abdomen"));
}

} // namespace
