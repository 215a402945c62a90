/*
 * Exercises making, opening and upgrading examination databases on real files in temporary
 * folders. A test builds a file that is current, older, damaged or foreign, opens it through
 * openExaminationDatabase, and compares the outcome with the rows, the tree and often the very
 * bytes left on disk. Answers stands in for the user: it replies to the upgrade question and
 * records what the open reports meanwhile. The table inside an OpenOutcome holds the file
 * exclusively, so a test must let go of it before the file can be opened again. Several expected
 * numbers come from the twelve rows that fillExaminations saves, so changing those saves means
 * changing the numbers too.
 */
#include "records/database_open.h"

#include "exam_fixture.h"
#include "older_schema.h"
#include "records/exam_table.h"
#include "records/record_tree_model.h"
#include "support/files.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace wolan;
using namespace wolan::schema;
using test::at;
using test::examination;
using test::OlderSchema;

namespace {

// Saves over two years, with every address kind, both sexes and an
// expanded year folder.
void fillExaminations(RecordStore& store)
{
    // Six saves over two years and four months give 2 year rows, 4 month rows and 6 patient rows,
    // 12 in all with indexes 0 to 11. Row 0 is 2022, row 1 its November and row 2 the first
    // patient. One save has an empty department and another an empty address, so empty values go
    // through the upgrade as well.
    const struct { QDateTime time; const char* name; const char* sex; const char* caption; const char* address; const char* department; } saves[] = {
        {at(2022, 11, 3), "甲", "男", "地址", "东街1号", "内科"},
        {at(2022, 11, 4), "乙", "女", "住院号", "2022123456", "外科"},
        {at(2022, 12, 5), "丙", "女", "门诊号", "10000001", "妇科"},
        {at(2023, 1, 2), "丁", "男", "床号", "12床", ""},
        {at(2023, 1, 3), "戊", "女", "部位", "左乳", "体检中心"},
        {at(2023, 2, 1), "己", "男", "地址", "", "急诊科"},
    };
    RecordStore::Transaction transaction(store);
    for (const auto& save : saves) {
        Examination exam = examination(save.time, QString::fromUtf8(save.name), QString::fromUtf8(save.sex));
        exam.setAddressCaption(QString::fromUtf8(save.caption));
        exam.address = QString::fromUtf8(save.address);
        exam.department = QString::fromUtf8(save.department);
        exam.findings = QStringLiteral("所见\r\n第二行");
        // The length 15 counts the 14 characters of the literal and its closing zero, so the
        // picture is binary data with a zero byte inside. The name added behind it makes each
        // row's picture different, and a picture that ended up in another row would change the row
        // dump.
        exam.picture = QByteArray("\xff\xd8 picture of ", 15) + save.name;
        // ASSERT_TRUE returns from the function it stands in, so this function has to stay void,
        // and a caller runs on after a failure here.
        ASSERT_TRUE(ExamTable(store).append(exam).ok);
    }
    // Index 0 is the row of 2022. Its images and its expanded state are set apart from the other
    // rows, so that the dumps show whether an upgrade carries stored folder state over or makes it
    // afresh.
    ASSERT_TRUE(store.exec(QStringLiteral("UPDATE records SET \"图片索引\" = 6, \"选中图片索引\" = 7, \"展开项目\" = 1 "
                                          "WHERE \"项目索引\" = 0")));
    ASSERT_TRUE(transaction.commit());
}

// The record tree as the login builds it: every node's depth, text and images.
QStringList treeDump(RecordStore& store)
{
    RecordTreeModel model;
    model.build(ExamTable(store));
    QStringList lines;
    // A lambda cannot call itself by name unless it is held in a variable, hence the
    // std::function. The walk is depth first, so a node's line comes directly before those of its
    // children.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            const int item = model.itemIndexOf(index);
            // The item index is part of the line, so two trees that look alike but number their
            // rows differently do not compare equal.
            lines << QStringLiteral("%1%2 %3/%4").arg(QString(depth, QLatin1Char(' ')), model.textOf(item))
                         .arg(model.imageOf(item)).arg(item);
            walk(index, depth + 1);
        }
    };
    walk({}, 0);
    return lines;
}

