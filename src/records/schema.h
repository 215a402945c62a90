#pragma once
// The examination table: its fields in creation order (from the field
// table, records/field_table.h), the codes of the
// coded fields, the three row kinds that hold the date tree inside the
// table, and the helpers every writer of the table uses.
#include "platform/record_store.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace wolan::searchindex {
class SearchIndex;
}

namespace wolan::schema {

// Field names, in creation order; the field table says what each is.
inline const QString kItemNumber = QStringLiteral("项目编号");
inline const QString kItemIndex = QStringLiteral("项目索引");
inline const QString kParentIndex = QStringLiteral("父项索引");
inline const QString kImageIndex = QStringLiteral("图片索引");
inline const QString kSelectedImageIndex = QStringLiteral("选中图片索引");
inline const QString kExpanded = QStringLiteral("展开项目");
inline const QString kCutItem = QStringLiteral("剪切项目");
inline const QString kTempOperation = QStringLiteral("临时操作");
inline const QString kCopyIndex = QStringLiteral("复制索引");
inline const QString kCopyParent = QStringLiteral("复制父项");
inline const QString kItemName = QStringLiteral("项目名称");
inline const QString kName = QStringLiteral("姓名");
inline const QString kSex = QStringLiteral("性别");
inline const QString kAgeUnit = QStringLiteral("年龄单位");
inline const QString kAge = QStringLiteral("年龄");
inline const QString kAddressKind = QStringLiteral("地址标识");
inline const QString kAddress = QStringLiteral("地址");
inline const QString kDepartment = QStringLiteral("送检科室");
inline const QString kFindings = QStringLiteral("描述");
inline const QString kConclusion = QStringLiteral("诊断");
inline const QString kRemark = QStringLiteral("备注");
inline const QString kReferrer = QStringLiteral("送检医师");
inline const QString kExaminer = QStringLiteral("检查医师");
inline const QString kTime = QStringLiteral("时间");
inline const QString kPicture = QStringLiteral("图象");
// The hospital's identifiers of the examination, from its worklist or made
// when the study is sent: Patient ID, Accession Number, Study Instance UID.
inline const QString kPatientId = QStringLiteral("患者编号");
inline const QString kAccessionNumber = QStringLiteral("检查单号");
inline const QString kStudyUid = QStringLiteral("检查实例号");
// The examination's own identity, made when the doctor starts it: a save
// repeated after an unknown outcome stores no second row.
inline const QString kExamId = QStringLiteral("检查标识");
// The study's instances as first sent, so that a resend is the same
// instances: both series UIDs, each picture's SOP instance UID and the
// report's, each beside the digest of what it holds.
inline const QString kSeriesUids = QStringLiteral("序列实例号");
inline const QString kImageInstances = QStringLiteral("图像实例号");
inline const QString kReportInstance = QStringLiteral("报告实例号");
// What the worklist gave beyond the header's boxes, sent with the study:
// the whole person name with its groups ("Zhang^San=张^三"), the birth
// date (YYYYMMDD) and the requested procedure.
inline const QString kPersonName = QStringLiteral("患者全名");
inline const QString kBirthDate = QStringLiteral("出生日期");
inline const QString kRequestedProcedure = QStringLiteral("检查项目");

// The fields of the current schema, in order: the field table's.
const QList<FieldDef>& fields();
// The hospital's identifiers, which older databases gain by the upgrade.
const QList<FieldDef>& identifierFields();
// Adds the fields that schema `version` brought which the store lacks and
// remakes the view over the tables, inside the caller's transaction.
bool addFieldsOf(SqlStore& store, int version);

// Codes.
enum Sex { Male = 1, Female = 2 };
enum AgeUnit { Years = 0, Months = 1, Days = 2 };
enum NodeImage {
    MaleImage = 0, MaleSelectedImage = 1,
    FemaleImage = 2, FemaleSelectedImage = 3,
    FolderImage = 4, FolderSelectedImage = 5,
    FolderOpenImage = 6, FolderOpenSelectedImage = 7,
};

QString sexText(int code);          // 1 "男", anything else "女"
QString ageUnitText(int code);      // 0 "岁", 1 "月", 2 "天"
QString addressKindText(int code);  // 0..4 "地址" .. "部位", else empty
int addressKindCode(const QString& caption); // -1 for an unknown caption
int ageUnitCode(const QString& caption);      // "岁" 0, "月" 1, anything else 2

enum class RowKind { Year, Month, Patient };
inline bool isPatientImage(int imageIndex) { return imageIndex == MaleImage || imageIndex == FemaleImage; }

// Node texts: "2023年", "3月", "13—张三" (the dash is GBK A1AA).
QString yearText(const QDate& date);
QString monthText(const QDate& date);
QString patientNodeText(const QDate& date, const QString& name);

// Every blank removed: the space and the full-width space (GBK A1A1).
QString removeBlanks(const QString& text);

// Indexes on the tree fields, created with every examination database:
// by 项目索引 (finding a row, subtree ends), by 父项索引 then 项目索引 (last
// year, last month, children) and by 项目编号 (the next number).
QStringList indexStatements();
bool createIndexes(SqlStore& store);

// What the record layer keeps beside the rows: the gaps deletions left in
// the stored 项目索引, the search index's registry, an index of the folder
// rows, and the view record_view giving every field with the shown
// 项目索引 and 父项索引.
QStringList companionStatements(const QList<FieldDef>& fields, const searchindex::SearchIndex& index);
// The view record_view alone, dropped and made again over `fields`.
QStringList viewStatements(const QList<FieldDef>& fields);
// Whether the database has them (an older one gains them by the upgrade).
bool hasCompanions(const SqlStore& store);
// Adds them to an open database and builds the search index of every row,
// inside the caller's transaction; `progress` gets (done, total).
bool addCompanions(SqlStore& store, const std::function<void(int done, int total)>& progress = {});

// A new empty examination database with the current schema, its indexes
// and its version, replacing the file at `path`.
bool createDatabase(const QString& path, QString* error = nullptr);
// What follows the tables' creation in a department database of
// `version`: indexes, companions, the version table and, run by the
// owner, the deletion function and the rooms' rights.
QStringList serverSetup(const QList<FieldDef>& fields, int version);
// The same with the layout of an older schema `version` (the fields it
// had, by today's names): the sort database an upgrade rebuilds into.
bool createDatabase(const QString& path, int version, QString* error);

} // namespace wolan::schema
