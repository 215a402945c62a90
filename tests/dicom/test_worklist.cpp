// The Modality Worklist query against DCMTK's real worklist SCP (wlmscpfs)
// on loopback: entries read exactly (UTF-8 and GB18030 names with their
// groups, sex, birth date, IDs, study UID, scheduled time, procedure,
// referrer, department), sorted by time; only the asked day, modality and
// station; answers that cannot be read; and the tool's worklist command.
#include "dicom/patient_age.h"
#include "dicom/worklist.h"

#include "support/files.h"
#include "support/tool_run.h"
#include "support/worklist_peer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::test;

namespace {

// Describes scheduled examinations as ScheduledStep values, has a real worklist server offer them,
// and compares what dicom::queryWorklist() and the tool read back. The three step functions give
// the readable entries of kDay, and the fixture derives from them the entries that must be
// filtered out or can't be read. All entries are added before the server starts, and the fixture's
// tests then share it through s_peer. Each test begins with query(), which asks for kDay, and
// changes only the part it is about. One test runs a server of its own, because it needs other
// options.
const QString kStation = QStringLiteral("WOLANWS");
const QDate kDay(2024, 5, 1);
// Holds one readable entry and two that can't be read, so a partial result can be checked.
const QDate kMixedDay(2024, 6, 1);
// Holds a single entry that can't be read, so the whole query has to fail.
const QDate kUnreadableDay(2024, 6, 2);

// GB18030 bytes: 王 CDF5, 乗 815C (its second byte a backslash), 甲状腺
// BCD7 D7B4 CFD9.
ScheduledStep utf8Step()
{
    ScheduledStep s;
    // DICOM's name for UTF-8.
    s.charset = "ISO_IR 192";
    // A DICOM person name separates its groups with "=" and the parts of a group with "^". Here
    // the Latin spelling comes first and the Chinese one second.
    s.patientName = "Zhang^San=\xe5\xbc\xa0^\xe4\xb8\x89";
    s.patientId = "PID001";
    s.birthDate = "19800115";
    s.sex = "M";
    s.accessionNumber = "ACC001";
    s.studyInstanceUid = "1.2.826.0.1.3680043.9.7156.1.1";
    s.requestedProcedure = "\xe8\x85\xb9\xe9\x83\xa8\xe8\xb6\x85\xe5\xa3\xb0";         // 腹部超声
    s.referringPhysician = "Li^Si=\xe6\x9d\x8e^\xe5\x9b\x9b";                            // Li^Si=李^四
    s.requestingService = "\xe8\xb6\x85\xe5\xa3\xb0\xe7\xa7\x91";                        // 超声科
    // The query sends the same title, and entries for another station are left out.
    s.stationAeTitle = kStation.toLatin1();
    s.date = "20240501";
    s.time = "083000";
    // Differs from the requested procedure on purpose of the check: the entry must show 腹部超声 and
    // not this text.
    s.stepDescription = "\xe6\xad\xa5\xe9\xaa\xa4\xe4\xb8\x80";                         // 步骤一
    s.stepId = "SPS001";
    return s;
}

// Holds the character whose second byte is a backslash, which DICOM uses to separate values. A
// reader that splits the bytes before decoding them would cut the name in two. The requested
// procedure and the department stay unset.
ScheduledStep gb18030Step()
{
    ScheduledStep s;
    s.charset = "GB18030";
    s.patientName = "Wang^Cheng=\xcd\xf5^\x81\x5c";
    s.patientId = "PID002";
    // A leap day, valid because 1992 is a leap year.
    s.birthDate = "19920229";
    s.sex = "F";
    s.accessionNumber = "ACC002";
    s.studyInstanceUid = "1.2.826.0.1.3680043.9.7156.1.2";
    // Has a Latin group only, so it is expected back as "Zhao Liu".
    s.referringPhysician = "Zhao^Liu";
    s.stationAeTitle = kStation.toLatin1();
    s.date = "20240501";
    s.time = "140000";
    s.stepDescription = "\xbc\xd7\xd7\xb4\xcf\xd9"; // 甲状腺, no requested procedure description
    s.stepId = "SPS002";
    return s;
}

ScheduledStep asciiStep()
{
    ScheduledStep s;
    // The values are plain ASCII, so they can be read without a declared character set.
    s.charset = "";
    // The empty parts at the end must not show in the displayed name, but they stay in the raw
    // one.
    s.patientName = "Smith^John^^^";
    s.patientId = "PID003";
    // Neither M nor F, which the entry reports as 0. The birth date is left unset and has to come
    // back invalid.
    s.sex = "O";
    s.accessionNumber = "ACC003";
    s.studyInstanceUid = "1.2.826.0.1.3680043.9.7156.1.3";
    s.requestedProcedure = "Thyroid";
    s.stationAeTitle = kStation.toLatin1();
    s.date = "20240501";
    // DICOM times may carry a fraction of a second: this one is 10:15:00 and 123 ms.
    s.time = "101500.123";
    s.stepId = "SPS003";
    return s;
}

// Prepares one server for the whole suite. Each entry that differs from the good ones has a
// patient ID that says how, so a test can tell by the ID which entry got through.
class WorklistTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_peer = new WorklistPeer;
        // The order is fixed: prepare the folder, add the entries, and start the server last.
        ASSERT_TRUE(s_peer->prepare());
        // The second argument becomes the file name, as in b_gb18030.wl, which a later test reads
        // from the server's folder.
        ASSERT_TRUE(s_peer->add(utf8Step(), QStringLiteral("a_utf8")));
        ASSERT_TRUE(s_peer->add(gb18030Step(), QStringLiteral("b_gb18030")));
        ASSERT_TRUE(s_peer->add(asciiStep(), QStringLiteral("c_ascii")));
        // Not for this query: another day, modality, station.
        ScheduledStep other = asciiStep();
        other.patientId = "OTHERDAY";
        // Only the day differs from the ASCII step, so a query for kDay can leave this entry out
        // for no other reason.
        other.date = "20240502";
        ASSERT_TRUE(s_peer->add(other, QStringLiteral("d_other_day")));
        // Starts again from a fresh step, so the changed day does not carry over into the next
        // entry.
        other = asciiStep();
        other.patientId = "OTHERMODALITY";
        other.modality = "CT";
        ASSERT_TRUE(s_peer->add(other, QStringLiteral("e_other_modality")));
        other = asciiStep();
        other.patientId = "OTHERSTATION";
        other.stationAeTitle = "OTHERWS";
        ASSERT_TRUE(s_peer->add(other, QStringLiteral("f_other_station")));
        // A day with one good answer and two that cannot be read.
        ScheduledStep good = asciiStep();
        good.patientId = "GOOD";
        // The same day as kMixedDay, in the form DICOM stores. The entries copied from this one
        // inherit it.
        good.date = "20240601";
        ASSERT_TRUE(s_peer->add(good, QStringLiteral("g_good")));
        ScheduledStep unknownCharset = good;
        unknownCharset.patientId = "UNKNOWNCHARSET";
        // Not a character set that DICOM defines, so there is no way to decode the entry.
        unknownCharset.charset = "ISO_IR 999";
        ASSERT_TRUE(s_peer->add(unknownCharset, QStringLiteral("h_unknown_charset")));
        ScheduledStep badName = good;
        badName.patientId = "BADNAME";
        // The byte FF lies outside ASCII and the step declares no character set.
        badName.patientName = "Zhang\xff";
        ASSERT_TRUE(s_peer->add(badName, QStringLiteral("i_bad_name")));
        // A birth date that is no date: shown, with no age.
        ScheduledStep badBirth = good;
        badBirth.patientId = "BADBIRTH";
        // Month 13 and day 40: eight digits, but not a date.
        badBirth.birthDate = "19801340";
        // Has a day of its own, so the counts expected for kMixedDay are not changed.
        badBirth.date = "20240603";
        ASSERT_TRUE(s_peer->add(badBirth, QStringLiteral("k_bad_birth")));
        // A day where nothing can be read.
        ScheduledStep unreadable = unknownCharset;
        // Copied from the entry with the unknown character set, and moved to a day where it stands
        // alone.
        unreadable.date = "20240602";
        ASSERT_TRUE(s_peer->add(unreadable, QStringLiteral("j_unreadable")));
        // Comes after every add(), so the server has all the entries from its first answer on.
        ASSERT_TRUE(s_peer->start()) << s_peer->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_peer;
        s_peer = nullptr;
    }

    // The modality and the character set are not set here, so the defaults of WorklistQuery apply
    // unless a test changes them.
    static dicom::WorklistQuery query(const QDate& date = kDay)
    {
        dicom::WorklistQuery q;
        q.ownAeTitle = kStation;
        q.provider = s_peer->peer();
        q.date = date;
        q.timeoutSeconds = 5;
        return q;
    }

    static WorklistPeer* s_peer;
};