// Keeps the order of the table's fields, so a comparison also notices a field that has moved.
QStringList fieldNames(const SqlStore& store)
{
    QStringList names;
    for (const FieldDef& field : store.fields())
        names << field.name;
    return names;
}

// Names of the files in the folder, leftovers of an upgrade included.
QStringList filesIn(const QString& folder)
{
    // Hidden entries have to be asked for, or names that begin with a dot would not be listed.
    // Sorting by name gives a fixed order to compare with.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The callbacks write into this object through a captured pointer, so it must outlive the open
// they are passed to and must not be moved in between.
struct Answers {
    bool answer = true;
    int asked = 0;
    QList<bool> notices;
    QList<QPair<int, int>> progress;

    OpenCallbacks callbacks()
    {
        OpenCallbacks c;
        // The answer is read when the question comes, so a test may set it before or after it
        // calls callbacks().
        c.confirmUpgrade = [this] { ++asked; return answer; };
        c.upgrading = [this](bool on) { notices << on; };
        c.progress = [this](int done, int total) { progress.append({done, total}); };
        return c;
    }
};

// The databases under test are kept in one folder, the sort database and the scratch file in
// another. A listing of the first folder therefore shows just what an open or upgrade left beside
// the database.
class DatabaseOpenTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString sortPath() const { return m_work.filePath(QStringLiteral("排序库.edb")); }

    QString writeOlder(const OlderSchema& older, const QString& name = QStringLiteral("旧库.edb"))
    {
        const QString file = path(name);
        // The function returns a value, which rules out ASSERT_TRUE, so on failure the path is
        // still returned and the test goes on. The default name is the same at each call, which is
        // why the loops below remove the file at the end of a round.
        EXPECT_TRUE(test::writeOlderDatabase(file, m_work.filePath(QStringLiteral("scratch.edb")), older, fillExaminations))
            << older.what;
        return file;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_work; // the attached-files folder, where the sort database lives
};

TEST_F(DatabaseOpenTest, ANewDatabaseHasTheCurrentSchemaAndOpensWithoutAQuestion)
{
    const QString file = path(QStringLiteral("新库.edb"));
    // Creating has to replace whatever file already bears the name, here one that is no database
    // at all.
    ASSERT_TRUE(test::writeFile(file, "an older file of that name"));
    QString error;
    ASSERT_TRUE(createExaminationDatabase(file, &error)) << error.toStdString();

    Answers answers;
    OpenOutcome outcome = openExaminationDatabase(file, sortPath(), answers.callbacks());
    ASSERT_EQ(outcome.status, OpenOutcome::Opened) << outcome.error.toStdString();
    ASSERT_TRUE(outcome.table);
    // The store's name is fixed and does not follow the file name, which is 新库.edb here.
    EXPECT_EQ(outcome.table->store().name(), QStringLiteral("超声库"));
    EXPECT_EQ(outcome.table->store().recordCount(), 0);
    EXPECT_EQ(answers.asked, 0);
    EXPECT_TRUE(answers.notices.isEmpty());
    EXPECT_TRUE(ExamTable(outcome.table->store()).check().ok);
    const SchemaAge age = schemaAge(outcome.table->store());
    EXPECT_TRUE(age.current());
    // The tree indexes, the folder rows' index and the identity's come with it.
    int indexes = 0;
    outcome.table->store().exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'records'"),
                        {}, [&](const QVariantList& row) { indexes = row[0].toInt(); });
    EXPECT_EQ(indexes, 5);
}

TEST_F(DatabaseOpenTest, CreatingOverADatabaseInUseIsRefused)
{
    const QString file = path(QStringLiteral("库.edb"));
    ASSERT_TRUE(createExaminationDatabase(file));
    OpenOutcome outcome = openExaminationDatabase(file, sortPath(), {});
    ASSERT_EQ(outcome.status, OpenOutcome::Opened);
    ASSERT_TRUE(ExamTable(outcome.table->store()).append(examination(at(2023, 5, 6), QStringLiteral("张三"))).ok);
    QString error;
    EXPECT_FALSE(createExaminationDatabase(file, &error));
    EXPECT_FALSE(error.isEmpty());
    // The first examination in an empty table makes three rows: its year, its month and the
    // patient. Finding all three shows that the refused creation did not replace the file.
    EXPECT_EQ(outcome.table->store().recordCount(), 3);
}

