#pragma once
// The patient row last shown on the record page. Printing from the record
// page reads that row's examination. A deletion renumbers the rows after
// it, so the row is held by its key in the table, which never changes; the
// record number is kept up to date from it.
#include <QString>

namespace wolan {

struct ShownRecord {
    int recordNumber = 0; // from 1; 0 until a patient row has been shown
    QString itemName;     // its 项目名称, e.g. "13—张三"
    qint64 rowKey = 0;    // the row's key in the table; 0 with no row

    bool valid() const { return recordNumber > 0 && rowKey > 0; }
    void clear() { *this = ShownRecord(); }
};

} // namespace wolan
