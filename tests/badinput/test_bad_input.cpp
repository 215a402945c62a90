// The bad input a workstation meets, fed through the real programs and the
// window-free code, each row with the outcome it must get: a clear message
// (its text checked) or the silent default, and nothing lost (the database
// still passes db-check with the earlier examinations intact).
//
// Covered elsewhere and not repeated here: damaged, foreign and held files at
// the store level (tests/platform/test_record_store.cpp BadFileTest,
// tests/records/test_database_open.cpp), settings files of random bytes,
// 1 MB lines and full disks (tests/platform/test_ini_file.cpp,
// tests/app/test_settings.cpp), reference list names holding "§" or "="
// (tests/preferences), dropped pictures damaged, unknown or of 20000 x 20000
// pixels (tests/capture/test_picture_files.cpp, tests/gui/test_capture_pictures.cpp),
// JPEG bytes of every kind (tests/platform/test_jpeg.cpp), report image file
// names and an unwritable desktop (tests/report/test_report_image.cpp), a
// template file on a full disk or with a folder in its place
// (tests/templates/test_template_file.cpp), and the libFuzzer targets in fuzz/.
#include "platform/gbk.h"
#include "platform/jpeg.h"
#include "records/migrations.h"
#include "records/older_schema.h"
#include "records/schema.h"
#include "templates/template_file.h"
#include "tool/crash_run.h"
#include "support/record_fields.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace wolan;
using test::ToolRun;