TEST_F(DatabaseOpenTest, TheOpenDatabaseIsHeldExclusively)
{
    const QString file = path(QStringLiteral("库.edb"));
    ASSERT_TRUE(createExaminationDatabase(file));
    OpenOutcome first = openExaminationDatabase(file, sortPath(), {});
    ASSERT_EQ(first.status, OpenOutcome::Opened);

    // This second open comes from the same process, so the hold has to work between two opens of
    // one program and not just between programs.
    OpenOutcome second = openExaminationDatabase(file, sortPath(), {});
    EXPECT_EQ(second.status, OpenOutcome::Failed);
    EXPECT_FALSE(second.table);
    EXPECT_FALSE(second.error.isEmpty());

    // Another process cannot even take a shared lock on it.
    QProcess probe;
    // flock runs the given command, true, once it has the lock and then exits with 0. With
    // --nonblock it gives up at once with another code when the lock is taken. Where the command
    // is not installed the probe does not start, and this part is passed over.
    probe.start(QStringLiteral("flock"), {QStringLiteral("--shared"), QStringLiteral("--nonblock"), file,
                                          QStringLiteral("true")});
    if (probe.waitForStarted()) {
        ASSERT_TRUE(probe.waitForFinished());
        EXPECT_NE(probe.exitCode(), 0);
    }

    // Letting go of the table is what frees the file, and the open that follows depends on it.
    first.table.reset();
    EXPECT_EQ(openExaminationDatabase(file, sortPath(), {}).status, OpenOutcome::Opened);
}

TEST_F(DatabaseOpenTest, FilesThatAreNotExaminationDatabasesFailWithoutAQuestion)
{
    const QString whole = path(QStringLiteral("whole.edb"));
    ASSERT_TRUE(createExaminationDatabase(whole));
    {
        OpenOutcome outcome = openExaminationDatabase(whole, sortPath(), {});
        ASSERT_EQ(outcome.status, OpenOutcome::Opened);
        RecordStore::Transaction transaction(outcome.table->store());
        for (int day = 1; day <= 28; ++day) {
            Examination exam = examination(at(2023, 2, day), QStringLiteral("患者"));
            // 28 pictures of 30000 bytes make 840000 bytes, which puts the file well above the
            // 600000 checked below. Cut in half, it keeps a proper beginning but has lost much of
            // its content.
            exam.picture = QByteArray(30000, char(day));
            ASSERT_TRUE(ExamTable(outcome.table->store()).append(exam).ok);
        }
        ASSERT_TRUE(transaction.commit());
    }
    // Read after the block above has closed the store. SQLite brings the write-ahead log back into
    // the main file when the last connection closes, so the main file is then complete by itself.
    const QByteArray database = test::readFile(whole);
    ASSERT_GT(database.size(), 600000);

    // A database of our own kind holding some other table.
    const QString otherTable = path(QStringLiteral("other-table.edb"));
    ASSERT_TRUE(RecordStore::create(otherTable, {{QStringLiteral("名称"), FieldKind::Text, 30},
                                                 {QStringLiteral("数量"), FieldKind::Integer, 0}}));
    // Fields of the right names but the wrong kind.
    QList<FieldDef> wrongKind = fields();
    wrongKind[2].kind = FieldKind::Text;
    const QString wrongKindFile = path(QStringLiteral("wrong-kind.edb"));
    ASSERT_TRUE(RecordStore::create(wrongKindFile, wrongKind));
    // An older table without one of the tree fields.
    QList<FieldDef> noTree = test::olderFields(test::kOlderSchemas[0]);
    // This table has the old names and no 地址标识, just like one that could be upgraded. The missing
    // field has to be noticed before the question is asked, since the loop below expects no
    // question for it.
    noTree.removeAt(2);
    const QString noTreeFile = path(QStringLiteral("no-tree.edb"));
    ASSERT_TRUE(RecordStore::create(noTreeFile, noTree));
    // Opened once, as any file of ours has been: the first open switches a
    // new file to write-ahead logging, which is not a change of content.
    for (const QString& file : {otherTable, wrongKindFile, noTreeFile})
        ASSERT_TRUE(RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive));

    ASSERT_TRUE(test::writeFile(path(QStringLiteral("text.edb")), "这是一个文本文件，不是数据库。\r\n"));
    // SQLite itself takes a file of zero bytes for a valid empty database, so the refusal must
    // come from looking for the expected table.
    ASSERT_TRUE(test::writeFile(path(QStringLiteral("empty.edb")), {}));
    ASSERT_TRUE(test::writeFile(path(QStringLiteral("truncated.edb")), database.left(database.size() / 2)));
    QDir().mkpath(path(QStringLiteral("folder.edb")));
    QStringList names {QStringLiteral("other-table.edb"), QStringLiteral("wrong-kind.edb"), QStringLiteral("no-tree.edb"),
                       QStringLiteral("text.edb"), QStringLiteral("empty.edb"), QStringLiteral("truncated.edb"),
                       QStringLiteral("folder.edb"), QStringLiteral("missing.edb")};
    // A sound SQLite file that did not come from this program joins the list only where the
    // sqlite3 command is installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {path(QStringLiteral("foreign.edb")),
                                                 QStringLiteral("CREATE TABLE patients(name TEXT); INSERT INTO patients VALUES('x');")});
        ASSERT_TRUE(sqlite.waitForFinished());
        names << QStringLiteral("foreign.edb");
    }

    for (const QString& name : names) {
        const QByteArray before = test::readFile(path(name));
        Answers answers;
        OpenOutcome outcome = openExaminationDatabase(path(name), sortPath(), answers.callbacks());
        EXPECT_EQ(outcome.status, OpenOutcome::Failed) << name.toStdString();
        EXPECT_FALSE(outcome.table) << name.toStdString();
        EXPECT_FALSE(outcome.error.isEmpty()) << name.toStdString();
        EXPECT_EQ(answers.asked, 0) << name.toStdString();
        // A refused file must keep its bytes, so looking at it may not write anything, not even a
        // change of journal mode.
        EXPECT_EQ(test::readFile(path(name)), before) << name.toStdString();
        // Not held afterwards: a failed open lets go of the file.
        if (name == QStringLiteral("other-table.edb"))
            EXPECT_TRUE(RecordStore::open(path(name), QStringLiteral("x"), RecordStore::Sharing::Exclusive));
    }
    // SQLite can create a missing file when it is opened, so the refusal of missing.edb is checked
    // for leaving none behind.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.edb"))));
    EXPECT_FALSE(QFile::exists(sortPath()));
}