// A static member that is not inline needs this definition outside the class.
WorklistPeer* WorklistTest::s_peer = nullptr;

TEST_F(WorklistTest, EntriesReadExactlyAndSortedByTime)
{
    const dicom::WorklistResult result = dicom::queryWorklist(query());
    ASSERT_TRUE(result.ok) << result.error.toStdString() << "\n" << s_peer->log().toStdString();
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    // Exactly the three steps of kDay. The entries for another modality and another station lie on
    // the same day and must be missing.
    ASSERT_EQ(result.entries.size(), 3);

    // The steps were added in the order PID001, PID002, PID003 but start at 08:30, 14:00 and
    // 10:15. Sorted by time, PID003 comes second, which is why c is checked before b.
    const dicom::WorklistEntry& a = result.entries[0];
    // The Chinese group is preferred for display and its parts are joined without a blank: 张^三
    // gives 张三.
    EXPECT_EQ(a.name, QStringLiteral("张三"));
    // The raw name keeps all groups and separators.
    EXPECT_EQ(a.personName, QStringLiteral("Zhang^San=张^三"));
    // Across the three entries, M gives 1, F gives 2 and O gives 0.
    EXPECT_EQ(a.sex, 1);
    EXPECT_EQ(a.birthDate, QDate(1980, 1, 15));
    EXPECT_EQ(a.patientId, QStringLiteral("PID001"));
    EXPECT_EQ(a.accessionNumber, QStringLiteral("ACC001"));
    EXPECT_EQ(a.studyInstanceUid, QStringLiteral("1.2.826.0.1.3680043.9.7156.1.1"));
    EXPECT_EQ(a.scheduledStart, QDateTime(kDay, QTime(8, 30)));
    EXPECT_EQ(a.requestedProcedure, QStringLiteral("腹部超声"));
    EXPECT_EQ(a.referringPhysician, QStringLiteral("李四"));
    EXPECT_EQ(a.department, QStringLiteral("超声科"));

    const dicom::WorklistEntry& c = result.entries[1];
    // Without a Chinese group the Latin parts are joined with a blank, and the empty parts at the
    // end are dropped.
    EXPECT_EQ(c.name, QStringLiteral("Smith John"));
    EXPECT_EQ(c.personName, QStringLiteral("Smith^John^^^"));
    EXPECT_EQ(c.sex, 0);
    EXPECT_FALSE(c.birthDate.isValid());
    EXPECT_EQ(c.patientId, QStringLiteral("PID003"));
    // The fraction .123 has to arrive as 123 milliseconds.
    EXPECT_EQ(c.scheduledStart, QDateTime(kDay, QTime(10, 15, 0, 123)));
    EXPECT_EQ(c.requestedProcedure, QStringLiteral("Thyroid"));
    EXPECT_TRUE(c.referringPhysician.isEmpty());
    EXPECT_TRUE(c.department.isEmpty());

    const dicom::WorklistEntry& b = result.entries[2];
    // Proves that the byte 5C inside 乗 was read as part of the character and not as a separator.
    EXPECT_EQ(b.name, QStringLiteral("王乗"));
    EXPECT_EQ(b.personName, QStringLiteral("Wang^Cheng=王^乗"));
    EXPECT_EQ(b.sex, 2);
    EXPECT_EQ(b.birthDate, QDate(1992, 2, 29));
    EXPECT_EQ(b.patientId, QStringLiteral("PID002"));
    EXPECT_EQ(b.accessionNumber, QStringLiteral("ACC002"));
    EXPECT_EQ(b.studyInstanceUid, QStringLiteral("1.2.826.0.1.3680043.9.7156.1.2"));
    EXPECT_EQ(b.scheduledStart, QDateTime(kDay, QTime(14, 0)));
    EXPECT_EQ(b.requestedProcedure, QStringLiteral("甲状腺")) << "the step's description stands in";
    EXPECT_EQ(b.referringPhysician, QStringLiteral("Zhao Liu"));
    EXPECT_TRUE(b.department.isEmpty());
}

