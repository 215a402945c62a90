/*
 * Builds record databases on disk and reads their tree columns back for comparison. PatientSpec
 * entries pass through examinationOf into Examination values, which makeDatabase appends one by
 * one to a freshly created schema, so no folder row is written here by hand. writeOldestDatabase
 * takes the other way: it creates the table from oldestFields and writes folder and patient rows
 * directly. treeRows turns the rows of an open store into TreeRow values that a test can compare
 * and print.
 */
#pragma once
// Examination databases for the window tests: a current one filled through
// appendExamination, and one as the oldest version wrote it ("科别" and
// "住址", no 地址标识).
#include "platform/jpeg.h"
#include "platform/record_store.h"
#include "records/exam_table.h"
#include "records/schema.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <gtest/gtest.h>

namespace wolan::test {

// Encodes a 240 by 94 image of one colour as JPEG at quality 75. JPEG is lossy, so a decoded pixel
// can differ a little from the colour passed in; compare with some tolerance.
inline QByteArray samplePicture(QColor colour = QColor(40, 120, 200))
{
    QImage image(240, 94, QImage::Format_RGB32);
    image.fill(colour);
    return jpeg::encode(image, 75);
}

// Holds what differs between patients; examinationOf fixes or derives the rest. Sex, unit and
// address caption are display texts and reach the Examination through its caption setters.
struct PatientSpec {
    QDateTime time;
    QString name;
    QString sex;     // "男" or "女"
    QString unit;    // "岁", "月", "天"
    QString addressCaption;
    QString address;
    QColor picture = QColor(40, 120, 200); // the stored picture's one colour
};

// Works the patient's name into each free text, so that a value found in a window or a stored row
// tells which patient it came from: 张三 gets the department "张三的科室" and the referrer "送检张三". The
// age is "35" for everyone.
inline Examination examinationOf(const PatientSpec& p)
{
    Examination e;
    e.time = p.time;
    e.name = p.name;
    e.setSexCaption(p.sex);
    e.age = QStringLiteral("35");
    e.setAgeUnitCaption(p.unit);
    e.setAddressCaption(p.addressCaption);
    e.address = p.address;
    e.department = p.name + QStringLiteral("的科室");
    e.referrer = QStringLiteral("送检") + p.name;
    e.examiner = QStringLiteral("检查") + p.name;
    // The findings span two lines with a carriage return and line feed between them, so
    // comparisons must expect that exact line ending.
    e.findings = p.name + QStringLiteral("：肝脏大小正常。\r\n胆囊壁光滑。");
    e.conclusion = p.name + QStringLiteral("：肝胆未见明显异常");
    e.remark = p.name + QStringLiteral("的备注");
    e.picture = samplePicture(p.picture);
    return e;
}

// Local time, with 9:30 as the default. Giving only the hour keeps the half hour: at(2023, 3, 1,
// 10) is 10:30.
inline QDateTime at(int year, int month, int day, int hour = 9, int minute = 30)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// Rows, in tree order:
//  0 2023年, 1 3月, 2 1—张三, 3 1—李四, 4 10—王五, 5 4月, 6 2—赵六,
//  7 2024年, 8 1月, 9 5—钱七, 10 6—孙八
// Each picture has a colour of its own (samplePictureColours), so that a
// printed page shows whose picture it holds.
inline const QList<QColor>& samplePictureColours()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Entry i belongs to patient i of samplePatients.
    static const QList<QColor> colours = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 40, 200),
                                          QColor(210, 170, 0), QColor(160, 0, 160), QColor(0, 160, 160)};
    return colours;
}

// Six patients in order of time. Two years, three months and six patients make the eleven rows 0
// to 10 listed above, so adding, moving or redating an entry shifts the row numbers that tests
// use. Two patients share 1 March 2023, at 9:30 and 10:30.
inline QList<PatientSpec> samplePatients()
{
    QList<PatientSpec> patients = {
        {at(2023, 3, 1), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("岁"), QStringLiteral("住院号"), QStringLiteral("A123")},
        {at(2023, 3, 1, 10), QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("岁"), QStringLiteral("地址"), QStringLiteral("北京路8号")},
        {at(2023, 3, 10), QStringLiteral("王五"), QStringLiteral("女"), QStringLiteral("岁"), QStringLiteral("门诊号"), QStringLiteral("M77")},
        {at(2023, 4, 2), QStringLiteral("赵六"), QStringLiteral("男"), QStringLiteral("月"), QStringLiteral("部位"), QStringLiteral("左膝")},
        {at(2024, 1, 5), QStringLiteral("钱七"), QStringLiteral("女"), QStringLiteral("天"), QStringLiteral("床号"), QStringLiteral("12床")},
        {at(2024, 1, 6), QStringLiteral("孙八"), QStringLiteral("男"), QStringLiteral("岁"), QStringLiteral("地址"), QStringLiteral("南京路1号")},
    };
    // Indexes the colours by patient, so the colour list must be at least as long as this one; a
    // seventh patient needs a seventh colour.
    for (int i = 0; i < patients.size(); ++i)
        patients[i].picture = samplePictureColours()[i];
    return patients;
}

