/*
 * Exercises a file-backed SQLite record store through its public calls: creating and opening
 * files, moving a cursor, searching, deleting, copying, appending, transactions and locking. The
 * main fixture creates a fresh database in a temporary folder and opens it exclusively. Its
 * helpers read, write and delete by plain SQL on the tables records and record_large and the view
 * record_view, so the store's own answers can be checked against the rows. Adding a record makes
 * it current, so tests move the cursor before relying on an earlier one. A path must be closed
 * before it is opened or created again. The closing tests cover refused files and locks held by
 * child processes.
 */
#include "platform/record_store.h"

#include "store_dialect.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace wolan;
using test::readFile;
using test::writeFile;

namespace {

// One field of every kind, with names that differ from their SQL spelling
// only by letter case where that matters.
const QList<FieldDef> kFields {
    {QStringLiteral("Number"), FieldKind::Integer, 0},
    {QStringLiteral("Flag"), FieldKind::Boolean, 0},
    {QStringLiteral("名称"), FieldKind::Text, 10},
    {QStringLiteral("说明"), FieldKind::Memo, 0},
    {QStringLiteral("时间"), FieldKind::DateTime, 0},
    {QStringLiteral("图片"), FieldKind::Bytes, 0},
};

using Values = QList<QPair<QString, QVariant>>;

// One field of the record at `record` (from 1, in append order), read
// through SQL as the record layer reads: texts, numbers and bytes as SQLite
// keeps them (date-times as their ISO text).
QVariant valueAt(const RecordStore& store, int record, const QString& field)
{
    // A record number past the end yields no row, so the callback does not run and the invalid
    // QVariant comes back; toInt() on it gives 0.
    QVariant value;
    // Record numbers count from 1 and OFFSET from 0, so record 3 is bound as 2. Without ORDER BY
    // the SQL would promise no order. The field name is pasted in as a quoted identifier, since a
    // placeholder can stand only for a value.
    EXPECT_TRUE(store.exec(QStringLiteral("SELECT %1 FROM record_view ORDER BY id LIMIT 1 OFFSET ?").arg(quoteField(field)),
                           {record - 1}, [&](const QVariantList& row) { value = row.value(0); }))
        << store.lastError().toStdString();
    return value;
}


// Holds one store on a database with the fields of kFields. Its void helpers use ASSERT, which on
// failure leaves only the helper: the test is marked failed, but its body runs on.
class RecordStoreTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use the store
    // without checking the pointer first.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString error;
        ASSERT_TRUE(RecordStore::create(path(), kFields, &error)) << error.toStdString();
        store = RecordStore::open(path(), QStringLiteral("库"), RecordStore::Sharing::Exclusive, &error);
        ASSERT_TRUE(store) << error.toStdString();
    }

    QString path(const QString& name = QStringLiteral("test.edb")) const { return m_dir.filePath(name); }

    // Appends records whose Number fields are `numbers` and whose 名称 is
    // the matching letter of `names` (when given).
    void addNumbers(const QList<int>& numbers, const QString& names = {})
    {
        for (int i = 0; i < numbers.size(); ++i) {
            Values values {{QStringLiteral("Number"), numbers[i]}};
            // Character i of `names` goes with number i, so a non-empty `names` must be at least
            // as long as `numbers`. Without it the field is not mentioned and takes its default.
            if (!names.isEmpty())
                values << qMakePair(QStringLiteral("名称"), QVariant(QString(names[i])));
            ASSERT_TRUE(store->addRecord(values)) << store->lastError().toStdString();
        }
    }

    // Finds the record by its number through SQL instead of through the cursor, so it can be
    // compared with read(), which answers for the current record.
    int numberAt(int record) { return valueAt(*store, record, QStringLiteral("Number")).toInt(); }

    // Sets one field of the record at `record` through SQL, as the record
    // layer writes: small fields in `records`, long ones in `record_large`.
    void writeAt(int record, const QString& field, const QVariant& value)
    {
        // Memo and Bytes fields live in record_large, the other kinds in records. The comparison
        // is exact, so a long field must be spelled as the store spells it; an unmatched name is
        // sent to records.
        bool large = false;
        for (const FieldDef& f : store->fields())
            large = large || (f.name == field && (f.kind == FieldKind::Memo || f.kind == FieldKind::Bytes));
        // The subquery turns the record number into an id, for example record 2 into OFFSET 1.
        // Both forms take the new value first and the offset second, so one argument list serves
        // either. Past the last record the subquery is NULL and no row matches, which SQL does not
        // count as an error.
        const QString sql = large
            ? QStringLiteral("UPDATE record_large SET %1 = ? WHERE rid = (SELECT id FROM records ORDER BY id LIMIT 1 OFFSET ?)")
            : QStringLiteral("UPDATE records SET %1 = ? WHERE id = (SELECT id FROM records ORDER BY id LIMIT 1 OFFSET ?)");
        ASSERT_TRUE(store->exec(sql.arg(quoteField(field)), {value, record - 1})) << store->lastError().toStdString();
    }

    // Makes the first record whose Number is `number` current.
    void moveTo(int number)
    {
        const QString field = quoteField(QStringLiteral("Number"));
        // Relies on a side effect: minimum() makes the first record holding its result current. As
        // the condition admits only records whose Number is `number`, the minimum can be nothing
        // else, and the comparison fails when no such record exists for a nonzero number.
        ASSERT_EQ(store->minimum(field, {field + QStringLiteral(" = ?"), {number}}).toInt(), number);
    }

    // Deletes the records matching an SQL condition over the fields with
    // their long rows, in one transaction, as the record layer deletes: the
    // ids are gathered first, since the condition may read long fields.
    // How many went; -1 on failure.
    int deleteWhere(const QString& condition, const QVariantList& values = {})
    {
        // Both early returns below leave without a commit, and the destructor then rolls back, so
        // a failure halfway cannot leave a record without its long row.
        RecordStore::Transaction transaction(*store);
        QVariantList ids;
        // The condition becomes part of the SQL text while its values are bound, so it needs one
        // placeholder for each entry of `values`, in the same order.
        if (!store->exec(QStringLiteral("SELECT id FROM record_view WHERE ") + condition, values,
                         [&](const QVariantList& row) { ids << row.value(0); }))
            return -1;
        for (const QVariant& id : ids) {
            // The two statements share one value list in order, so the id is given twice: first
            // for rid, then for id.
            if (!store->exec(QStringLiteral("DELETE FROM record_large WHERE rid = ?; DELETE FROM records WHERE id = ?"),
                             {id, id}))
                return -1;
        }
        // No match is still a success: an empty transaction is committed and 0 is returned,
        // distinct from -1.
        return transaction.commit() ? int(ids.size()) : -1;
    }

    // Meant for a query giving one number. The starting -1 survives a failed query or one without
    // rows, so neither can pass for a count of 0; with several rows the last one would win.
    qint64 scalar(const QString& sql)
    {
        qint64 value = -1;
        EXPECT_TRUE(store->exec(sql, {}, [&](const QVariantList& row) { value = row.value(0).toLongLong(); }))
            << store->lastError().toStdString();
        return value;
    }

    void reopen(RecordStore::Sharing sharing = RecordStore::Sharing::Exclusive)
    {
        // The old store must go first: a second open of the same path in this process is refused
        // while the first one holds it.
        store.reset();
        QString error;
        store = RecordStore::open(path(), QStringLiteral("库"), sharing, &error);
        ASSERT_TRUE(store) << error.toStdString();
    }

    // Members are destroyed in reverse order of declaration, so the store closes its file before
    // the temporary folder is removed. Swapping these two would remove the folder under an open
    // database.
    QTemporaryDir m_dir;
    std::unique_ptr<RecordStore> store;
};