TEST_F(WorklistTest, AQueryInGb18030FindsTheSame)
{
    dicom::WorklistQuery q = query();
    // Changes the set the query is asked in. The answers declare their own sets, so the names must
    // come out the same.
    q.charset = dicom::NameCharset::Gb18030;
    const dicom::WorklistResult result = dicom::queryWorklist(q);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.entries.size(), 3);
    EXPECT_EQ(result.entries[0].name, QStringLiteral("张三"));
    EXPECT_EQ(result.entries[2].name, QStringLiteral("王乗"));
}

TEST_F(WorklistTest, OnlyTheDayModalityAndStationAsked)
{
    // The station is still kStation, so the day alone decides which entry is found.
    dicom::WorklistResult result = dicom::queryWorklist(query(QDate(2024, 5, 2)));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].patientId, QStringLiteral("OTHERDAY"));

    dicom::WorklistQuery ct = query();
    // The CT entry lies on kDay for the same station, and only the modality kept it out of the
    // usual result.
    ct.modality = QStringLiteral("CT");
    result = dicom::queryWorklist(ct);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].patientId, QStringLiteral("OTHERMODALITY"));

    dicom::WorklistQuery other = query();
    // The own title also serves as the station asked for, so changing it selects the entries of
    // the other station.
    other.ownAeTitle = QStringLiteral("OTHERWS");
    result = dicom::queryWorklist(other);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].patientId, QStringLiteral("OTHERSTATION"));

    result = dicom::queryWorklist(query(QDate(2024, 5, 3)));
    // A day without entries is a success with an empty list and no message, not a failure.
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.entries.isEmpty());
    EXPECT_TRUE(result.error.isEmpty());
}

