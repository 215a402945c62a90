#pragma once
// What the record page shows of one row, and what expanding or collapsing
// a folder of the record tree writes back to its row. No widgets here: the
// record page fills its boxes from RecordPageContent.
#include "platform/record_store.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace wolan {

struct RecordPageContent {
    bool found = false;   // a row has this 项目索引
    bool patient = false; // a patient row; the examination fields are read only then
    int recordNumber = 0; // from 1
    qint64 rowKey = 0;    // the row's key in the table, which renumbering leaves alone
    int image = -1;       // 图片索引
    QString itemName;     // 项目名称

    QString name;
    int sex = 0;
    QString age;
    int ageUnit = 0;
    int addressKind = 0;
    QString address;
    QString department;
    QString findings;
    QString conclusion;
    QString remark;
    QString referrer;
    QString examiner;
    QDateTime time;
    QByteArray picture; // 图象, a JPEG as stored (possibly empty or not a picture)
};

// The row whose 项目索引 is `itemIndex` (the first one, should the table
// hold two), with its examination fields when it is a patient row.
RecordPageContent readRecordPageContent(const RecordStore& store, int itemIndex);

// 项目索引 of the last row of the table, -1 when it is empty.
int lastRowItemIndex(const RecordStore& store);

// Where the row with this key stands now: its record number (from 1) and
// its 项目索引; both 0 and -1 when the row is gone.
struct RowPlace {
    int recordNumber = 0;
    int itemIndex = -1;
};
RowPlace placeOfRow(const RecordStore& store, qint64 rowKey);

struct NodeImages {
    bool written = false;
    bool changed = false; // the images were switched; the tree item takes them
    int image = -1;
    int selectedImage = -1;
};

// Writes 展开项目 of the row with this 项目索引. When the tree item shows the
// closed folder (image 4) and is expanded, the row and the item change to
// the open one (6, 7); when it shows the open folder (6) and is collapsed,
// to the closed one (4, 5). Any other image stays as it is, so a folder
// stored open keeps its open picture until it is expanded and collapsed once.
NodeImages writeNodeExpanded(RecordStore& store, int itemIndex, bool expanded, int shownImage);

} // namespace wolan
