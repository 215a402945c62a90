/*
 * Creates an examination database in a temporary folder, opens its store exclusively and reads the
 * tree columns back as plain values that tests can compare and print. Tests write through the
 * store or the table built on it, then compare rows() with the rows they expect. Small helpers
 * make an examination and a time with the remaining fields filled in.
 */
#pragma once
// An examination database in a temporary folder, and the tree columns of
// its rows, for the record layer's tests.
#include "records/exam_table.h"
#include "records/schema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

namespace wolan::test {

struct TreeRow {
    qint64 number = 0;
    int index = 0;
    int parent = 0;
    int image = 0;
    int selected = 0;
    QString text;

    // Compares all six fields, so a wrong image number fails a test just as a wrong parent does.
    bool operator==(const TreeRow&) const = default;
};

// GoogleTest prints a row through this when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const TreeRow& row)
{
    return out << "{" << row.number << ", " << row.index << ", " << row.parent << ", " << row.image << "/"
               << row.selected << ", " << row.text.toStdString() << "}";
}

class ExamDatabase {
    QTemporaryDir m_dir; // first: it outlives the store

public:
    // The schema must be created before the store can open the file. A failed check is reported
    // but does not stop the constructor.
    ExamDatabase()
    {
        EXPECT_TRUE(m_dir.isValid());
        QString error;
        EXPECT_TRUE(schema::createDatabase(path(), &error)) << error.toStdString();
        store = RecordStore::open(path(), QStringLiteral("超声库"), RecordStore::Sharing::Exclusive, &error);
        EXPECT_TRUE(store) << error.toStdString();
    }

    QString path() const { return m_dir.filePath(QStringLiteral("超声库.edb")); }
    QString folder() const { return m_dir.path(); }
    // The examination table of the store as it is open now.
    ExamTable& table()
    {
        // Builds a new table on each call and destroys the one before, so a reference from an
        // earlier call must not be used any more.
        m_table.emplace(*store);
        return *m_table;
    }

    // The tree columns of every row, in record order.
    QList<TreeRow> rows() const
    {
        using namespace schema;
        QList<TreeRow> result;
        // The columns are read by position, so their order here must match row[0] to row[5] below.
        store->exec(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM record_view ORDER BY id")
                        .arg(quoteField(kItemNumber), quoteField(kItemIndex), quoteField(kParentIndex),
                             quoteField(kImageIndex), quoteField(kSelectedImageIndex), quoteField(kItemName)),
                    {}, [&](const QVariantList& row) {
                        result << TreeRow {row[0].toLongLong(), row[1].toInt(), row[2].toInt(), row[3].toInt(),
                                           row[4].toInt(), row[5].toString()};
                    });
        return result;
    }

    std::unique_ptr<RecordStore> store;

private:
    // Declared after store, so it is destroyed first and does not outlive the store it refers to.
    std::optional<ExamTable> m_table;
};

inline Examination examination(const QDateTime& time, const QString& name, const QString& sex = QStringLiteral("女"))
{
    Examination exam;
    exam.time = time;
    exam.name = name;
    exam.setSexCaption(sex);
    exam.age = QStringLiteral("30");
    exam.setAgeUnitCaption(QStringLiteral("岁"));
    exam.setAddressCaption(QStringLiteral("地址"));
    return exam;
}

inline QDateTime at(int year, int month, int day, int hour = 9)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

} // namespace wolan::test