TEST_F(WorklistTest, UnreadableAnswersAreToldAndTheOthersShown)
{
    const dicom::WorklistResult result = dicom::queryWorklist(query(kMixedDay));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The unreadable entries are left out and the readable one is still shown.
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].patientId, QStringLiteral("GOOD"));
    // The text says that 2 entries could not be read: the one with the unknown character set and
    // the one with the bad name. ok stays true although error holds this notice.
    EXPECT_TRUE(result.error.contains(QStringLiteral("有 2 条预约无法读取"))) << result.error.toStdString();
    EXPECT_FALSE(result.error.contains(QLatin1Char('\n')));
}

TEST_F(WorklistTest, AnEntryWithABirthDateThatIsNoDateIsShown)
{
    const dicom::WorklistResult result = dicom::queryWorklist(query(QDate(2024, 6, 3)));
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // A bad birth date is not counted among the unreadable entries, so no notice appears.
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].patientId, QStringLiteral("BADBIRTH"));
    EXPECT_FALSE(result.entries[0].birthDate.isValid());
    // The invalid date can be passed on to ageOn(), which answers it with an empty age.
    EXPECT_TRUE(dicom::ageOn(result.entries[0].birthDate, QDate(2024, 6, 3)).age.isEmpty());
}

// wlmscpfs as it runs by default answers without (0008,0005): names that
// are not ASCII are read in the set the query asked in, with one warning;
// a value still holding an ISO 2022 escape sequence shows without it.
TEST(WorklistWithoutCharset, AnswersAreReadInTheQuerysCharsetWithOneWarning)
{
    // Needs a server of its own, since the shared one runs with other options.
    WorklistPeer peer;
    WorklistPeer::Options options;
    // The answers then arrive without their character set, and the client has only the query's set
    // to go by.
    options.keepCharset = false;
    // The same options are passed again to start(), so that preparing and running agree.
    ASSERT_TRUE(peer.prepare(options));
    ScheduledStep step = gb18030Step();
    step.patientName = "Wang^Cheng=\xcd\xf5^\xb3\xc9";                 // Wang^Cheng=王^成
    // ESC $ ) A is the ISO 2022 sequence that announces GB 2312. Only the character after it may
    // reach the user.
    step.referringPhysician = "\x1b$)A\xcd\xf5";                        // an escape left before 王
    ASSERT_TRUE(peer.add(step, QStringLiteral("a_gb18030")));
    ScheduledStep second = gb18030Step();
    // This entry keeps the start time of the first one, so the two have no fixed order in the
    // result.
    second.patientId = "PID009";
    second.patientName = "Li^Si=\xc0\xee^\xcb\xc4";                    // Li^Si=李^四
    ASSERT_TRUE(peer.add(second, QStringLiteral("b_gb18030")));
    ASSERT_TRUE(peer.start(options)) << peer.error().toStdString();
    dicom::WorklistQuery q;
    q.ownAeTitle = kStation;
    q.provider = peer.peer();
    q.date = kDay;
    q.timeoutSeconds = 5;
    // Decides how the undeclared bytes are read: CD F5 is 王 in GB18030.
    q.charset = dicom::NameCharset::Gb18030;
    const dicom::WorklistResult result = dicom::queryWorklist(q);
    ASSERT_TRUE(result.ok) << result.error.toStdString() << "\n" << peer.log().toStdString();
    ASSERT_EQ(result.entries.size(), 2);
    QStringList names {result.entries[0].name, result.entries[1].name};
    // Sorted by character code, which puts 李 before 王, so the comparison does not depend on the
    // order of the answers.
    names.sort();
    EXPECT_EQ(names, (QStringList {QStringLiteral("李四"), QStringLiteral("王成")}));
    for (const dicom::WorklistEntry& entry : result.entries) {
        EXPECT_FALSE(entry.referringPhysician.contains(QChar(0x1b)));
        // These are the printable characters of the escape sequence, which would stay visible if
        // only the escape byte were removed.
        EXPECT_FALSE(entry.referringPhysician.contains(QStringLiteral("$)A")));
    }
    // Either entry may be the one with the escape, as both start at 14:00.
    EXPECT_TRUE(result.entries[0].referringPhysician == QStringLiteral("王")
                || result.entries[1].referringPhysician == QStringLiteral("王"));
    // Says that 2 entries declared no character set: one notice with a count, not one notice for
    // each entry.
    EXPECT_TRUE(result.error.contains(QStringLiteral("有 2 条预约未声明字符集"))) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QStringLiteral("GB18030"))) << result.error.toStdString();
    EXPECT_FALSE(result.error.contains(QLatin1Char('\n')));
}

