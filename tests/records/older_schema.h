#pragma once
// Examination databases as older versions wrote them: "科别" where 送检科室
// is now, "住址" where 地址 is now, no 地址标识, none with the hospital's
// identifiers, and all but one without the gap table and the search index. They are made from
// rows saved with the current schema, so the upgrade's result can be
// compared with what those rows should become.
#include "records/schema.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace wolan::test {

struct OlderSchema {
    const char* what;
    bool departmentOldName; // "科别" instead of 送检科室
    bool addressOldName;    // "住址" instead of 地址
    bool addressKind;       // 地址标识 present
    bool identifiers = false; // 患者编号, 检查单号 and 检查实例号 present
    bool searchIndex = false; // the gap table and the search index present
    bool examId = false;      // 检查标识 present (with its unique index)
    bool instances = false;   // 序列实例号 .. 检查项目 (the fields of version 6) present
};

inline const OlderSchema kOlderSchemas[] = {
    {"oldest", true, true, false},
    {"no address kind", false, false, false},
    {"old department name", true, false, true},
    {"old address name", false, true, true},
    {"both old names with address kind", true, true, true},
    // The fields of today, written before deletions left gaps and the
    // search index came: the upgrade adds them in place.
    {"fields before the search index", false, false, true},
    // With the search index, before the hospital's identifiers came: only
    // the fields are added, in place.
    {"fields before the identifiers", false, false, true, false, true},
    // With the hospital's identifiers, before the examination's own
    // identity came: the field and its index are added in place.
    {"fields before the identity", false, false, true, true, true},
    // With the identity, before the study's series and instance UIDs
    // were kept: only the fields are added, in place.
    {"fields before the instances", false, false, true, true, true, true},
    // Every field of today, before an examination's revisions, signatures
    // and trail were kept: only those tables are added, in place.
    {"fields before the revisions", false, false, true, true, true, true, true},
};

inline QList<FieldDef> olderFields(const OlderSchema& older)
{
    QList<FieldDef> list;
    for (FieldDef field : schema::fields()) {
        if (field.name == schema::kAddressKind && !older.addressKind)
            continue;
        const bool identifier = field.name == schema::kPatientId || field.name == schema::kAccessionNumber
            || field.name == schema::kStudyUid;
        if (identifier && !older.identifiers)
            continue;
        if (field.name == schema::kExamId && !older.examId)
            continue;
        const bool instance = field.name == schema::kSeriesUids || field.name == schema::kImageInstances
            || field.name == schema::kReportInstance || field.name == schema::kPersonName
            || field.name == schema::kBirthDate || field.name == schema::kRequestedProcedure;
        if (instance && !older.instances)
            continue;
        if (field.name == schema::kDepartment && older.departmentOldName)
            field.name = QStringLiteral("科别");
        if (field.name == schema::kAddress && older.addressOldName)
            field.name = QStringLiteral("住址");
        list << field;
    }
    return list;
}

// Writes an older database at `path` holding the rows that `fill` saves
// into a current one (made at `scratch`, which is deleted again).
inline bool writeOlderDatabase(const QString& path, const QString& scratch, const OlderSchema& older,
                               const std::function<void(RecordStore&)>& fill)
{
    if (!schema::createDatabase(scratch))
        return false;
    {
        auto current = RecordStore::open(scratch, QStringLiteral("current"), RecordStore::Sharing::Exclusive);
        if (!current)
            return false;
        fill(*current);
        // Renamed so that appendFrom carries the values into the old names.
        if (older.departmentOldName && !current->renameField(schema::kDepartment, QStringLiteral("科别")))
            return false;
        if (older.addressOldName && !current->renameField(schema::kAddress, QStringLiteral("住址")))
            return false;
        if (!RecordStore::create(path, olderFields(older), nullptr, schema::indexStatements()))
            return false;
        auto old = RecordStore::open(path, QStringLiteral("old"), RecordStore::Sharing::Exclusive);
        if (!old || !old->appendFrom(*current))
            return false;
        if (older.searchIndex) {
            RecordStore::Transaction transaction(*old);
            if (!schema::addCompanions(*old) || !transaction.commit())
                return false;
        }
    }
    QFile::remove(scratch);
    return true;
}

// Every field of every row in record order, by field name ("科别" read as
// 送检科室 and "住址" as 地址), with 地址标识 set to `addressKind` when not
// negative: what an upgrade must keep.
inline QStringList rowDump(const RecordStore& store, int addressKind = -1)
{
    QStringList names;
    for (const FieldDef& field : store.fields())
        names << field.name;
    QStringList lines;
    store.exec(QStringLiteral("SELECT * FROM record_view ORDER BY id"), {}, [&](const QVariantList& row) {
        QStringList parts;
        for (const FieldDef& wanted : schema::fields()) {
            QString name = wanted.name;
            if (name == schema::kDepartment && !names.contains(name))
                name = QStringLiteral("科别");
            if (name == schema::kAddress && !names.contains(name))
                name = QStringLiteral("住址");
            const int column = int(names.indexOf(name)) + 1; // after id
            QVariant value = column > 0 ? row.value(column) : QVariant();
            if (wanted.name == schema::kAddressKind && addressKind >= 0)
                value = addressKind;
            parts << wanted.name + QLatin1Char('=')
                    + (value.typeId() == QMetaType::QByteArray
                           ? QString::fromLatin1(QCryptographicHash::hash(value.toByteArray(), QCryptographicHash::Md5).toHex())
                           : value.toString());
        }
        lines << parts.join(QLatin1Char('|'));
    });
    return lines;
}

} // namespace wolan::test