TEST_F(RecordStoreTest, NewDatabaseHasTheFieldsAndNoRecords)
{
    // Fatal, because the loop below indexes both lists by the same position.
    ASSERT_EQ(store->fields().size(), kFields.size());
    for (int i = 0; i < kFields.size(); ++i) {
        EXPECT_EQ(store->fields()[i].name, kFields[i].name);
        EXPECT_EQ(store->fields()[i].kind, kFields[i].kind);
        EXPECT_EQ(store->fields()[i].width, kFields[i].width);
    }
    EXPECT_EQ(store->name(), QStringLiteral("库"));
    EXPECT_EQ(store->recordCount(), 0);
    // With no record there is no cursor: reading gives an invalid value and writing fails. Even
    // the empty condition, which otherwise accepts the current record, finds nothing.
    EXPECT_FALSE(store->read(QStringLiteral("Number")).isValid());
    EXPECT_FALSE(store->write(QStringLiteral("Number"), 1));
    EXPECT_FALSE(store->find({}));
    // Incremental vacuum must be chosen before the first table is made.
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA auto_vacuum")), 2);
}

// A hold left behind by the first store would make the open inside reopen() fail.
TEST_F(RecordStoreTest, CloseReleasesTheFileForTheNextOpen)
{
    addNumbers({7});
    reopen();
    EXPECT_EQ(store->recordCount(), 1);
    // Readable without a search, because an open makes the first record current.
    EXPECT_EQ(store->read(QStringLiteral("Number")).toInt(), 7);
}

// The log index is shared through "-shm" so that a backup can read while
// the file is held; both companions go when the holder closes.
TEST_F(RecordStoreTest, ExclusiveOpenSharesTheLogIndexAndLeavesNoCompanionOnClose)
{
    addNumbers({1, 2, 3});
    // SQLite keeps the log index in private memory, with no such file, when a connection enters
    // WAL mode under exclusive locking. The file's presence therefore shows that the hold on the
    // database is kept another way.
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral("-shm")));
    // When the last connection closes cleanly, SQLite moves the log into the database and deletes
    // both companions.
    store.reset();
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-shm")));
}

TEST_F(RecordStoreTest, CreateReplacesTheFileAndItsLeftovers)
{
    addNumbers({1, 2});
    // Needed before create(), which refuses a file that is still open.
    store.reset();
    // A stale log beside the new file would be replayed into it.
    writeFile(path() + QStringLiteral("-wal"), QByteArray(4096, 'x'));
    // The content is filler; what counts is that create() removes files with these names.
    writeFile(path() + QStringLiteral("-journal"), QByteArray(512, 'y'));
    QString error;
    ASSERT_TRUE(RecordStore::create(path(), kFields, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-journal")));
    // Nothing but the database is left in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("test.edb")});
    reopen();
    // Zero records shows that the two added above went with the old file, although the path is the
    // same.
    EXPECT_EQ(store->recordCount(), 0);
}

// Three field lists are refused: an empty one, one whose names differ only in letter case and so
// would collide as SQLite columns, and one using "id", the name of the key column. A refusal must
// also leave no file behind.
TEST_F(RecordStoreTest, CreateRefusesUnusableFieldListsAndAFileInUse)
{
    QString error;
    EXPECT_FALSE(RecordStore::create(path(QStringLiteral("a.edb")), {}, &error));
    EXPECT_FALSE(RecordStore::create(path(QStringLiteral("b.edb")),
                                     {{QStringLiteral("Name"), FieldKind::Text, 10},
                                      {QStringLiteral("NAME"), FieldKind::Memo, 0}}, &error));
    EXPECT_FALSE(RecordStore::create(path(QStringLiteral("c.edb")), {{QStringLiteral("id"), FieldKind::Integer, 0}}, &error));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("a.edb"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("b.edb"))));
    // The open database is not pulled from under its user.
    addNumbers({5});
    // The fixture still has this path open. The refusal must come before anything is replaced,
    // which the record count below confirms.
    EXPECT_FALSE(RecordStore::create(path(), kFields, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(store->recordCount(), 1);
}

TEST_F(RecordStoreTest, BlankRecordHoldsTheDefaults)
{
    ASSERT_TRUE(store->addRecord({}));
    EXPECT_EQ(store->recordCount(), 1);
    EXPECT_EQ(store->read(QStringLiteral("Number")), QVariant(qlonglong(0)));
    EXPECT_EQ(store->read(QStringLiteral("Flag")), QVariant(false));
    EXPECT_EQ(store->read(QStringLiteral("名称")), QVariant(QString()));
    EXPECT_EQ(store->read(QStringLiteral("说明")), QVariant(QString()));
    // A date-time has no neutral value like 0 or an empty text, so an unset one reads as an
    // invalid QDateTime.
    EXPECT_FALSE(store->read(QStringLiteral("时间")).toDateTime().isValid());
    EXPECT_TRUE(store->read(QStringLiteral("图片")).toByteArray().isEmpty());
    // As stored: an empty blob and an empty date-time, not zeros or text.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM record_view WHERE typeof(\"图片\") = 'blob' "
                                    "AND length(\"图片\") = 0 AND \"时间\" IS NULL AND \"名称\" = '' AND \"说明\" = ''")),
              1);
}