// Stops at the first step that fails, records a test failure and returns false; patients already
// appended are not taken back. An empty list leaves a database with the schema alone. ADD_FAILURE
// is used because the fatal assertions cannot stand in a function that returns a value.
inline bool makeDatabase(const QString& path, const QList<PatientSpec>& patients)
{
    QString error;
    if (!schema::createDatabase(path, &error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    auto store = RecordStore::open(path, QStringLiteral("fixture"), RecordStore::Sharing::Exclusive, &error);
    if (!store) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    for (const PatientSpec& p : patients) {
        if (!ExamTable(*store).append(examinationOf(p)).ok) {
            ADD_FAILURE() << "cannot append " << p.name.toStdString();
            return false;
        }
    }
    return true;
}

// The tree columns of every row, in record order: (项目索引, 父项索引,
// 图片索引, 选中图片索引, 展开项目, 项目名称).
struct TreeRow {
    // The members stand in the order of the columns selected by treeRows, which fills them by
    // position. Change both together.
    int index = 0;
    int parent = 0;
    int image = 0;
    int selected = 0;
    bool expanded = false;
    QString text;
    // Compares all members, so a member added later takes part without further work.
    bool operator==(const TreeRow&) const = default;
};

// GoogleTest uses this operator to show rows when a comparison fails. Index 2, parent 1, images 0
// and 1, not expanded, "3—周一" prints as {2, 1, 0/1, closed, 3—周一}.
inline std::ostream& operator<<(std::ostream& out, const TreeRow& r)
{
    return out << "{" << r.index << ", " << r.parent << ", " << r.image << "/" << r.selected << ", "
               << (r.expanded ? "open" : "closed") << ", " << r.text.toStdString() << "}";
}

inline QList<TreeRow> treeRows(const RecordStore& store)
{
    using namespace schema;
    QList<TreeRow> rows;
    // Sorting by id makes the result independent of the order in which the database happens to
    // return rows, so whole lists can be compared.
    store.exec(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM record_view ORDER BY id")
                   .arg(quoteField(kItemIndex), quoteField(kParentIndex), quoteField(kImageIndex),
                        quoteField(kSelectedImageIndex), quoteField(kExpanded), quoteField(kItemName)),
               {}, [&](const QVariantList& row) {
                   // A null number reads as 0 and a null text as empty, so a missing value cannot
                   // be told from those here.
                   rows << TreeRow{row[0].toInt(), row[1].toInt(), row[2].toInt(), row[3].toInt(),
                                   row[4].toLongLong() != 0, row[5].toString()};
               });
    return rows;
}

// The oldest schema: "科别" for 送检科室, "住址" for 地址, no 地址标识.
inline QList<FieldDef> oldestFields()
{
    QList<FieldDef> fields;
    // Each field is copied, so the renames below leave the current schema's own list unchanged.
    // Types and order follow the current schema.
    for (FieldDef field : schema::fields()) {
        if (field.name == schema::kAddressKind)
            continue;
        if (field.name == schema::kDepartment)
            field.name = QStringLiteral("科别");
        if (field.name == schema::kAddress)
            field.name = QStringLiteral("住址");
        fields << field;
    }
    return fields;
}

// A database of the oldest version: 2022年\5月 with two patients, 2023年\1月
// with one. Each patient's 科别 is its name followed by "科".
inline bool writeOldestDatabase(const QString& path)
{
    using namespace schema;
    if (!RecordStore::create(path, oldestFields()))
        return false;
    auto store = RecordStore::open(path, QStringLiteral("old"), RecordStore::Sharing::Exclusive);
    if (!store)
        return false;
    // An empty name marks a folder row; only rows with a name get the patient columns.
    struct Row {
        int index, parent, image;
        QString text, name;
        QDateTime time;
    };
    // The parent is the index of the folder above, or -1 for a year. 吴二 has parent 1 (5月), whose
    // parent is 0 (2022年).
    const QList<Row> rows = {
        {0, -1, 4, QStringLiteral("2022年"), {}, {}},
        {1, 0, 4, QStringLiteral("5月"), {}, {}},
        {2, 1, 0, QStringLiteral("3—周一"), QStringLiteral("周一"), at(2022, 5, 3)},
        {3, 1, 2, QStringLiteral("9—吴二"), QStringLiteral("吴二"), at(2022, 5, 9)},
        {4, -1, 4, QStringLiteral("2023年"), {}, {}},
        {5, 4, 4, QStringLiteral("1月"), {}, {}},
        {6, 5, 2, QStringLiteral("20—郑三"), QStringLiteral("郑三"), at(2023, 1, 20)},
    };
    qint64 number = 0;
    for (const Row& r : rows) {
        // The item number counts from 1 while the index counts from 0, so the last row has number
        // 7 and index 6. The selected image is the plain image plus one: 4 gives 5.
        QList<QPair<QString, QVariant>> values = {
            {kItemNumber, ++number}, {kItemIndex, r.index}, {kParentIndex, r.parent},
            {kImageIndex, r.image}, {kSelectedImageIndex, r.image + 1}, {kItemName, r.text},
        };
        if (!r.name.isEmpty()) {
            // 科别 and 住址 are spelled out because they must match the names oldestFields gives these
            // columns; the current constants name columns this table lacks.
            values << QPair<QString, QVariant>{kName, r.name}
                   << QPair<QString, QVariant>{kSex, r.image == 0 ? 1 : 2}
                   << QPair<QString, QVariant>{kAge, QStringLiteral("40")}
                   << QPair<QString, QVariant>{QStringLiteral("科别"), r.name + QStringLiteral("科")}
                   << QPair<QString, QVariant>{QStringLiteral("住址"), r.name + QStringLiteral("家")}
                   << QPair<QString, QVariant>{kFindings, r.name + QStringLiteral("的所见")}
                   << QPair<QString, QVariant>{kTime, r.time};
        }
        // Unlike makeDatabase, a failure here is only returned and not recorded, so the caller has
        // to check the result.
        if (!store->addRecord(values))
            return false;
    }
    return true;
}

} // namespace wolan::test