TEST_F(DatabaseOpenTest, AFileHeldByAnotherRunningCopyFails)
{
    const QString file = path(QStringLiteral("库.edb"));
    ASSERT_TRUE(createExaminationDatabase(file));
    // The advisory lock the other copy holds, from another process.
    QProcess holder;
    // With --no-fork the flock process turns into the shell, and exec turns the shell into sleep,
    // so one process holds the lock from beginning to end. Otherwise kill() could end flock while
    // a child kept the lock. The sleep also limits how long a forgotten holder would stay.
    holder.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), QStringLiteral("--exclusive"), file,
                                           QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo locked; exec sleep 30")});
    if (!holder.waitForStarted())
        GTEST_SKIP() << "flock command not available";
    // The word "locked" is printed only after the lock is taken, so waiting for output makes sure
    // that the open below meets a held file.
    ASSERT_TRUE(holder.waitForReadyRead(10000));

    OpenOutcome outcome = openExaminationDatabase(file, sortPath(), {});
    EXPECT_EQ(outcome.status, OpenOutcome::Failed);
    EXPECT_TRUE(outcome.error.contains(QStringLiteral("another program"))) << outcome.error.toStdString();

    holder.kill();
    // The lock goes when the process has ended, so the end is awaited before the file is opened
    // again.
    holder.waitForFinished();
    EXPECT_EQ(openExaminationDatabase(file, sortPath(), {}).status, OpenOutcome::Opened);
}

