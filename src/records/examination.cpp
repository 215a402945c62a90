#include "records/examination.h"

#include "records/schema.h"

namespace wolan {

namespace {

struct LastNode {
    bool found = false;
    int index = -1;
    QString text;
};

// The row with the greatest 项目索引 among the children of `parentIndex`
// (-1: among the year rows), through the (父项索引, 项目索引) index.
LastNode lastChild(const RecordStore& store, int parentIndex, bool* ok)
{
    using namespace schema;
    LastNode node;
    *ok = store.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ? ORDER BY %1 DESC LIMIT 1")
                         .arg(quoteField(kItemIndex), quoteField(kItemName),
                              QLatin1String(RecordStore::kMainTable), quoteField(kParentIndex)),
                     {parentIndex}, [&](const QVariantList& row) {
                         node.found = true;
                         node.index = row.value(0).toInt();
                         node.text = row.value(1).toString();
                     });
    return node;
}

bool appendFolder(RecordStore& store, qint64 number, int index, int parent, const QString& text)
{
    using namespace schema;
    return store.addRecord({
        {kItemNumber, number},
        {kItemIndex, index},
        {kParentIndex, parent},
        {kImageIndex, int(FolderImage)},
        {kSelectedImageIndex, int(FolderSelectedImage)},
        {kItemName, text},
    });
}

} // namespace

AppendedRows appendExamination(RecordStore& store, const Examination& exam)
{
    using namespace schema;
    AppendedRows result;
    // Without a date there is no year or month to file the examination under.
    if (!exam.time.isValid())
        return {};
    const QDate date = exam.time.date();
    const QString year = yearText(date);
    const QString month = monthText(date);

    RecordStore::Transaction transaction(store);
    if (!transaction.active())
        return {};

    // Only the last year and its last month are compared with the date.
    bool ok = true;
    const LastNode lastYear = lastChild(store, -1, &ok);
    if (!ok)
        return {};
    LastNode lastMonth;
    if (lastYear.found) {
        lastMonth = lastChild(store, lastYear.index, &ok);
        if (!ok)
            return {};
    }

    qint64 number = 0;
    if (!store.exec(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                        .arg(quoteField(kItemNumber), QLatin1String(RecordStore::kMainTable)),
                    {}, [&](const QVariantList& row) { number = row.value(0).toLongLong(); }))
        return {};
    int rows = store.recordCount();

    int yearIndex = lastYear.index;
    bool newMonth = false;
    if (!lastYear.found || lastYear.text != year) {
        yearIndex = rows;
        if (!appendFolder(store, ++number, rows++, -1, year))
            return {};
        result.yearIndex = yearIndex;
        newMonth = true;
    }
    int monthIndex = lastMonth.index;
    if (newMonth || !lastMonth.found || lastMonth.text != month) {
        monthIndex = rows;
        if (!appendFolder(store, ++number, rows++, yearIndex, month))
            return {};
        result.monthIndex = monthIndex;
    }

    const int sex = sexCode(exam.sexText);
    const int addressKind = addressKindCode(exam.addressCaption);
    const int patientIndex = rows;
    if (!store.addRecord({
            {kItemNumber, ++number},
            {kItemIndex, patientIndex},
            {kParentIndex, monthIndex},
            {kItemName, patientNodeText(date, exam.name)},
            {kSex, sex},
            {kImageIndex, int(sex == Male ? MaleImage : FemaleImage)},
            {kSelectedImageIndex, int(sex == Male ? MaleSelectedImage : FemaleSelectedImage)},
            {kName, removeBlanks(exam.name)},
            {kAge, removeBlanks(exam.age)},
            {kAgeUnit, ageUnitCode(exam.ageUnitCaption)},
            {kAddressKind, addressKind < 0 ? 0 : addressKind},
            {kAddress, removeBlanks(exam.address)},
            {kFindings, exam.findings},
            {kConclusion, exam.conclusion},
            {kRemark, exam.remark},
            {kTime, exam.time},
            {kReferrer, removeBlanks(exam.referrer)},
            {kExaminer, removeBlanks(exam.examiner)},
            {kDepartment, removeBlanks(exam.department)},
            {kPicture, exam.pictureJpeg},
        }))
        return {};
    if (!transaction.commit())
        return {};

    result.ok = true;
    result.patientIndex = patientIndex;
    result.parentIndex = monthIndex;
    return result;
}

} // namespace wolan
