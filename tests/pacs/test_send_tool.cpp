// wolanws-tool send through the real program against storescp: the stored
// examination's picture and printed report arrive as one study and their
// UIDs are printed; the study UID it derives stays the same from one send
// to the next; an archive that is not there or refuses a file exits 2 with
// one line; a wrong command line exits 1.
#include "pacs_support.h"

#include "dicom/dicom_uid.h"
#include "platform/gbk.h"
#include "platform/record_store.h"
#include "records/exam_table.h"
#include "records/schema.h"
#include "support/files.h"
#include "support/storage_peer.h"
#include "support/tool_run.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

// Runs the tool's send command as a separate program against a test archive and judges it by what
// a caller sees: exit code, stdout, stderr and the files that arrived. Each test starts from its
// own temporary folder, where SetUp creates a database with one examination and keeps the row
// indices it was given. send() builds the command line from those indices, so it depends on SetUp
// having succeeded. The wrong command lines are run without it, since they must leave out or spoil
// single arguments.
class SendTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test sends with an index
        // still at -1.
        ASSERT_TRUE(schema::createDatabase(m_database));
        // The store is local to SetUp: the exclusive hold on the database ends with it, before the
        // tool has to open the same file.
        auto store = RecordStore::open(m_database, QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        Examination exam = sampleExamination(QStringLiteral("司马琝"));
        // The picture is what makes an image object go out beside the report; the tests count on
        // two UIDs for this examination.
        exam.picture = jpeg::encode(gradientPicture(240, 180), 85);
        const AppendedRows rows = ExamTable(*store).append(exam);
        ASSERT_TRUE(rows.ok);
        m_patient = rows.patientIndex;
        m_month = rows.monthIndex;
    }

    // `more` goes after a command line that is already complete, so a test passes only the option
    // it varies.
    ToolRun send(const dicom::Peer& archive, const QStringList& more = {})
    {
        return runTool(QStringList {QStringLiteral("send"), m_database, QString::number(m_patient), QStringLiteral("--aet"),
                                    QStringLiteral("WOLANWS"), QStringLiteral("--peer"), archive.text()}
                           + more,
                       toolEnvironment(m_dir.path()));
    }

    // Must stay declared before m_database, whose initializer asks it for a path.
    QTemporaryDir m_dir;
    QString m_database = m_dir.filePath(QStringLiteral("检查.edb"));
    int m_patient = -1;
    int m_month = -1;
};

TEST_F(SendTool, PrintsTheUidsTheArchiveAcknowledged)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start()) << archive.error().toStdString();
    QString studyUid;
    // Both passes send the same examination to the same archive; studyUid lives outside the loop
    // so that the second pass is held against the first.
    for (const QString& charset : {QStringLiteral("utf8"), QStringLiteral("gb18030")}) {
        SCOPED_TRACE(charset.toStdString());
        const ToolRun run = send(archive.peer(), {QStringLiteral("--charset"), charset});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        const QStringList uids = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(uids.size(), 2);
        QStringList classes;
        for (const QString& uid : uids) {
            EXPECT_TRUE(dicom::isValidUid(uid));
            // Looked up by the printed UID, so a UID printed for a file that never arrived fails
            // here.
            const QString received = archive.receivedFile(uid);
            ASSERT_FALSE(received.isEmpty()) << uid.toStdString();
            const auto raw = dumpAttributes(received);
            classes << QString::fromLatin1(raw.value("0008,0016"));
            EXPECT_EQ(raw.value("0008,0005"), charset == QLatin1String("utf8") ? "ISO_IR 192" : "GB18030");
            // Read as UTF-8 in both passes: the GB18030 file must give the same name as the UTF-8
            // one.
            EXPECT_EQ(QString::fromUtf8(dumpAttributes(received, true).value("0010,0010")), QStringLiteral("司马琝"));
            // The examination has no study UID stored: the one derived from
            // it is the same every time.
            if (studyUid.isEmpty())
                studyUid = QString::fromLatin1(raw.value("0020,000d"));
            // The first file is compared with itself; the other three of the two passes are the
            // real comparisons.
            EXPECT_EQ(QString::fromLatin1(raw.value("0020,000d")), studyUid);
        }
        // Order counts: the picture's UID is printed before the report's.
        EXPECT_EQ(classes, (QStringList {dicom::kUltrasoundImageStorage, dicom::kEncapsulatedPdfStorage}));
    }
    // Equality alone would also hold for four equally malformed values.
    EXPECT_TRUE(dicom::isValidUid(studyUid));
}