TEST_F(WorklistTest, NothingReadableIsAFailureNamingTheCharset)
{
    const dicom::WorklistResult result = dicom::queryWorklist(query(kUnreadableDay));
    // With one readable entry on kMixedDay the query succeeds. With none it fails, and the reason
    // moves into the failure text.
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.entries.isEmpty());
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("工作列表查询失败："))) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(QStringLiteral("ISO_IR 999"))) << result.error.toStdString();
}

TEST_F(WorklistTest, ProviderRefusingTheAeTitle)
{
    dicom::WorklistQuery q = query();
    // Only the provider's title is wrong, so the server is reached and turns the association down.
    q.provider.aeTitle = QStringLiteral("NOSUCHAE");
    const dicom::WorklistResult result = dicom::queryWorklist(q);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("工作列表查询失败：")));
    EXPECT_TRUE(result.error.contains(QStringLiteral("NOSUCHAE"))) << result.error.toStdString();
    EXPECT_FALSE(result.error.contains(QLatin1Char('\n')));
}

TEST_F(WorklistTest, BadQueriesAreRefusedBeforeConnecting)
{
    dicom::WorklistQuery q = query();
    q.date = QDate();
    EXPECT_FALSE(dicom::queryWorklist(q).ok);
    // The query is built anew before each case, so each refusal has a single cause.
    q = query();
    // A backslash would split the modality into two values, so it can't be part of one.
    q.modality = QStringLiteral("U\\S");
    EXPECT_FALSE(dicom::queryWorklist(q).ok);
    q = query();
    // 21 characters, where an AE title may have 16.
    q.ownAeTitle = QStringLiteral("WAY_TOO_LONG_AE_TITLE");
    const dicom::WorklistResult result = dicom::queryWorklist(q);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("AE"))) << result.error.toStdString();
}

// The bytes of a worklist file are a DICOM file: entriesFromBytes reads
// them as the network answer would.
TEST_F(WorklistTest, EntriesFromFileBytes)
{
    // The path is the server's folder, then the provider's title, then the name given to add()
    // with .wl behind it.
    const QByteArray bytes = readFile(s_peer->folder() + QStringLiteral("/WLPROVIDER/b_gb18030.wl"));
    // Checks the reading of the file first, so that a wrong path is not taken for a parsing
    // failure.
    ASSERT_FALSE(bytes.isEmpty());
    const dicom::WorklistResult result = dicom::entriesFromBytes(bytes);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].name, QStringLiteral("王乗"));
    // The file gives the same name and start time as the answer from the network.
    EXPECT_EQ(result.entries[0].scheduledStart, QDateTime(kDay, QTime(14, 0)));
}