TEST_F(DatabaseOpenTest, SchemaAgeReadsTheOlderNames)
{
    for (const OlderSchema& older : test::kOlderSchemas) {
        const QString file = path(QString::fromUtf8(older.what) + QStringLiteral(".edb"));
        // Only the fields are created here, without rows, indexes or further tables.
        ASSERT_TRUE(RecordStore::create(file, test::olderFields(older)));
        auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        const SchemaAge age = schemaAge(*store);
        EXPECT_EQ(age.hasDepartmentOldName, older.departmentOldName) << older.what;
        EXPECT_EQ(age.hasAddressOldName, older.addressOldName) << older.what;
        EXPECT_EQ(age.hasAddressKind, older.addressKind) << older.what;
        EXPECT_EQ(age.hasIdentifiers, older.identifiers) << older.what;
        // The last entry of the list has exactly the fields of today, so current() cannot go by
        // the fields alone and has to notice the other things that are missing.
        EXPECT_FALSE(age.current()) << older.what;
    }
}

TEST_F(DatabaseOpenTest, DecliningTheUpgradeLeavesTheDatabaseOpenAsItWasAndAsksAgainNextTime)
{
    for (const OlderSchema& older : test::kOlderSchemas) {
        const QString file = writeOlder(older);
        // writeOlder has already opened and closed the file, so the switch to write-ahead logging
        // is over and the bytes can be compared.
        const QByteArray before = test::readFile(file);
        // The second round shows that a refusal is not remembered: the question comes again, and
        // comes once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            Answers answers;
            answers.answer = false;
            OpenOutcome outcome = openExaminationDatabase(file, sortPath(), answers.callbacks());
            EXPECT_EQ(outcome.status, OpenOutcome::UpgradeDeclined) << older.what;
            // Declining is not a failure: the table is handed over and can be read with its old
            // fields.
            ASSERT_TRUE(outcome.table) << older.what;
            EXPECT_EQ(answers.asked, 1) << older.what;
            EXPECT_TRUE(answers.notices.isEmpty()) << older.what;
            EXPECT_EQ(fieldNames(outcome.table->store()), [&] {
                QStringList names;
                for (const FieldDef& field : test::olderFields(older))
                    names << field.name;
                return names;
            }()) << older.what;
            EXPECT_EQ(outcome.table->store().recordCount(), 12) << older.what;
            // Still held while open.
            EXPECT_EQ(openExaminationDatabase(file, sortPath(), {}).status, OpenOutcome::Failed) << older.what;
        }
        // The outcome of the last round went out of scope with the inner loop, so the file is
        // closed when it is read.
        EXPECT_EQ(test::readFile(file), before) << older.what;
        EXPECT_FALSE(QFile::exists(sortPath()));
        QFile::remove(file);
    }
}