namespace {

class BadInput : public ::testing::Test {
protected:
    // Runs wolanws-tool; `fileSizeLimit` > 0 runs it as on a disk that holds
    // no file beyond that many bytes (writes past it fail with EFBIG).
    ToolRun tool(const QStringList& arguments, qint64 fileSizeLimit = 0)
    {
        std::function<void()> limitFileSize;
        if (fileSizeLimit > 0) {
            limitFileSize = [fileSizeLimit] {
                std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
                const rlimit limit {rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
                setrlimit(RLIMIT_FSIZE, &limit);
            };
        }
        return test::runTool(arguments, test::toolEnvironment(m_runtime.path()), limitFileSize);
    }

    ToolRun save(const QString& database, const QStringList& fields, qint64 fileSizeLimit = 0)
    {
        return tool(QStringList {QStringLiteral("save"), database} + fields, fileSizeLimit);
    }

    // A database holding two examinations, as every row starts from.
    QString databaseWithExaminations(const QString& name = QStringLiteral("超声库.edb"))
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(schema::createDatabase(path));
        EXPECT_EQ(save(path, {QStringLiteral("姓名=甲"), QStringLiteral("时间=2023-05-01"),
                              QStringLiteral("描述=肝脏大小正常")}).exitCode, 0);
        EXPECT_EQ(save(path, {QStringLiteral("姓名=乙"), QStringLiteral("时间=2023-05-02")}).exitCode, 0);
        return path;
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // db-check passes on the file.
    void expectChecked(const QString& database)
    {
        const ToolRun check = tool({QStringLiteral("db-check"), database});
        EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray pictureBytes(int width, int height, const char* format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// A picture of noise: its JPEG is large, as a real ultrasound frame's is.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate());
    return image;
}

// A BMP header claiming the size, with a few pixel bytes behind it.
QByteArray bmpClaiming(qint32 width, qint32 height)
{
    QByteArray bmp = pictureBytes(2, 2, "BMP");
    memcpy(bmp.data() + 18, &width, 4);
    memcpy(bmp.data() + 22, &height, 4);
    return bmp;
}

// ---------------------------------------------------------------------------
// Files chosen as the examination database: refused with the reason on one
// line, by the save and by db-check alike, and left as they were.

struct ForeignDatabase {
    const char* what;
    std::function<QByteArray(const QString& scratch)> bytes; // the file's content
    const char* reason;                                     // in the one-line message
};

// Another program's SQLite database.
QByteArray sqliteWithOtherTables(const QString& scratch)
{
    const QByteArray path = QFile::encodeName(scratch + QStringLiteral("/other.sqlite"));
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE patients(id INTEGER PRIMARY KEY, name TEXT);"
                           "CREATE TABLE visits(patient INTEGER, day TEXT);"
                           "INSERT INTO patients(name) VALUES ('张三');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    return fileBytes(QFile::decodeName(path));
}

QByteArray truncatedDatabase(const QString& scratch)
{
    const QString path = scratch + QStringLiteral("/whole.edb");
    EXPECT_TRUE(schema::createDatabase(path));
    {
        auto store = RecordStore::open(path, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        for (int i = 0; store && i < 40; ++i)
            store->addRecord({{schema::kFindings, QString(400, u'声')}});
    }
    const QByteArray whole = fileBytes(path);
    return whole.left(whole.size() / 2);
}

const ForeignDatabase kForeignDatabases[] = {
    {"empty file", [](const QString&) { return QByteArray(); }, "empty file, not a database"},
    {"JPEG renamed .edb", [](const QString&) { return jpeg::encode(noise(32, 32), 75); }, "not a database file"},
    {"text file renamed .edb",
     [](const QString&) { return QByteArrayLiteral("姓名,性别\r\n张三,男\r\n"); }, "not a database file"},
    {"SQLite file with other tables", sqliteWithOtherTables, "not an examination database (no table field_list)"},
    {"database cut off half-way", truncatedDatabase, "truncated file"},
};

TEST_F(BadInput, ForeignAndDamagedDatabaseFilesAreRefusedUntouched)
{
    for (const ForeignDatabase& row : kForeignDatabases) {
        SCOPED_TRACE(row.what);
        const QByteArray content = row.bytes(m_dir.path());
        const QString path = writeFile(QStringLiteral("选择的.edb"), content);
        const ToolRun saved = save(path, {QStringLiteral("姓名=丙")});
        EXPECT_NE(saved.exitCode, 0);
        EXPECT_EQ(saved.err.count(u'\n'), 1) << saved.err.toStdString();
        EXPECT_TRUE(saved.err.contains(QLatin1String(row.reason))) << saved.err.toStdString();
        const ToolRun checked = tool({QStringLiteral("db-check"), path});
        EXPECT_NE(checked.exitCode, 0);
        EXPECT_TRUE(checked.err.startsWith(QStringLiteral("cannot open"))) << checked.err.toStdString();
        EXPECT_EQ(fileBytes(path), content);
    }
}

// Held by another process (another workstation has it open): refused with
// the reason, the examinations there untouched, and usable once released.
TEST_F(BadInput, ADatabaseHeldElsewhereIsRefusedAndUsableOnceReleased)
{
    const QString path = databaseWithExaminations();
    const QByteArray before = test::contentDigest(path);
    // flock holds the lock until cat ends, which is when its input closes;
    // -o keeps the lock from being inherited by cat.
    QProcess holder;
    holder.start(QStringLiteral("flock"), {QStringLiteral("-o"), QStringLiteral("-x"), path, QStringLiteral("cat")});
    ASSERT_TRUE(holder.waitForStarted());
    // flock takes the lock right after starting; wait until it shows.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return tool({QStringLiteral("db-check"), path}).err.contains(QLatin1String("held by another program"));
    }, 10000));

    const ToolRun saved = save(path, {QStringLiteral("姓名=丙")});
    EXPECT_NE(saved.exitCode, 0);
    EXPECT_EQ(saved.err.count(u'\n'), 1);
    EXPECT_TRUE(saved.err.contains(QLatin1String("held by another program"))) << saved.err.toStdString();

    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_EQ(test::contentDigest(path), before);
    EXPECT_EQ(save(path, {QStringLiteral("姓名=丙")}).exitCode, 0);
    expectChecked(path);
}

// A database from an older version is never written by the save: it points
// to the upgrade and leaves every row as it was.
TEST_F(BadInput, AnOlderSchemaIsNotWrittenBeforeItsUpgrade)
{
    for (const test::OlderSchema& older : test::kOlderSchemas) {
        SCOPED_TRACE(older.what);
        const QString path = m_dir.filePath(QStringLiteral("旧库.edb"));
        ASSERT_TRUE(test::writeOlderDatabase(path, m_dir.filePath(QStringLiteral("current.edb")), older,
                                             [](RecordStore& store) {
                                                 store.addRecord({{schema::kName, QStringLiteral("旧人")}});
                                             }));
        const QByteArray before = test::contentDigest(path);
        const ToolRun saved = save(path, {QStringLiteral("姓名=丙")});
        EXPECT_NE(saved.exitCode, 0);
        EXPECT_EQ(saved.err.count(u'\n'), 1);
        EXPECT_TRUE(saved.err.contains(QLatin1String("upgrade it first"))) << saved.err.toStdString();
        EXPECT_EQ(test::contentDigest(path), before);
    }
}

// A database written by a newer version: every command refuses it with the
// reason on one line, the upgrade too, and not a byte of it changes.
TEST_F(BadInput, ANewerSchemaIsRefusedUntouchedByEveryCommand)
{
    const QString path = databaseWithExaminations();
    {
        auto store = RecordStore::open(path, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->exec(QStringLiteral("PRAGMA user_version = %1").arg(migrations::kCurrentVersion + 1)));
    }
    const QByteArray before = fileBytes(path);
    const QList<QStringList> commands = {
        {QStringLiteral("save"), path, QStringLiteral("姓名=丙")},
        {QStringLiteral("upgrade"), path},
        {QStringLiteral("db-check"), path},
        {QStringLiteral("tree"), path},
        {QStringLiteral("count"), path, QStringLiteral("0")},
    };
    for (const QStringList& command : commands) {
        const ToolRun run = tool(command);
        EXPECT_NE(run.exitCode, 0) << command.first().toStdString();
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(migrations::newerRefusal(migrations::kCurrentVersion + 1))) << run.err.toStdString();
        EXPECT_EQ(fileBytes(path), before) << command.first().toStdString();
    }
}

// ---------------------------------------------------------------------------
// Names a doctor may type: stored and read back exactly (blanks removed, as
// every header text), in the row and in its tree node, and the database
// still proves its invariants.

struct TypedName {
    const char* what;
    QString name;
};

const TypedName kTypedNames[] = {
    {"slashes", QStringLiteral("张/三\\四")},
    {"dot dot path", QStringLiteral("../../etc/passwd")},
    {"two dots alone", QStringLiteral("..")},
    {"control characters", QStringLiteral("甲\x01乙\t丙\x7f丁\x1b")},
    {"outside GBK", QStringLiteral("😀𠀀ä한")},
    {"quote and percent", QStringLiteral("O'Brien\"%1?*")},
    {"blanks between", QStringLiteral("王　小 明")},
};

TEST_F(BadInput, OddPatientNamesAreStoredAndReadBackExactly)
{
    const QString path = databaseWithExaminations();
    for (const TypedName& row : kTypedNames) {
        SCOPED_TRACE(row.what);
        const ToolRun saved = save(path, {QStringLiteral("姓名=") + row.name, QStringLiteral("时间=2023-06-09")});
        ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
        const int index = saved.out.split(u'\n', Qt::SkipEmptyParts).last().toInt();
        auto store = RecordStore::open(path, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        EXPECT_EQ(test::fieldAt(*store, index + 1, schema::kName).toString(), schema::removeBlanks(row.name));
        EXPECT_EQ(test::fieldAt(*store, index + 1, schema::kItemName).toString(),
                  schema::patientNodeText(QDate(2023, 6, 9), row.name));
    }
    expectChecked(path);
    EXPECT_EQ(tool({QStringLiteral("db-check"), path}).out.trimmed(), QStringLiteral("rows %1 patients %2\nschema %3")
                  .arg(2 + 2 + std::size(kTypedNames) + 1).arg(2 + std::size(kTypedNames)).arg(migrations::kCurrentVersion));
}

// ---------------------------------------------------------------------------
// Pictures handed to the save: refused with the reason, nothing written.

struct BadPicture {
    const char* what;
    QByteArray bytes;
};

TEST_F(BadInput, BadPicturesAreRefusedBeforeAnythingIsWritten)
{
    const QByteArray jpegBytes = jpeg::encode(noise(64, 64), 75);
    const BadPicture rows[] = {
        {"empty file", QByteArray()},
        {"JPEG cut after its header", jpegBytes.left(200)},
        {"JPEG with its header damaged", QByteArray("\xFF\xD8\xFF\xC0\x00\x03", 6) + QByteArray(400, '\x55')},
        {"unknown format", QByteArray("\x00\x01WOLAN picture?", 16) + QByteArray(300, '\xEE')},
        {"BMP claiming 20000 x 20000 pixels", bmpClaiming(20000, 20000)},
        {"BMP claiming a negative size", bmpClaiming(-5, 2147483647)},
    };
    const QString path = databaseWithExaminations();
    const QByteArray before = test::contentDigest(path);
    for (const BadPicture& row : rows) {
        SCOPED_TRACE(row.what);
        const QString picture = writeFile(QStringLiteral("图.png"), row.bytes);
        const ToolRun saved = save(path, {QStringLiteral("姓名=丙"), QStringLiteral("图象=") + picture});
        EXPECT_NE(saved.exitCode, 0);
        EXPECT_EQ(saved.err.trimmed(), picture + QStringLiteral(" is not a picture"));
        EXPECT_EQ(test::contentDigest(path), before);
    }
}

// A stored 图象 that was damaged on disk: the report is still drawn, without
// the picture (the silent default), and the row keeps its bytes.
TEST_F(BadInput, ADamagedStoredPictureLeavesTheReportWithoutIt)
{
    const QString path = databaseWithExaminations();
    const QString picture = writeFile(QStringLiteral("图.png"), pictureBytes(120, 90));
    const ToolRun saved = save(path, {QStringLiteral("姓名=丙"), QStringLiteral("图象=") + picture});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    const QString index = saved.out.split(u'\n', Qt::SkipEmptyParts).last();
    const QByteArray damaged = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(5000, '\xA5');
    {
        auto store = RecordStore::open(path, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store && test::setFieldAt(*store, index.toInt() + 1, schema::kPicture, damaged));
    }
    for (const QStringList& output : {QStringList {QStringLiteral("--image"), m_dir.filePath(QStringLiteral("报告.jpg"))},
                                      QStringList {QStringLiteral("--pdf"), m_dir.filePath(QStringLiteral("报告.pdf"))}}) {
        SCOPED_TRACE(output.first().toStdString());
        const ToolRun rendered = tool(QStringList {QStringLiteral("render-report"), path, index} + output);
        EXPECT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
        EXPECT_GT(QFile(output.last()).size(), 0);
    }
    EXPECT_FALSE(jpeg::decode(fileBytes(m_dir.filePath(QStringLiteral("报告.jpg")))).isNull());
    auto store = RecordStore::open(path, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
    ASSERT_TRUE(store);
    EXPECT_EQ(test::fieldAt(*store, index.toInt() + 1, schema::kPicture).toByteArray(), damaged);
}

// ---------------------------------------------------------------------------
// The disk fills up during a save (the file size limit stands in for a full
// disk): the save says it failed, and the database is as it was.

TEST_F(BadInput, AFullDiskDuringASaveLosesNothingAndSaysSo)
{
    const QString path = databaseWithExaminations();
    const QString bigPicture = m_dir.filePath(QStringLiteral("大图.png"));
    ASSERT_TRUE(noise(900, 700).save(bigPicture));
    struct Row {
        const char* what;
        QStringList fields;
    };
    const Row rows[] = {
        {"the picture does not fit", {QStringLiteral("姓名=丙"), QStringLiteral("图象=") + bigPicture}},
        // Each argument stays below the 128 KB the system passes in one.
        {"the rows do not fit",
         {QStringLiteral("姓名=丁"), QStringLiteral("描述=") + QString(40000, u'声'),
          QStringLiteral("诊断=") + QString(40000, u'声'), QStringLiteral("备注=") + QString(40000, u'声')}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray before = test::contentDigest(path);
        const ToolRun saved = save(path, row.fields, QFile(path).size() + 16 * 1024);
        EXPECT_NE(saved.exitCode, -1) << "killed instead of failing";
        EXPECT_NE(saved.exitCode, 0) << saved.out.toStdString();
        EXPECT_EQ(saved.err.count(u'\n'), 1) << saved.err.toStdString();
        EXPECT_TRUE(saved.err.startsWith(QStringLiteral("cannot save into ") + path)) << saved.err.toStdString();
        expectChecked(path);
        EXPECT_EQ(test::contentDigest(path), before);
    }
    // With room again the same save goes through.
    EXPECT_EQ(save(path, rows[0].fields).exitCode, 0);
    expectChecked(path);
}

// ---------------------------------------------------------------------------
// Template files written by hand or damaged: a 1 MB line and names holding
// "§", "=" or "]". Names that can be stored read back; the others are
// refused with their reason; the long line keeps its bytes through every
// change.

struct TemplateName {
    const char* what;
    QString organ;
    QString disease;
    templates::TemplateChange outcome;
};

const TemplateName kTemplateNames[] = {
    {"organ holding ]", QStringLiteral("肝]脏"), QStringLiteral("囊肿"), templates::TemplateChange::Done},
    {"organ holding § and =", QStringLiteral("胆§囊=1"), QStringLiteral("结石"), templates::TemplateChange::Done},
    {"disease holding ] and §", QStringLiteral("肾脏"), QStringLiteral("积水]§"), templates::TemplateChange::Done},
    {"disease holding =", QStringLiteral("肾脏"), QStringLiteral("a=b"), templates::TemplateChange::BadDiseaseName},
    {"disease starting with [", QStringLiteral("肾脏"), QStringLiteral("[x]"), templates::TemplateChange::BadDiseaseName},
};

TEST_F(BadInput, TemplateFileWithALongLineAndOddNames)
{
    const QByteArray longLine = gbk::fromUnicode(QStringLiteral("[长行]\r\n很长=")) + QByteArray(1024 * 1024, 'x') + "\r\n";
    const QString path = writeFile(QStringLiteral("个人模板.txt"), longLine);
    templates::TemplateFile file(path);
    EXPECT_EQ(file.organs(), QStringList {QStringLiteral("长行")});
    EXPECT_EQ(file.readTemplate(QStringLiteral("长行"), QStringLiteral("很长")).description.size(), 1024 * 1024);
    for (const TemplateName& row : kTemplateNames) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(file.saveTemplate(row.organ, row.disease, QStringLiteral("描述"), QStringLiteral("结论")), row.outcome);
        if (row.outcome == templates::TemplateChange::Done) {
            EXPECT_TRUE(file.organs().contains(row.organ));
            EXPECT_EQ(file.readTemplate(row.organ, row.disease),
                      (templates::TemplateText {QStringLiteral("描述"), QStringLiteral("结论")}));
        }
        EXPECT_TRUE(fileBytes(path).startsWith(longLine));
    }
}

} // namespace
