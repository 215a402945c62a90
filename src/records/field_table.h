#pragma once
// The one table of the examination table's stored fields: for each, its
// stored name, kind and width, the schema version that brought it, which
// parts of the program use it, and how it maps onto TableRow and
// Examination (read from a column, stored by a save, typed on the tool's
// command line). The schema, the write of a patient row, the reads (by
// column name), the tool's `save FIELD=VALUE`, the upgrades that add fields
// and db-check all follow this table, so a new field is one row here plus
// the places that show it.
#include "platform/sql_store.h"
#include "records/exam_table.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace wolan::fieldtable {

// Which parts of the program use a field.
enum Use : unsigned {
    Tree = 1u << 0,     // the date tree kept inside the table (written by the tree code, not by a save)
    Save = 1u << 1,     // stored by a save from the examination; typed with `wolanws-tool save`
    Search = 1u << 2,   // a condition of the record search
    Export = 1u << 3,   // a column of the spreadsheet export
    Print = 1u << 4,    // printed on the report
    Dicom = 1u << 5,    // sent in the study to the archive
    Worklist = 1u << 6, // kept from the hospital's worklist with the examination (not shown in a box)
    Sent = 1u << 7,     // made or settled when the study is first sent, and stored then (ExamTable::writeSent)
};

struct Field {
    QString name;
    FieldKind kind = FieldKind::Integer;
    int width = 0;       // greatest GBK byte length of a text field
    int since = 1;       // the schema version that brought the field
    unsigned uses = 0;   // Use flags
    // The least of the reads that fills the field (a read with more fields
    // fills it too); see `read`.
    RowFields readWith = RowFields::Everything;
    // Fills the row's member from column `column` of a read of `fields`;
    // null for a field no read fills.
    void (*read)(TableRow& row, const SqlStore::RowReader& in, int column, RowFields fields) = nullptr;
    // The value a save stores from the examination (codes made valid,
    // blanks removed from the header texts); null for the tree fields.
    QVariant (*stored)(const Examination& exam) = nullptr;
    // Sets the examination's member from a typed text; false with the
    // reason. Null where the value is not a text (the tree, the picture).
    bool (*parse)(Examination& exam, const QString& text, QString* error) = nullptr;
    // Hands the member from one examination to another; null for the tree.
    void (*copy)(const Examination& from, Examination& to) = nullptr;

    FieldDef definition() const { return {name, kind, width}; }
    bool usedBy(Use use) const { return (uses & use) != 0; }
    bool readBy(RowFields fields) const { return read && int(fields) >= int(readWith); }
};

// Every stored field, in creation order.
const QList<Field>& fields();
// The field of that name, null for none.
const Field* find(const QString& name);
// Hands the fields with `use` from one examination to another, the rest of
// `to` left alone.
void copyFields(const Examination& from, Examination& to, Use use);
// The definitions of the fields a database of schema `version` holds (by
// today's names), in creation order.
QList<FieldDef> definitions(int version);
// The definitions of the fields that schema `version` brought.
QList<FieldDef> broughtBy(int version);

// The fields of a read, resolved once per query: the columns after the
// row key, by name, of those the store holds (a database not yet upgraded
// lacks the newer ones, which stay at their defaults).
class ReadColumns {
public:
    ReadColumns(const SqlStore& store, RowFields fields);
    // The quoted column names, in column order from 1 (0 is the row key).
    QStringList names() const;
    // Fills the row from the columns (the key aside).
    void fill(TableRow& row, const SqlStore::RowReader& in) const;

private:
    RowFields m_fields;
    QList<const Field*> m_read; // the field of column i + 1
};

} // namespace wolan::fieldtable