TEST_F(DatabaseOpenTest, TheUpgradeRenamesAddsTheAddressKindAndKeepsEveryRowInItsPlace)
{
    // What the rows are in a database saved with the current schema.
    const QString reference = path(QStringLiteral("reference.edb"));
    // The reference stays in the folder for the whole test, which is why the listing further down
    // expects two files.
    ASSERT_TRUE(createExaminationDatabase(reference));
    QStringList currentRows, currentTree;
    {
        auto store = RecordStore::open(reference, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        fillExaminations(*store);
        currentRows = test::rowDump(*store);
        currentTree = treeDump(*store);
    }

    for (const OlderSchema& older : test::kOlderSchemas) {
        const QString file = writeOlder(older);
        QStringList oldRows, oldTree;
        {
            auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
            ASSERT_TRUE(store);
            // Without 地址标识 every row gets 0; with it the codes stay.
            oldRows = test::rowDump(*store, older.addressKind ? -1 : 0);
            oldTree = treeDump(*store);
        }
        // The tree needs neither the renamed fields nor the added ones, so it must be the same
        // before the upgrade already.
        EXPECT_EQ(oldTree, currentTree) << older.what;
        // rowDump reads a field that the table lacks as empty, so a table with fewer fields still
        // equals the reference as long as the saves left those fields empty there.
        if (older.addressKind)
            EXPECT_EQ(oldRows, currentRows) << older.what;
        else
            EXPECT_NE(oldRows, currentRows) << older.what; // the address kinds were not all 0

        Answers answers;
        OpenOutcome outcome = openExaminationDatabase(file, sortPath(), answers.callbacks());
        ASSERT_EQ(outcome.status, OpenOutcome::Opened) << older.what << ": " << outcome.error.toStdString();
        ASSERT_TRUE(outcome.table);
        EXPECT_EQ(answers.asked, 1) << older.what;
        // The notice comes on once and goes off once, also when the upgrade has several steps.
        EXPECT_EQ(answers.notices, (QList<bool> {true, false})) << older.what;
        // The search index was built with its progress shown to the end.
        ASSERT_FALSE(answers.progress.isEmpty()) << older.what;
        EXPECT_EQ(answers.progress.last().first, answers.progress.last().second) << older.what;
        EXPECT_GT(answers.progress.last().second, 0) << older.what;
        EXPECT_EQ(outcome.table->store().name(), QStringLiteral("超声库"));
        // Even when the table was rebuilt, it must end up at the path the user opened.
        EXPECT_EQ(outcome.table->store().path(), file);

        RecordStore& store = *outcome.table->fileStore();
        EXPECT_TRUE(schemaAge(store).current()) << older.what;
        const CheckResult check = ExamTable(store).check();
        EXPECT_TRUE(check.ok) << older.what << ": " << check.problem.toStdString();
        // oldRows was taken before the upgrade with 地址标识 already set to 0 where the field was
        // missing, so one comparison covers both the kept and the added values.
        EXPECT_EQ(test::rowDump(store), oldRows) << older.what;
        EXPECT_EQ(treeDump(store), currentTree) << older.what;
        if (!older.addressKind) {
            EXPECT_EQ(store.count({QStringLiteral("\"地址标识\" <> 0"), {}}), 0) << older.what;
            // The rebuilt file comes with the tree indexes.
            int indexes = 0;
            store.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'records'"),
                       {}, [&](const QVariantList& row) { indexes = row[0].toInt(); });
            EXPECT_EQ(indexes, 5) << older.what; // and the folder rows' and the identity's index
        }
        // Saving goes on after the old rows, with the hospital's identifiers
        // kept; the old rows read them empty.
        Examination next = examination(at(2023, 2, 9), QStringLiteral("庚"));
        next.patientId = QStringLiteral("P0012345");
        next.accessionNumber = QStringLiteral("A2023020901");
        next.studyUid = QStringLiteral("1.2.826.0.1.3680043.2.1125.1");
        ExamTable upgraded(outcome.table->store());
        const AppendedRows saved = upgraded.append(next);
        EXPECT_TRUE(saved.ok) << older.what;
        // Rows 0 to 11 are taken, and 2023 and its February already have their rows, so this save
        // adds a single row with index 12.
        EXPECT_EQ(saved.patientIndex, 12) << older.what;
        const std::optional<TableRow> stored = upgraded.row(12);
        ASSERT_TRUE(stored) << older.what;
        EXPECT_EQ(stored->exam.patientId, next.patientId) << older.what;
        EXPECT_EQ(stored->exam.accessionNumber, next.accessionNumber) << older.what;
        EXPECT_EQ(stored->exam.studyUid, next.studyUid) << older.what;
        // Row 2 is the first patient, after the rows of 2022 and November.
        const std::optional<TableRow> oldRow = upgraded.row(2);
        ASSERT_TRUE(oldRow) << older.what;
        EXPECT_TRUE(oldRow->exam.studyUid.isEmpty()) << older.what;

        // Held exclusively after the upgrade as before it.
        EXPECT_EQ(openExaminationDatabase(file, sortPath(), {}).status, OpenOutcome::Failed) << older.what;
        QProcess probe;
        probe.start(QStringLiteral("flock"), {QStringLiteral("--shared"), QStringLiteral("--nonblock"), file,
                                              QStringLiteral("true")});
        if (probe.waitForStarted()) {
            ASSERT_TRUE(probe.waitForFinished());
            EXPECT_NE(probe.exitCode(), 0) << older.what;
        }
        // Nothing left behind: no sort database, no temporary file beside the database.
        EXPECT_FALSE(QFile::exists(sortPath())) << older.what;
        // Closed before the folder is listed, since SQLite keeps its log files beside an open
        // database and removes them at the last close.
        outcome.table.reset();
        EXPECT_EQ(filesIn(m_dir.path()), (QStringList {QStringLiteral("reference.edb"), QStringLiteral("旧库.edb")}))
            << older.what;

        // The next login asks nothing.
        Answers again;
        EXPECT_EQ(openExaminationDatabase(file, sortPath(), again.callbacks()).status, OpenOutcome::Opened);
        EXPECT_EQ(again.asked, 0) << older.what;
        QFile::remove(file);
    }
}