TEST_F(RecordStoreTest, EveryKindIsWrittenAndReadBack)
{
    // 20000 lines make a text far larger than a database page, with line breaks and non-ASCII
    // characters that must come back unchanged.
    QString longText;
    for (int i = 0; i < 20000; ++i)
        longText += QStringLiteral("超声所见第%1行。\r\n").arg(i);
    // The loop runs through the 256 byte values again and again, so handling that treats the bytes
    // as text or stops at a zero byte would show.
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += char(i % 256); // zero bytes included
    // Whole seconds only: the stored text checked at the end has no fraction.
    const QDateTime time(QDate(2023, 3, 13), QTime(9, 41, 7));
    // 1 << 40 does not fit in 32 bits, and the name has 18 characters against a declared width of
    // 10, so neither a narrow integer nor a cut at the width would pass.
    const Values values {
        {QStringLiteral("Number"), qlonglong(1) << 40},
        {QStringLiteral("Flag"), true},
        {QStringLiteral("名称"), QStringLiteral("比宽度长得多的名称：张三李四王五赵六")},
        {QStringLiteral("说明"), longText},
        {QStringLiteral("时间"), time},
        {QStringLiteral("图片"), bytes},
    };
    // Starts from a blank record and writes the fields one by one, so write() is tried alone on
    // each kind, whichever table holds it.
    ASSERT_TRUE(store->addRecord({}));
    for (const auto& [field, value] : values)
        ASSERT_TRUE(store->write(field, value)) << field.toStdString();
    // After the reopen the values can come only from the file, not from anything the first store
    // kept in memory.
    reopen();
    // An empty condition accepts the current record, so this succeeds exactly when there is one.
    ASSERT_TRUE(store->find({})) << "the first record is current after an open";
    for (const auto& [field, value] : values)
        EXPECT_EQ(store->read(field), value) << field.toStdString();
    // Date-times are kept as ISO text.
    QString stored;
    store->exec(QStringLiteral("SELECT \"时间\" FROM records"), {},
                [&](const QVariantList& row) { stored = row[0].toString(); });
    EXPECT_EQ(stored, QStringLiteral("2023-03-13T09:41:07"));
}

