#pragma once
// One row of the examination table as search and export read it: the tree
// columns and the examination fields 11 to 24, read in table order in
// batches so that a scan of years of examinations never holds the table in
// memory nor a statement open while the window handles events.
#include "platform/record_store.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace wolan::search {

// A stored date-time split into its numbers; `valid` false for an empty
// one (year and month rows carry none).
struct DateTimeParts {
    bool valid = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    // Day key: the date written as YYYYMMDD, 0 when empty.
    int dayKey() const { return valid ? year * 10000 + month * 100 + day : 0; }
};

// From the table's spelling "YYYY-MM-DDTHH:MM:SS" (read without the cost of
// a full date parser: a scan reads one per row).
DateTimeParts parseStoredDateTime(const QString& text);

// Year, "年", month, "月", day, "日", then hour "时" minute "分" second "秒"
// down to the last part that is not 0, numbers without leading zeros:
// "2015年3月10日" at midnight, "2015年3月10日9时5分" at 9:05:00. Empty for
// an empty date-time.
QString dateTimeText(const DateTimeParts& time);

struct ExamRow {
    int itemIndex = 0;   // 项目索引
    int parentIndex = 0; // 父项索引
    int image = 0;       // 图片索引
    QString itemName;    // 项目名称
    QString name;        // 姓名
    int sex = 0;
    int ageUnit = 0;
    QString age;
    int addressKind = 0;
    QString address;
    QString department;
    QString findings;    // 描述
    QString conclusion;  // 诊断
    QString remark;      // 备注
    QString referrer;    // 送检医师
    QString examiner;    // 检查医师
    DateTimeParts time;
};

// Which columns a scan needs: the long texts live in another table and are
// read only when a rule looks at them.
enum class RowColumns { Tree, TreeAndPeople, All };

// Reads the rows after the table position `afterId` (0 for the start), at
// most `limit` of them, in table order; `row` gets each with its table id.
// False on an SQL error. Columns not asked for stay at their defaults.
// `where` narrows the rows (SQL over the quoted field names, values bound).
bool readRows(const RecordStore& store, RowColumns columns, qint64 afterId, int limit,
              const std::function<void(qint64 id, const ExamRow& row)>& row,
              const Condition& where = {});

} // namespace wolan::search