// The settings file's UID root is what the study UID is derived under, as
// the workstation derives it.
TEST_F(SendTool, TheSettingsUidRootNamesTheStudy)
{
    StoragePeer archive;
    ASSERT_TRUE(archive.start());
    const QString settings = m_dir.filePath(QStringLiteral("工作站附属文件/set.dll"));
    ASSERT_TRUE(writeFile(settings, gbk::fromUnicode(QStringLiteral("[DICOM]\r\nUidRoot=1.2.826.0.1.3680043.9.7433\r\n"))));
    const ToolRun run = send(archive.peer(), {QStringLiteral("--settings"), settings});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList uids = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(uids.size(), 2);
    for (const QString& uid : uids) {
        // The closing dot matters: without it a UID under another root, such as one going on with
        // 74331, would pass too.
        EXPECT_TRUE(uid.startsWith(QStringLiteral("1.2.826.0.1.3680043.9.7433."))) << uid.toStdString();
        const QString study = QString::fromLatin1(dumpAttributes(archive.receivedFile(uid)).value("0020,000d"));
        EXPECT_TRUE(study.startsWith(QStringLiteral("1.2.826.0.1.3680043.9.7433."))) << study.toStdString();
    }
}

TEST_F(SendTool, AFailedSendExitsTwoWithOneLine)
{
    StoragePeer noJpeg;
    // The last option makes the archive turn down ultrasound images while still taking the report.
    ASSERT_TRUE(noJpeg.start({true, false, 0, {}, false}));
    const ToolRun partly = send(noJpeg.peer());
    EXPECT_EQ(partly.exitCode, 2);
    // A partly failed send still prints the UID that was acknowledged, so stdout can hold results
    // although the exit code is 2.
    EXPECT_EQ(partly.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1); // the report went
    EXPECT_EQ(partly.err.count(QLatin1Char('\n')), 1) << partly.err.toStdString();
    EXPECT_TRUE(partly.err.contains(QStringLiteral("PACS不接收"))) << partly.err.toStdString();

    ASSERT_TRUE(noJpeg.stop());
    // The stopped archive's address is used again, now with nothing answering there.
    const ToolRun down = send(noJpeg.peer());
    EXPECT_EQ(down.exitCode, 2);
    EXPECT_TRUE(down.out.isEmpty());
    EXPECT_EQ(down.err.count(QLatin1Char('\n')), 1) << down.err.toStdString();
    EXPECT_TRUE(down.err.contains(QStringLiteral("无法连接PACS"))) << down.err.toStdString();
}

TEST_F(SendTool, AWrongCommandLineExitsOne)
{
    // No archive is started for this address. A case that slipped through to a failed connection
    // would exit 2, not 1.
    const QString peer = QStringLiteral("ARCHIVE@127.0.0.1:104");
    const QString index = QString::number(m_patient);
    // In order: no index or options, no --aet, no --peer, a backslash in the AE title (DICOM's
    // value separator), port 0, an unknown charset, an unknown option, a space in the host, the
    // month row's index in place of the patient's, and a database file that does not exist.
    const QList<QStringList> cases {
        {QStringLiteral("send"), m_database},
        {QStringLiteral("send"), m_database, index, QStringLiteral("--peer"), peer},
        {QStringLiteral("send"), m_database, index, QStringLiteral("--aet"), QStringLiteral("WOLANWS")},
        {QStringLiteral("send"), m_database, index, QStringLiteral("--aet"), QStringLiteral("A\\B"), QStringLiteral("--peer"), peer},
        {QStringLiteral("send"), m_database, index, QStringLiteral("--aet"), QStringLiteral("WOLANWS"), QStringLiteral("--peer"),
         QStringLiteral("ARCHIVE@127.0.0.1:0")},
        {QStringLiteral("send"), m_database, index, QStringLiteral("--aet"), QStringLiteral("WOLANWS"), QStringLiteral("--peer"),
         peer, QStringLiteral("--charset"), QStringLiteral("latin1")},
        {QStringLiteral("send"), m_database, index, QStringLiteral("--aet"), QStringLiteral("WOLANWS"), QStringLiteral("--peer"),
         peer, QStringLiteral("--bogus"), QStringLiteral("1")},
        {QStringLiteral("send"), m_database, index, QStringLiteral("--aet"), QStringLiteral("WOLANWS"), QStringLiteral("--peer"),
         QStringLiteral("ARCHIVE@127.0.0.1 :104")},
        {QStringLiteral("send"), m_database, QString::number(m_month), QStringLiteral("--aet"), QStringLiteral("WOLANWS"),
         QStringLiteral("--peer"), peer},
        {QStringLiteral("send"), m_dir.filePath(QStringLiteral("无.edb")), index, QStringLiteral("--aet"),
         QStringLiteral("WOLANWS"), QStringLiteral("--peer"), peer},
    };
    for (const QStringList& args : cases) {
        const ToolRun run = runTool(args, toolEnvironment(m_dir.path()));
        EXPECT_EQ(run.exitCode, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
    }
}

} // namespace