// A streaming query reads each row in place, values bound; it only reads,
// and its failures are reported like those of exec.
TEST_F(RecordStoreTest, QueryReadsRowsInPlaceAndOnlyReads)
{
    addNumbers({5, 7, 9}, QStringLiteral("甲乙丙"));
    // The length is given because the literal starts with a zero byte, at which a constructor
    // without a length would stop.
    writeAt(2, QStringLiteral("图片"), QByteArray("\x00\xff", 2));
    QList<qint64> numbers;
    QStringList names;
    QList<QByteArray> pictures;
    QList<bool> nullTimes;
    // With 5 bound to "> ?", the record numbered 5 drops out and those numbered 7 and 9 arrive in
    // append order. The picture written to record 2 is therefore pictures[0].
    ASSERT_TRUE(store->query(QStringLiteral("SELECT \"Number\", \"名称\", \"图片\", \"时间\" FROM record_view "
                                            "WHERE \"Number\" > ? ORDER BY id"),
                             {5}, [&](const RecordStore::RowReader& row) {
                                 numbers << row.integer(0);
                                 names << row.text(1);
                                 pictures << row.bytes(2);
                                 nullTimes << row.isNull(3);
                             }))
        << store->lastError().toStdString();
    EXPECT_EQ(numbers, (QList<qint64>{7, 9}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(pictures[0], QByteArray("\x00\xff", 2));
    // Neither record was given a date-time, so the column is NULL in both.
    EXPECT_EQ(nullTimes, (QList<bool>{true, true}));

    const auto nothing = [](const RecordStore::RowReader&) {};
    // Three statements must be refused: one naming an unknown column, one with a placeholder but
    // no value for it, and one that would change data. The count afterwards shows that the DELETE
    // did not run.
    EXPECT_FALSE(store->query(QStringLiteral("SELECT nope FROM records"), {}, nothing));
    EXPECT_FALSE(store->lastError().isEmpty());
    EXPECT_FALSE(store->query(QStringLiteral("SELECT id FROM records WHERE id > ?"), {}, nothing));
    EXPECT_FALSE(store->query(QStringLiteral("DELETE FROM records"), {}, nothing));
    EXPECT_EQ(store->recordCount(), 3);
}

TEST_F(RecordStoreTest, SeveralFieldsAreWrittenTogetherAndFieldNamesIgnoreCase)
{
    // The names are spelled unlike the field list, "number" here and "NUMBER" and "flag" below,
    // and must still reach Number and Flag. Each call also mixes a small field with a long one, so
    // it touches both tables.
    ASSERT_TRUE(store->addRecord({{QStringLiteral("number"), 3}, {QStringLiteral("说明"), QStringLiteral("甲")}}));
    ASSERT_TRUE(store->write({{QStringLiteral("NUMBER"), 4}, {QStringLiteral("说明"), QStringLiteral("乙")},
                              {QStringLiteral("flag"), true}}));
    EXPECT_EQ(store->read(QStringLiteral("Number")).toInt(), 4);
    EXPECT_EQ(store->read(QStringLiteral("说明")).toString(), QStringLiteral("乙"));
    EXPECT_TRUE(store->read(QStringLiteral("Flag")).toBool());
    EXPECT_FALSE(store->write(QStringLiteral("no such field"), 1));
    // An unknown name rejects the whole record; the count of 1 below shows that no blank one was
    // added instead.
    EXPECT_FALSE(store->addRecord({{QStringLiteral("no such field"), 1}}));
    EXPECT_EQ(store->recordCount(), 1);
    EXPECT_FALSE(store->read(QStringLiteral("no such field")).isValid());
}

TEST_F(RecordStoreTest, FieldNameFindsAFieldWhateverTheLetterCase)
{
    EXPECT_EQ(store->fieldName(QStringLiteral("NUMBER")), QStringLiteral("Number"));
    EXPECT_EQ(store->fieldName(QStringLiteral("flag")), QStringLiteral("Flag"));
    EXPECT_EQ(store->fieldName(QStringLiteral("名称")), QStringLiteral("名称"));
    // An unknown name gives an empty string, so callers can use the result as a test of existence.
    EXPECT_EQ(store->fieldName(QStringLiteral("科别")), QString());
}

TEST_F(RecordStoreTest, RecordNumbersFollowTheAppendOrder)
{
    addNumbers({10, 20, 30, 40, 50});
    EXPECT_EQ(store->recordCount(), 5);
    EXPECT_EQ(store->read(QStringLiteral("Number")).toInt(), 50) << "the last appended is current";
    // Visits records out of order and one of them twice, so no answer can depend on the record
    // read before. Record 4 holds 40, and so on.
    for (int record : {3, 4, 2, 2, 5, 1, 4})
        EXPECT_EQ(numberAt(record), record * 10);
}

TEST_F(RecordStoreTest, FindSearchesFromTheCurrentRecordOnward)
{
    // The letters put "a" at records 1, 3 and 5 and "b" at 2 alone.
    addNumbers({1, 2, 3, 4, 5}, QStringLiteral("abaca"));
    const Condition isA {quoteField(QStringLiteral("名称")) + QStringLiteral(" = ?"), {QStringLiteral("a")}};
    struct Case { int from; int found; };
    // The Number of each record is its record number.
    const auto current = [&] { return store->read(QStringLiteral("Number")).toInt(); };
    // The search looks at the current record first: from 1 and from 5 it stays where it is, as
    // both hold "a". From 2 it goes on to 3, and from 4 to 5.
    for (const Case& c : {Case {1, 1}, Case {2, 3}, Case {4, 5}, Case {5, 5}}) {
        moveTo(c.from);
        EXPECT_TRUE(store->find(isA)) << c.from;
        EXPECT_EQ(current(), c.found) << c.from;
    }
    // Nothing further on: false, and the cursor stays.
    moveTo(3);
    // The only "b" is at record 2, behind the cursor at 3, so this would succeed if the search
    // wrapped round to the start.
    EXPECT_FALSE(store->find({quoteField(QStringLiteral("名称")) + QStringLiteral(" = ?"), {QStringLiteral("b")}}));
    EXPECT_EQ(current(), 3);
    // A condition over a long field.
    writeAt(4, QStringLiteral("说明"), QStringLiteral("胆囊结石"));
    // Starting at record 1 makes the search pass three records with an empty text before it
    // reaches the fourth.
    moveTo(1);
    EXPECT_TRUE(store->find({quoteField(QStringLiteral("说明")) + QStringLiteral(" LIKE ?"), {QStringLiteral("%结石%")}}));
    EXPECT_EQ(current(), 4);
    // An empty condition takes the current record itself.
    EXPECT_TRUE(store->find({}));
    EXPECT_EQ(current(), 4);
}

TEST_F(RecordStoreTest, MaximumAndMinimumMoveToTheFirstRecordHoldingTheValue)
{
    // 9 stands at records 2 and 4, so a tie has to be settled; "x" marks records 1, 3 and 5.
    addNumbers({3, 9, 2, 9, 1}, QStringLiteral("xyxyx"));
    // Each record's picture holds its record number, to tell which is current.
    for (int record = 1; record <= 5; ++record)
        writeAt(record, QStringLiteral("图片"), QByteArray::number(record));
    const auto current = [&] { return store->read(QStringLiteral("图片")).toByteArray().toInt(); };
    const QString number = quoteField(QStringLiteral("Number"));
    // Appending the fifth record left it current, and writeAt() goes through SQL by record number.
    EXPECT_EQ(current(), 5);
    // Of the two records holding 9, the earlier one becomes current.
    EXPECT_EQ(store->maximum(number).toInt(), 9);
    EXPECT_EQ(current(), 2);
    // Above 1 there remain 3, 9, 2 and 9; the smallest is 2, at record 3.
    EXPECT_EQ(store->minimum(number, {number + QStringLiteral(" > ?"), {1}}).toInt(), 2);
    EXPECT_EQ(current(), 3);
    // The records marked "x" hold 3, 2 and 1, so the maximum is 3, at record 1. The overall
    // maximum of 9 is left out by the condition.
    EXPECT_EQ(store->maximum(number, {quoteField(QStringLiteral("名称")) + QStringLiteral(" = 'x'"), {}}).toInt(), 3);
    EXPECT_EQ(current(), 1);
    // None match: 0, and the cursor stays.
    ASSERT_TRUE(store->find({QStringLiteral("CAST(%1 AS TEXT) = '4'").arg(quoteField(QStringLiteral("图片"))), {}}));
    // The search went onward from record 1. Resting on 4 gives the next check a position that the
    // earlier calls did not leave behind.
    ASSERT_EQ(current(), 4);
    EXPECT_EQ(store->maximum(number, {number + QStringLiteral(" > ?"), {100}}), QVariant(0));
    EXPECT_EQ(current(), 4);
    // An expression over a long field.
    writeAt(3, QStringLiteral("说明"), QStringLiteral("最长的一段说明"));
    // length() counts characters for a text, here 7. The other records hold an empty text and give
    // 0, so record 3 wins.
    EXPECT_EQ(store->maximum(QStringLiteral("length(%1)").arg(quoteField(QStringLiteral("说明")))).toInt(), 7);
    EXPECT_EQ(current(), 3);
}

TEST_F(RecordStoreTest, CountCountsMatchingRecords)
{
    addNumbers({1, 2, 3, 4, 5, 6});
    const QString number = quoteField(QStringLiteral("Number"));
    EXPECT_EQ(store->count(), 6);
    // 2, 4 and 6 are even.
    EXPECT_EQ(store->count({number + QStringLiteral(" % 2 = ?"), {0}}), 3);
    // BETWEEN includes both ends, so 2, 3 and 4 count. The values fill the placeholders from left
    // to right.
    EXPECT_EQ(store->count({number + QStringLiteral(" BETWEEN ? AND ?"), {2, 4}}), 3);
    writeAt(2, QStringLiteral("图片"), QByteArray("\xff\xd8", 2));
    // For a blob length() counts bytes. Only record 2 was given any; the others hold an empty
    // blob, not NULL.
    EXPECT_EQ(store->count({QStringLiteral("length(%1) > 0").arg(quoteField(QStringLiteral("图片"))), {}}), 1);
    // A broken condition counts nothing and says why.
    EXPECT_EQ(store->count({QStringLiteral("no_such_column = 1"), {}}), 0);
    // A result of 0 alone looks like no match, so the error text is what tells the two apart.
    EXPECT_FALSE(store->lastError().isEmpty());
}

TEST_F(RecordStoreTest, DeletedRecordsGoAtOnceAndLaterOnesMoveUp)
{
    addNumbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    const QString number = quoteField(QStringLiteral("Number"));
    moveTo(7);
    // Removing 3, 4 and 5 leaves 1, 2, 6, 7, 8, 9 and 10, so the current record moves from number
    // 7 to number 4.
    EXPECT_EQ(deleteWhere(number + QStringLiteral(" BETWEEN ? AND ?"), {3, 5}), 3);
    EXPECT_EQ(store->recordCount(), 7);
    // The current record keeps its row and gets its new number.
    EXPECT_EQ(numberAt(4), 7);
    EXPECT_EQ(store->read(QStringLiteral("Number")).toInt(), 7);
    QList<int> remaining;
    for (int record = 1; record <= store->recordCount(); ++record)
        remaining << numberAt(record);
    EXPECT_EQ(remaining, (QList<int> {1, 2, 6, 7, 8, 9, 10}));
    // The long rows went with them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM record_large")), 7);

    // Deleting the current record makes the next one current, or the last.
    moveTo(6);
    // The record holding 7 follows the deleted one. With 1 and 2 before it, it is now record 3.
    EXPECT_EQ(deleteWhere(number + QStringLiteral(" = ?"), {6}), 1);
    EXPECT_EQ(numberAt(3), 7);
    EXPECT_EQ(store->read(QStringLiteral("Number")).toInt(), 7);
    moveTo(10);
    // Nothing follows 10, so the cursor falls back to the last record left: 9, at position 5 of 1,
    // 2, 7, 8 and 9.
    EXPECT_EQ(deleteWhere(number + QStringLiteral(" = ?"), {10}), 1);
    EXPECT_EQ(numberAt(5), 9);
    EXPECT_EQ(store->read(QStringLiteral("Number")).toInt(), 9);

    // By a long field.
    writeAt(1, QStringLiteral("说明"), QStringLiteral("删除"));
    // Here the condition reads record_large, the table whose rows deleteWhere() removes first;
    // this works because it collects the ids before deleting.
    EXPECT_EQ(deleteWhere(quoteField(QStringLiteral("说明")) + QStringLiteral(" = ?"), {QStringLiteral("删除")}), 1);
    EXPECT_EQ(numberAt(1), 2);
    EXPECT_EQ(deleteWhere(number + QStringLiteral(" > ?"), {100}), 0);
    // The condition "1" is true for every row; the four left are 2, 7, 8 and 9.
    EXPECT_EQ(deleteWhere(QStringLiteral("1")), 4);
    EXPECT_EQ(store->recordCount(), 0);
    EXPECT_FALSE(store->read(QStringLiteral("Number")).isValid()) << "no current record";
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM record_large")), 0);
}

TEST_F(RecordStoreTest, PurgeGivesTheSpaceBack)
{
    const QByteArray picture(50000, 'p');
    {
        // One transaction round the hundred inserts means one commit instead of a hundred.
        RecordStore::Transaction transaction(*store);
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(store->addRecord({{QStringLiteral("Number"), i}, {QStringLiteral("图片"), picture}}));
        ASSERT_TRUE(transaction.commit());
    }
    // Closed before measuring, so that pages still in the log are moved into the main file and
    // count towards its size.
    store.reset();
    const qint64 full = QFileInfo(path()).size();
    reopen();
    EXPECT_EQ(deleteWhere(quoteField(QStringLiteral("Number")) + QStringLiteral(" >= 10")), 90);
    // The deletion alone only puts pages on the free list. Checking that some are there keeps the
    // test from passing with nothing for purge() to do.
    EXPECT_GT(scalar(QStringLiteral("PRAGMA freelist_count")), 0);
    ASSERT_TRUE(store->purge());
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA freelist_count")), 0);
    // About a tenth of the pictures remain, 500,000 of 5,000,000 bytes, so a limit of a quarter
    // leaves room for the database's own pages.
    EXPECT_LT(QFileInfo(path()).size(), full / 4);
    EXPECT_EQ(store->recordCount(), 10);
    // The numbers started at 0, so the tenth record holds 9.
    EXPECT_EQ(numberAt(10), 9);
    EXPECT_EQ(valueAt(*store, 10, QStringLiteral("图片")).toByteArray(), picture);
}

TEST_F(RecordStoreTest, RenameFieldRenamesInPlace)
{
    addNumbers({1, 2}, QStringLiteral("ab"));
    moveTo(1);
    ASSERT_TRUE(store->write(QStringLiteral("说明"), QStringLiteral("旧说明")));
    // The two renames cover both tables: this field is in records, the next one in record_large.
    ASSERT_TRUE(store->renameField(QStringLiteral("名称"), QStringLiteral("新名称")));
    ASSERT_TRUE(store->renameField(QStringLiteral("说明"), QStringLiteral("描述")));
    EXPECT_EQ(store->fieldName(QStringLiteral("名称")), QString());
    // A renamed field keeps its position in the list, so code that goes by index still finds it.
    EXPECT_EQ(store->fields()[2].name, QStringLiteral("新名称"));
    EXPECT_EQ(store->fields()[3].name, QStringLiteral("描述"));
    EXPECT_EQ(store->read(QStringLiteral("新名称")).toString(), QStringLiteral("a"));
    EXPECT_EQ(store->read(QStringLiteral("描述")).toString(), QStringLiteral("旧说明"));
    EXPECT_FALSE(store->read(QStringLiteral("名称")).isValid());

    // Refused: a name in use (any case), an unknown field, the hidden key.
    EXPECT_FALSE(store->renameField(QStringLiteral("Flag"), QStringLiteral("NUMBER")));
    EXPECT_FALSE(store->renameField(QStringLiteral("nothing"), QStringLiteral("x")));
    EXPECT_FALSE(store->renameField(QStringLiteral("Flag"), QStringLiteral("id")));
    // A change of letter case is a rename too.
    EXPECT_TRUE(store->renameField(QStringLiteral("flag"), QStringLiteral("FLAG")));

    // Reopening shows that the new names were written to the file and not only to the store's
    // field list.
    reopen();
    EXPECT_EQ(store->fields()[1].name, QStringLiteral("FLAG"));
    EXPECT_EQ(store->fields()[2].name, QStringLiteral("新名称"));
    EXPECT_EQ(store->count({quoteField(QStringLiteral("描述")) + QStringLiteral(" = ?"), {QStringLiteral("旧说明")}}), 1);
    moveTo(2);
    EXPECT_EQ(store->read(QStringLiteral("新名称")).toString(), QStringLiteral("b"));
}

TEST_F(RecordStoreTest, AppendFromMatchesFieldsByNameAndKind)
{
    // An older database: other names for two fields, one field missing, one
    // field of another kind, names in other letter case.
    const QList<FieldDef> older {
        {QStringLiteral("NUMBER"), FieldKind::Integer, 0},
        {QStringLiteral("科别"), FieldKind::Text, 30},
        {QStringLiteral("住址"), FieldKind::Text, 40},
        {QStringLiteral("说明"), FieldKind::Memo, 0},
        {QStringLiteral("flag"), FieldKind::Text, 4},
        {QStringLiteral("图片"), FieldKind::Bytes, 0},
        {QStringLiteral("时间"), FieldKind::DateTime, 0},
    };
    // Number and flag match by name whatever the case, but flag is a Text in the older list and a
    // Boolean here, so it must be skipped. Two fields have other names there, and 地址标识 has no
    // counterpart. The order differs as well, so matching by position would fail.
    const QList<FieldDef> current {
        {QStringLiteral("Number"), FieldKind::Integer, 0},
        {QStringLiteral("送检科室"), FieldKind::Text, 30},
        {QStringLiteral("地址"), FieldKind::Text, 40},
        {QStringLiteral("地址标识"), FieldKind::Integer, 0},
        {QStringLiteral("说明"), FieldKind::Memo, 0},
        {QStringLiteral("Flag"), FieldKind::Boolean, 0},
        {QStringLiteral("图片"), FieldKind::Bytes, 0},
        {QStringLiteral("时间"), FieldKind::DateTime, 0},
    };
    ASSERT_TRUE(RecordStore::create(path(QStringLiteral("old.edb")), older));
    ASSERT_TRUE(RecordStore::create(path(QStringLiteral("new.edb")), current));
    auto old = RecordStore::open(path(QStringLiteral("old.edb")), QStringLiteral("超声库"), RecordStore::Sharing::Exclusive);
    auto sorted = RecordStore::open(path(QStringLiteral("new.edb")), QStringLiteral("排序库"), RecordStore::Sharing::Exclusive);
    ASSERT_TRUE(old && sorted);
    const QDateTime time(QDate(2008, 5, 1), QTime(10, 0));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(old->addRecord({{QStringLiteral("NUMBER"), i}, {QStringLiteral("科别"), QStringLiteral("内科")},
                                    {QStringLiteral("住址"), QStringLiteral("人民路%1号").arg(i)},
                                    {QStringLiteral("说明"), QStringLiteral("所见%1").arg(i)},
                                    {QStringLiteral("flag"), QStringLiteral("是")},
                                    {QStringLiteral("图片"), QByteArray(i, 'j')}, {QStringLiteral("时间"), time}}));
    }
    // This record was there before the append. Its nonzero 地址标识 also shows that the zeros expected
    // below are defaults and not values carried over from it.
    ASSERT_TRUE(sorted->addRecord({{QStringLiteral("Number"), 100}, {QStringLiteral("地址标识"), 3}}));

    ASSERT_TRUE(sorted->appendFrom(*old)) << sorted->lastError().toStdString();
    ASSERT_EQ(sorted->recordCount(), 4);
    EXPECT_EQ(sorted->read(QStringLiteral("Number")).toInt(), 3) << "the last appended is current";
    EXPECT_EQ(valueAt(*sorted, 1, QStringLiteral("Number")).toInt(), 100); // what was there stays first
    for (int i = 1; i <= 3; ++i) {
        // Record 1 was there first, so record i of the source lands at i + 1.
        const auto at = [&](const char* field) { return valueAt(*sorted, i + 1, QString::fromUtf8(field)); };
        EXPECT_EQ(at("Number").toInt(), i);
        EXPECT_EQ(at("说明").toString(), QStringLiteral("所见%1").arg(i));
        EXPECT_EQ(at("图片").toByteArray(), QByteArray(i, 'j'));
        // valueAt() returns the stored ISO text, which has to be converted before it can be
        // compared with a QDateTime.
        EXPECT_EQ(RecordStore::dateTimeFromSql(at("时间")), time);
        // Unmatched by name or by kind: defaults.
        EXPECT_EQ(at("送检科室").toString(), QString());
        EXPECT_EQ(at("地址").toString(), QString());
        EXPECT_EQ(at("地址标识").toInt(), 0);
        EXPECT_EQ(at("Flag").toBool(), false);
    }

    // After the older names are renamed, they match.
    ASSERT_TRUE(old->renameField(QStringLiteral("科别"), QStringLiteral("送检科室")));
    ASSERT_TRUE(old->renameField(QStringLiteral("住址"), QStringLiteral("地址")));
    // Appending leaves the source as it was, so its three records arrive a second time: 4 + 3 = 7.
    // Record 6 is the second of this batch, which is why its address ends in number 2.
    ASSERT_TRUE(sorted->appendFrom(*old));
    ASSERT_EQ(sorted->recordCount(), 7);
    EXPECT_EQ(valueAt(*sorted, 6, QStringLiteral("送检科室")).toString(), QStringLiteral("内科"));
    EXPECT_EQ(valueAt(*sorted, 6, QStringLiteral("地址")).toString(), QStringLiteral("人民路2号"));
    EXPECT_EQ(valueAt(*sorted, 6, QStringLiteral("地址标识")).toInt(), 0);

    // A store cannot be its own source.
    EXPECT_FALSE(sorted->appendFrom(*sorted));
}

TEST_F(RecordStoreTest, CopyToFileWritesTheWholeDatabase)
{
    addNumbers({4, 5, 6}, QStringLiteral("xyz"));
    writeAt(2, QStringLiteral("图片"), QByteArray("\x00\x01\x02", 3));
    // Renamed before the copy, so the copy must carry the field list as it is now and not as it
    // was created.
    ASSERT_TRUE(store->renameField(QStringLiteral("名称"), QStringLiteral("Title")));
    const QString copy = path(QStringLiteral("副本.edb"));
    writeFile(copy, "an older file to be replaced");
    ASSERT_TRUE(store->copyToFile(copy)) << store->lastError().toStdString();
    // The source is untouched and still usable.
    EXPECT_EQ(store->recordCount(), 3);
    // Gives the source a fourth record, while the copy must still show three.
    ASSERT_TRUE(store->addRecord({{QStringLiteral("Number"), 7}}));

    QString error;
    auto copied = RecordStore::open(copy, QStringLiteral("副本"), RecordStore::Sharing::Shared, &error);
    ASSERT_TRUE(copied) << error.toStdString();
    EXPECT_EQ(copied->fields()[2].name, QStringLiteral("Title"));
    ASSERT_EQ(copied->recordCount(), 3);
    EXPECT_EQ(valueAt(*copied, 2, QStringLiteral("Number")).toInt(), 5);
    EXPECT_EQ(valueAt(*copied, 2, QStringLiteral("Title")).toString(), QStringLiteral("y"));
    EXPECT_EQ(valueAt(*copied, 2, QStringLiteral("图片")).toByteArray(), QByteArray("\x00\x01\x02", 3));
    qint64 autoVacuum = -1;
    copied->exec(QStringLiteral("PRAGMA auto_vacuum"), {}, [&](const QVariantList& row) { autoVacuum = row[0].toLongLong(); });
    // 2 stands for incremental vacuum, so the copy keeps the setting that purge() depends on.
    EXPECT_EQ(autoVacuum, 2);
    // No temporary file is left behind (see atomicfile::temporaryName).
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains(QStringLiteral(".part"))) << name.toStdString();

    // Never inside a transaction, never over a file open here.
    RecordStore::Transaction transaction(*store);
    EXPECT_FALSE(store->copyToFile(path(QStringLiteral("other.edb"))));
    // Ends the transaction first, so that the refusal below can come only from `copied`, which
    // still has the file open.
    transaction.commit();
    EXPECT_FALSE(store->copyToFile(copy));
}