TEST_F(WorklistTest, ToolPrintsTabSeparatedLines)
{
    QTemporaryDir runtime;
    const ToolRun run = runTool({QStringLiteral("worklist"), QStringLiteral("--aet"), kStation, QStringLiteral("--peer"),
                                 s_peer->peer().text(), QStringLiteral("--date"), QStringLiteral("2024-05-01")},
                                toolEnvironment(runtime.path()));
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // The columns are name, sex, birth date, patient ID, accession number and start time. Missing
    // values leave their column empty, so Smith John is followed by three tabs. The time is
    // printed to the minute: 10:15:00.123 becomes 10:15.
    EXPECT_EQ(run.out, QStringLiteral("张三\t男\t1980-01-15\tPID001\tACC001\t2024-05-01 08:30\n"
                                      "Smith John\t\t\tPID003\tACC003\t2024-05-01 10:15\n"
                                      "王乗\t女\t1992-02-29\tPID002\tACC002\t2024-05-01 14:00\n"));

    const ToolRun gb = runTool({QStringLiteral("worklist"), QStringLiteral("--aet"), kStation, QStringLiteral("--peer"),
                                s_peer->peer().text(), QStringLiteral("--date"), QStringLiteral("2024-05-01"),
                                QStringLiteral("--charset"), QStringLiteral("gb18030")},
                               toolEnvironment(runtime.path()));
    EXPECT_EQ(gb.exitCode, 0) << gb.err.toStdString();
    // Asking in GB18030 changes the query and not the printed lines.
    EXPECT_EQ(gb.out, run.out);
}

TEST_F(WorklistTest, ToolExitsTwoWithOneLineWhenTheQueryFails)
{
    QTemporaryDir runtime;
    dicom::Peer peer = s_peer->peer();
    peer.aeTitle = QStringLiteral("NOSUCHAE");
    const ToolRun run = runTool({QStringLiteral("worklist"), QStringLiteral("--aet"), kStation, QStringLiteral("--peer"),
                                 peer.text(), QStringLiteral("--date"), QStringLiteral("2024-05-01")},
                                toolEnvironment(runtime.path()));
    // Code 2 marks a query that failed with valid arguments, as in the echo command.
    EXPECT_EQ(run.exitCode, 2);
    // The reason goes to the error stream only, so a program reading the output never takes it for
    // an entry.
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("工作列表查询失败："))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
}

TEST(WorklistTool, UsageErrorsExitOne)
{
    QTemporaryDir runtime;
    // Complete in itself, so each case built on it is wrong only in what is appended.
    const QStringList base {QStringLiteral("worklist"), QStringLiteral("--aet"), QStringLiteral("WOLANWS"),
                            QStringLiteral("--peer"), QStringLiteral("WL@127.0.0.1:104")};
    // In order: no options, no own title, month 13, a date without dashes, a character set the
    // command does not take, a timeout of zero, an unknown option, and an option without its
    // value.
    const QList<QStringList> wrong {
        {QStringLiteral("worklist")},
        {QStringLiteral("worklist"), QStringLiteral("--peer"), QStringLiteral("WL@127.0.0.1:104")},
        base + QStringList {QStringLiteral("--date"), QStringLiteral("2024-13-01")},
        base + QStringList {QStringLiteral("--date"), QStringLiteral("20240501")},
        base + QStringList {QStringLiteral("--charset"), QStringLiteral("latin1")},
        base + QStringList {QStringLiteral("--timeout"), QStringLiteral("0")},
        base + QStringList {QStringLiteral("--unknown"), QStringLiteral("x")},
        base + QStringList {QStringLiteral("--date")},
    };
    for (const QStringList& args : wrong) {
        const ToolRun run = runTool(args, toolEnvironment(runtime.path()));
        // Code 1 separates these from a query that was tried and failed. The checks don't stop the
        // loop, so each wrong case is reported.
        EXPECT_EQ(run.exitCode, 1) << args.join(QLatin1Char(' ')).toStdString() << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

} // namespace
