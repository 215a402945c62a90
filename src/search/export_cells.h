#pragma once
// What the spreadsheet export writes: which rows go out and the 13 cells of
// each, as plain functions over one row.
#include "records/exam_table.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace wolan::search {

inline const QString kAllDepartments = QStringLiteral("所有科");
inline const QString kNothingToExport = QStringLiteral("数据库中没有找到符合条件的记录，不能导出。");
inline const QString kNothingToExportTitle = QStringLiteral("提示");

// Row 0: "日期", "姓名", "性别", "年龄", "地址", "住院号", "门诊号", "床号",
// "部位", "诊断", "送检科室", "送检医师", "检查医师".
const QStringList& exportHeadings();

// The 13 cells of a patient row, in heading order.
QStringList exportCells(const TableRow& row);

// The person of "导出此人": the record page's name and the sex code of its
// sex text ("男" 1, "女" 2, anything else 0).
struct ExportPerson {
    QString name;
    int sex = 0;
};
int personSexCode(const QString& sexText);

struct ExportFilter {
    int firstDay = 0; // day keys, both ends included
    int lastDay = 0;
    std::optional<QString> department; // none: every department
    std::optional<ExportPerson> person;
};

inline int dayKeyOf(const QDate& date) { return date.year() * 10000 + date.month() * 100 + date.day(); }

// The filter of two date boxes in either order and the department list's
// text ("所有科" or empty for every department, else the text with its
// blanks removed).
ExportFilter exportFilter(const QDate& oneEnd, const QDate& otherEnd, const QString& departmentText,
                          std::optional<ExportPerson> person = std::nullopt);

// A patient row (图片索引 below 4) whose day lies in the range, of the
// department and of the person when they are given.
bool exportMatches(const ExportFilter& filter, const TableRow& row);

} // namespace wolan::search
