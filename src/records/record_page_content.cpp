/*
 * Fetches one row of the record table for display and writes a folder's expanded state back to its
 * row. The lookups that start from a 项目索引 go through findRow, and what follows addresses the row
 * by its id. Query results reach the structs through callbacks, so a query that finds no row
 * leaves the defaults in place, and those defaults (id 0, index -1) are what the code tests for
 * "no such row".
 */
#include "records/record_page_content.h"

#include "records/schema.h"

namespace wolan {

using namespace schema;

namespace {

// The row's id and tree columns, found by 项目索引.
struct RowKey {
    qint64 id = 0;
    int image = -1;
    int selectedImage = -1;
    QString itemName;
};

// An id of 0 in the result means no row matched, which both callers check before going on. With
// two rows of the same 项目索引 the one with the lower id wins.
RowKey findRow(const RecordStore& store, int itemIndex)
{
    RowKey key;
    store.exec(QStringLiteral("SELECT id, %1, %2, %3 FROM %4 WHERE %5 = ? ORDER BY id LIMIT 1")
                   .arg(quoteField(kImageIndex), quoteField(kSelectedImageIndex), quoteField(kItemName),
                        QLatin1String(RecordStore::kMainTable), quoteField(kItemIndex)),
               {itemIndex}, [&](const QVariantList& row) {
                   key.id = row[0].toLongLong();
                   key.image = row[1].toInt();
                   key.selectedImage = row[2].toInt();
                   key.itemName = row[3].toString();
               });
    return key;
}

} // namespace

RecordPageContent readRecordPageContent(const RecordStore& store, int itemIndex)
{
    RecordPageContent content;
    const RowKey key = findRow(store, itemIndex);
    if (key.id == 0)
        return content;
    content.found = true;
    content.rowKey = key.id;
    content.image = key.image;
    content.itemName = key.itemName;
    // A folder row ends here with found true and patient false; its record number stays 0 and the
    // examination fields keep their defaults.
    if (!isPatientImage(key.image))
        return content;
    content.patient = true;

    // The record number is the row's rank by id, not the id itself: with ids 1, 2 and 5 in the
    // table, the row with id 5 is number 3.
    store.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id <= ?").arg(QLatin1String(RecordStore::kMainTable)),
               {key.id}, [&](const QVariantList& row) { content.recordNumber = row[0].toInt(); });

    // The order here fixes the positions row[0] to row[13] read below, so a column added or moved
    // needs the same change in the callback.
    const QStringList columns = {kName, kSex, kAge, kAgeUnit, kAddressKind, kAddress, kDepartment, kFindings,
                                 kConclusion, kRemark, kReferrer, kExaminer, kTime, kPicture};
    QStringList quoted;
    for (const QString& column : columns)
        quoted << quoteField(column);
    store.exec(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(quoted.join(QStringLiteral(", ")),
                                                                   QLatin1String(RecordStore::kView)),
               {key.id}, [&](const QVariantList& row) {
                   content.name = row[0].toString();
                   content.sex = row[1].toInt();
                   content.age = row[2].toString();
                   content.ageUnit = row[3].toInt();
                   content.addressKind = row[4].toInt();
                   content.address = row[5].toString();
                   content.department = row[6].toString();
                   content.findings = row[7].toString();
                   content.conclusion = row[8].toString();
                   content.remark = row[9].toString();
                   content.referrer = row[10].toString();
                   content.examiner = row[11].toString();
                   content.time = RecordStore::dateTimeFromSql(row[12]);
                   content.picture = row[13].toByteArray();
               });
    return content;
}

// "Last" means the highest id, whatever its 项目索引 is compared with the others.
int lastRowItemIndex(const RecordStore& store)
{
    int item = -1;
    store.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY id DESC LIMIT 1")
                   .arg(quoteField(kItemIndex), QLatin1String(RecordStore::kMainTable)),
               {}, [&](const QVariantList& row) { item = row[0].toInt(); });
    return item;
}

RowPlace placeOfRow(const RecordStore& store, qint64 rowKey)
{
    RowPlace place;
    if (rowKey <= 0)
        return place;
    const QString table = QLatin1String(RecordStore::kMainTable);
    store.exec(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(quoteField(kItemIndex), table), {rowKey},
               [&](const QVariantList& row) { place.itemIndex = row[0].toInt(); });
    // Without this return a deleted row would still get a number, since the count below takes in
    // the rows with lower ids whether or not this one exists.
    if (place.itemIndex < 0)
        return place;
    store.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id <= ?").arg(table), {rowKey},
               [&](const QVariantList& row) { place.recordNumber = row[0].toInt(); });
    return place;
}

// The switch is decided by the picture the tree item shows, not by the one stored in the row. When
// nothing switches, image returns shownImage and selectedImage stays -1.
NodeImages writeNodeExpanded(RecordStore& store, int itemIndex, bool expanded, int shownImage)
{
    NodeImages result;
    const RowKey key = findRow(store, itemIndex);
    if (key.id == 0)
        return result;
    result.image = shownImage;
    if (expanded && shownImage == FolderImage) {
        result.changed = true;
        result.image = FolderOpenImage;
        result.selectedImage = FolderOpenSelectedImage;
    } else if (!expanded && shownImage == FolderOpenImage) {
        result.changed = true;
        result.image = FolderImage;
        result.selectedImage = FolderSelectedImage;
    }
    const QString table = QLatin1String(RecordStore::kMainTable);
    // The image columns are written only on a switch, in the same statement as 展开项目, so the three
    // values change together. Otherwise the stored images are left alone.
    const bool ok = result.changed
        ? store.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ? WHERE id = ?")
                         .arg(table, quoteField(kExpanded), quoteField(kImageIndex), quoteField(kSelectedImageIndex)),
                     {expanded ? 1 : 0, result.image, result.selectedImage, key.id})
        : store.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(table, quoteField(kExpanded)),
                     {expanded ? 1 : 0, key.id});
    result.written = ok;
    // Clearing changed keeps the tree item on its old picture when the row could not be updated.
    if (!ok)
        result.changed = false;
    return result;
}

} // namespace wolan