TEST_F(RecordStoreTest, RolledBackTransactionsLeaveNothing)
{
    addNumbers({1});
    {
        RecordStore::Transaction transaction(*store);
        ASSERT_TRUE(transaction.active());
        // Runs inside the open transaction, so these two records and the edit to the first one
        // must disappear together.
        addNumbers({2, 3});
        moveTo(1);
        ASSERT_TRUE(store->write(QStringLiteral("说明"), QStringLiteral("改过")));
        EXPECT_EQ(store->recordCount(), 3);
    } // not committed
    EXPECT_EQ(store->recordCount(), 1);
    // The cursor stood on the first record when the scope ended, and that record outlives the
    // rollback.
    EXPECT_EQ(store->read(QStringLiteral("Number")).toInt(), 1);
    EXPECT_EQ(store->read(QStringLiteral("说明")).toString(), QString());
    // The long rows of the two lost records must go as well, leaving one for the one record.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM record_large")), 1);

    // A nested rollback undoes only the nested part.
    ASSERT_TRUE(store->begin());
    addNumbers({2});
    // A second begin() opens an inner level. Its rollback takes away 3 but keeps the 2 written
    // outside it, and 4 then joins the outer level, so the records end as 1, 2 and 4.
    ASSERT_TRUE(store->begin());
    addNumbers({3});
    store->rollback();
    addNumbers({4});
    // One commit is enough, because the rollback has already closed the inner level.
    ASSERT_TRUE(store->commit());
    EXPECT_FALSE(store->inTransaction());
    EXPECT_EQ(numberAt(2), 2);
    EXPECT_EQ(numberAt(3), 4);
    EXPECT_EQ(store->recordCount(), 3);

    // A deletion rolled back brings the records back.
    ASSERT_TRUE(store->begin());
    // deleteWhere() commits a transaction of its own, but nested in the outer one, so the rollback
    // below still undoes it.
    EXPECT_EQ(deleteWhere(QStringLiteral("1")), 3);
    store->rollback();
    EXPECT_EQ(store->recordCount(), 3);
    // With no transaction open there is nothing to commit, and the call reports failure.
    EXPECT_FALSE(store->commit());

    // Committed work survives a reopen.
    reopen();
    EXPECT_EQ(store->recordCount(), 3);
}