TEST_F(DatabaseOpenTest, AnUpgradeThatFailsLeavesTheOldFileAsItWas)
{
    struct Case {
        const char* what;
        OlderSchema older;
        bool clash;        // the table also has a field of the new name
        bool sortUnusable; // the sort database cannot be made
    };
    // Entry 0 lacks 地址标识 and is rebuilt through the sort database, while entry 2 has it and only
    // needs 科别 renamed in place. Both have the old department name, without which the added 送检科室
    // would not clash with anything.
    const Case cases[] = {
        {"rebuild, sort database cannot be made", test::kOlderSchemas[0], false, true},
        {"rebuild, renamed field clashes", test::kOlderSchemas[0], true, false},
        {"rename in place, renamed field clashes", test::kOlderSchemas[2], true, false},
    };
    for (const Case& c : cases) {
        const QString file = path(QStringLiteral("旧库.edb"));
        if (c.clash) {
            // 科别 beside 送检科室: the rename cannot go through.
            QList<FieldDef> list = test::olderFields(c.older);
            list << FieldDef {kDepartment, FieldKind::Text, 30};
            ASSERT_TRUE(RecordStore::create(file, list));
            auto store = RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
            ASSERT_TRUE(store);
            // One year row at the top level, with parent -1, so the table is not empty when the
            // upgrade fails.
            ASSERT_TRUE(store->addRecord({{kItemIndex, 0}, {kParentIndex, -1}, {kImageIndex, 4},
                                          {kSelectedImageIndex, 5}, {kItemName, QStringLiteral("2023年")},
                                          {kItemNumber, 1}}));
        } else {
            // Uses the default name, which gives the same path as `file` above.
            writeOlder(c.older);
        }
        const QByteArray before = test::readFile(file);
        // SQLite does not create missing folders, so a path inside one that does not exist makes
        // the sort database impossible.
        const QString sort = c.sortUnusable ? path(QStringLiteral("no such folder/排序库.edb")) : sortPath();

        Answers answers;
        OpenOutcome outcome = openExaminationDatabase(file, sort, answers.callbacks());
        EXPECT_EQ(outcome.status, OpenOutcome::Failed) << c.what;
        EXPECT_FALSE(outcome.table) << c.what;
        EXPECT_TRUE(outcome.error.contains(QStringLiteral("upgrade"))) << c.what << ": " << outcome.error.toStdString();
        // The notice must go off after a failure too, or whatever a caller shows during the
        // upgrade would stay on.
        EXPECT_EQ(answers.notices, (QList<bool> {true, false})) << c.what;
        EXPECT_EQ(test::readFile(file), before) << c.what;
        EXPECT_EQ(filesIn(m_dir.path()), QStringList {QStringLiteral("旧库.edb")}) << c.what;

        // Not held: the next login asks again.
        Answers again;
        // Declining this time keeps the failing upgrade from running again. The status then shows
        // that the file could be opened, and so was let go.
        again.answer = false;
        EXPECT_EQ(openExaminationDatabase(file, sort, again.callbacks()).status, OpenOutcome::UpgradeDeclined) << c.what;
        EXPECT_EQ(again.asked, 1) << c.what;
        QFile::remove(file);
    }
}

TEST_F(DatabaseOpenTest, AnUpgradeWithoutAnswersDoesNothing)
{
    const QString file = writeOlder(test::kOlderSchemas[0]);
    const QByteArray before = test::readFile(file);
    // Without callbacks there is nobody to ask, and that has to count as a no: an upgrade must not
    // run without consent.
    OpenOutcome outcome = openExaminationDatabase(file, sortPath(), {});
    EXPECT_EQ(outcome.status, OpenOutcome::UpgradeDeclined);
    // Closed first, so that the comparison sees the file as it stays on disk.
    outcome.table.reset();
    EXPECT_EQ(test::readFile(file), before);
}

} // namespace
