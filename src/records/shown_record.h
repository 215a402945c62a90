#pragma once
// The patient row last shown on the record page. Printing from the record
// page reads that row's picture through the record number.
#include <QString>

namespace wolan {

struct ShownRecord {
    int recordNumber = 0; // from 1; 0 until a patient row has been shown
    QString itemName;     // its 项目名称, e.g. "13—张三"

    bool valid() const { return recordNumber > 0; }
};

} // namespace wolan