TEST_F(RecordStoreTest, TheFilesDialectMeansWhatTheServersDoes)
{
    // Hands the helper one integer field and one long text field, named as in kFields.
    test::expectTheDialectMeansTheSame(*store, QStringLiteral("Number"), QStringLiteral("说明"));
    EXPECT_FALSE(store->sharedByWorkstations());
}

TEST_F(RecordStoreTest, BulkWorkWidensTheCacheUntilItEnds)
{
    // A value set here on purpose, so that the last check can tell a real restore from a return to
    // some default.
    ASSERT_TRUE(store->exec(QStringLiteral("PRAGMA cache_size=-3000")));
    {
        SqlStore::BulkWork outer(*store);
        // A negative cache_size is in KiB, so this is 128 MiB.
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA cache_size")), -131072);
        {
            SqlStore::BulkWork inner(*store);
            EXPECT_EQ(scalar(QStringLiteral("PRAGMA cache_size")), -131072);
        }
        // The inner end leaves the outer work its cache.
        EXPECT_EQ(scalar(QStringLiteral("PRAGMA cache_size")), -131072);
    }
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA cache_size")), -3000);
}

TEST_F(RecordStoreTest, ExecRunsBoundStatementsAndReportsErrors)
{
    addNumbers({1, 2, 3});
    QList<qlonglong> seen;
    ASSERT_TRUE(store->exec(QStringLiteral("SELECT \"Number\" FROM records WHERE \"Number\" >= ? ORDER BY id"), {2},
                            [&](const QVariantList& row) { seen << row[0].toLongLong(); }));
    EXPECT_EQ(seen, (QList<qlonglong> {2, 3}));
    // A value is a value, never SQL.
    const QString hostile = QStringLiteral("x'); DROP TABLE records; --");
    ASSERT_TRUE(store->exec(QStringLiteral("UPDATE records SET \"名称\" = ? WHERE \"Number\" = ?"), {hostile, 1}));
    EXPECT_EQ(store->count({quoteField(QStringLiteral("名称")) + QStringLiteral(" = ?"), {hostile}}), 1);
    // Several statements share out the values in order.
    ASSERT_TRUE(store->exec(QStringLiteral("UPDATE records SET \"Number\" = ? WHERE \"Number\" = 2; "
                                           "UPDATE records SET \"Number\" = ? WHERE \"Number\" = 3"), {20, 30}));
    EXPECT_EQ(numberAt(2), 20);
    EXPECT_EQ(numberAt(3), 30);
    EXPECT_FALSE(store->exec(QStringLiteral("SELECT nothing FROM nowhere")));
    EXPECT_FALSE(store->lastError().isEmpty());
    // One value for two placeholders, and below two values for one: the counts must agree exactly.
    EXPECT_FALSE(store->exec(QStringLiteral("SELECT ?, ?"), {1}));
    EXPECT_FALSE(store->exec(QStringLiteral("SELECT ?"), {1, 2}));

    // Records removed behind the cursor's back: numbers are worked out again.
    moveTo(30);
    ASSERT_TRUE(store->exec(QStringLiteral("DELETE FROM records WHERE \"Number\" = 1")));
    // The DELETE ran without the store's cursor being moved. The record holding 30 goes from
    // number 3 to number 2 and stays current.
    EXPECT_EQ(store->recordCount(), 2);
    EXPECT_EQ(numberAt(2), 30);
    EXPECT_EQ(store->read(QStringLiteral("Number")).toInt(), 30);
}

TEST_F(RecordStoreTest, SharedOpenWorksAndAnotherOpenHereIsRefused)
{
    addNumbers({1});
    QString error;
    // One process may not open the same path twice, whichever sharing is asked for.
    EXPECT_FALSE(RecordStore::open(path(), QStringLiteral("again"), RecordStore::Sharing::Exclusive, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(RecordStore::open(path(), QStringLiteral("again"), RecordStore::Sharing::Shared, &error));
    // The first store kept its hold through the refusals.
    EXPECT_TRUE(store->addRecord({{QStringLiteral("Number"), 2}}));

    reopen(RecordStore::Sharing::Shared);
    EXPECT_EQ(store->recordCount(), 2);
    ASSERT_TRUE(store->addRecord({{QStringLiteral("Number"), 3}}));
    EXPECT_EQ(store->read(QStringLiteral("Number")).toInt(), 3);
    // Back to an exclusive open, which must see the record added under the shared one.
    reopen();
    EXPECT_EQ(store->recordCount(), 3);
}

// ---------------------------------------------------------------- bad files

class BadFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(BadFileTest, FilesThatAreNotOurDatabasesAreRefusedUntouched)
{
    // A real database, cut short.
    const QString whole = path(QStringLiteral("whole.edb"));
    ASSERT_TRUE(RecordStore::create(whole, kFields));
    {
        // The inner scope closes the store before the file is read, so the bytes taken below
        // include what was in the log.
        auto store = RecordStore::open(whole, QStringLiteral("x"), RecordStore::Sharing::Exclusive);
        ASSERT_TRUE(store);
        RecordStore::Transaction transaction(*store);
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(store->addRecord({{QStringLiteral("图片"), QByteArray(20000, 'z')}}));
        ASSERT_TRUE(transaction.commit());
    }
    const QByteArray database = readFile(whole);
    // Fifty pictures of 20000 bytes should far exceed this. The check makes sure that cutting the
    // file in half really removes data.
    ASSERT_GT(database.size(), 100000);

    // A database of another program.
    const QString foreign = path(QStringLiteral("foreign.edb"));
    {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {foreign, QStringLiteral("CREATE TABLE patients(name TEXT); "
                                                                        "INSERT INTO patients VALUES('x');")});
        // Without the command line tool the whole test is skipped, including the cases that do not
        // need it.
        if (!sqlite.waitForFinished() || sqlite.exitCode() != 0)
            GTEST_SKIP() << "sqlite3 command not available";
    }

    struct Case { const char* name; QByteArray content; };
    const Case cases[] = {
        {"text.edb", QByteArray("这是一个文本文件，不是数据库。\r\n")},
        {"empty.edb", QByteArray()},
        {"short.edb", QByteArray("SQLite format 3")},
        {"truncated.edb", database.left(database.size() / 2)},
        {"header-only.edb", database.left(4096)},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(writeFile(path(QLatin1String(c.name)), c.content));

    // The missing file is deliberately not created: opening must fail and, as checked after the
    // loop, must not create it.
    QStringList names {QStringLiteral("foreign.edb"), QStringLiteral("missing.edb")};
    for (const Case& c : cases)
        names << QLatin1String(c.name);
    // A folder with a database's name covers a path that exists but cannot be read as a file.
    QDir().mkpath(path(QStringLiteral("folder.edb")));
    names << QStringLiteral("folder.edb");

    for (const QString& name : names) {
        for (auto sharing : {RecordStore::Sharing::Exclusive, RecordStore::Sharing::Shared}) {
            // Taken anew for each attempt, so a change is pinned to the open that made it.
            const QByteArray before = readFile(path(name));
            QString error;
            EXPECT_FALSE(RecordStore::open(path(name), QStringLiteral("x"), sharing, &error)) << name.toStdString();
            if (name == QStringLiteral("truncated.edb"))
                EXPECT_TRUE(error.contains(QStringLiteral("truncated"))) << error.toStdString();
            EXPECT_FALSE(error.isEmpty()) << name.toStdString();
            EXPECT_EQ(readFile(path(name)), before) << name.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.edb"))));
    // Nothing was left beside them either.
    for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(QStringLiteral("-wal")) || name.endsWith(QStringLiteral("-shm"))) << name.toStdString();
}

// Another process holding a lock on a file until destroyed. The holder is a
// single process (no child keeps the lock after it is killed).
class OtherProcess {
public:
    // The input goes to the program's standard input, which is left open. A program reading
    // commands until end of input would otherwise exit at once and give up its lock.
    OtherProcess(const QString& program, const QStringList& arguments, const QByteArray& input = {})
    {
        m_process.start(program, arguments);
        m_started = m_process.waitForStarted();
        if (m_started && !input.isEmpty())
            m_process.write(input);
    }
    // Waiting after the kill matters: the system drops the locks when the process is gone, and the
    // next step of a test may open the same file straight away.
    ~OtherProcess()
    {
        m_process.closeWriteChannel();
        m_process.kill();
        m_process.waitForFinished();
    }
    // Waits up to about ten seconds, in 200 rounds of at most 50 ms. Output is gathered across
    // rounds because a line can arrive in pieces. A program that did not start gives false at
    // once.
    bool waitForLine(const QByteArray& line)
    {
        for (int waited = 0; m_started && waited < 10000; waited += 50) {
            m_process.waitForReadyRead(50);
            m_output += m_process.readAllStandardOutput();
            if (m_output.contains(line))
                return true;
        }
        return false;
    }

private:
    QProcess m_process;
    QByteArray m_output;
    bool m_started = false;
};

TEST_F(BadFileTest, AFileHeldByAnotherProcessIsRefused)
{
    const QString file = path(QStringLiteral("held.edb"));
    ASSERT_TRUE(RecordStore::create(file, kFields));

    {
        // The advisory lock another workstation takes.
        OtherProcess holder(QStringLiteral("flock"), {QStringLiteral("--no-fork"), QStringLiteral("--exclusive"), file,
                                                      QStringLiteral("sh"), QStringLiteral("-c"),
                                                      QStringLiteral("echo locked; exec sleep 30")});
        // The shell prints this only after flock has taken the lock. With --no-fork and exec,
        // flock, the shell and sleep are one process in turn, so killing it releases the lock.
        ASSERT_TRUE(holder.waitForLine("locked"));
        for (auto sharing : {RecordStore::Sharing::Exclusive, RecordStore::Sharing::Shared}) {
            QString error;
            EXPECT_FALSE(RecordStore::open(file, QStringLiteral("x"), sharing, &error));
            EXPECT_TRUE(error.contains(QStringLiteral("another program"))) << error.toStdString();
        }
        QString error;
        // Creating over the file must be refused too, since it would replace a database that
        // another program is using.
        EXPECT_FALSE(RecordStore::create(file, kFields, &error));
    }
    {
        // A shared holder keeps exclusive openers out but lets shared ones in.
        OtherProcess holder(QStringLiteral("flock"), {QStringLiteral("--no-fork"), QStringLiteral("--shared"), file,
                                                      QStringLiteral("sh"), QStringLiteral("-c"),
                                                      QStringLiteral("echo locked; exec sleep 30")});
        ASSERT_TRUE(holder.waitForLine("locked"));
        EXPECT_FALSE(RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive));
        // The opened store is a temporary and closes at the end of this statement, leaving the
        // file free of this process for the next holder.
        EXPECT_TRUE(RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Shared));
    }
    // The flock cases above have already run, so only the last holder is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "sqlite3 command not available";
    {
        // A program holding SQLite's own exclusive lock, without the advisory one.
        // Line-buffered, so that "locked" arrives while the lock is held.
        OtherProcess holder(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("sqlite3"), file},
                            "PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\n.print locked\n");
        // The print command comes after BEGIN EXCLUSIVE in the input, so seeing its text means
        // that the statement has been processed.
        ASSERT_TRUE(holder.waitForLine("locked"));
        for (auto sharing : {RecordStore::Sharing::Exclusive, RecordStore::Sharing::Shared}) {
            QString error;
            EXPECT_FALSE(RecordStore::open(file, QStringLiteral("x"), sharing, &error));
            EXPECT_TRUE(error.contains(QStringLiteral("another program"))) << error.toStdString();
        }
    }
    // Once let go, the file opens.
    EXPECT_TRUE(RecordStore::open(file, QStringLiteral("x"), RecordStore::Sharing::Exclusive));
}

} // namespace
