// The identifiers a study's first send made, written into the examination's
// row, so that the next send of it names the same patient and instances.
#include "records/exam_table.h"

#include "platform/record_store.h"
#include "records/exam_table_sql.h"
#include "records/field_table.h"
#include "records/schema.h"

namespace wolan {

// Builds one UPDATE from the field table and runs it in its own transaction; true only once the
// commit has succeeded. A key of 0 or less, or no field to write, gives false before a transaction
// is opened.
bool ExamTable::writeSent(qint64 key, const Examination& exam)
{
    QStringList assignments;
    QVariantList values;
    for (const fieldtable::Field& field : fieldtable::fields()) {
        if (!field.usedBy(fieldtable::Sent) || !field.stored || m_store.fieldName(field.name).isEmpty())
            continue;
        // Names and values grow together, so the nth placeholder takes the nth value.
        assignments << quoteField(field.name) + QStringLiteral(" = ?");
        values << field.stored(exam);
    }
    if (assignments.isEmpty() || key <= 0)
        return false;
    // The key comes last, for the closing "WHERE id = ?": two fields bind as first, second, key.
    values << key;
    RecordStore::Transaction transaction(m_store);
    if (!transaction.active() || !m_store.lockChanges())
        return false;
    int image = -1;
    // Read after lockChanges and in the same transaction as the update; a row whose image is not a
    // patient's is left unwritten.
    if (!m_store.exec(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(quoteField(schema::kImageIndex), tablesql::mainTable()),
                      {key}, [&](const QVariantList& row) { image = row[0].toInt(); })
        || !schema::isPatientImage(image))
        return false;
    return m_store.exec(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                            .arg(tablesql::mainTable(), assignments.join(QStringLiteral(", "))),
                        values)
        && m_store.announceChange() && transaction.commit();
}

} // namespace wolan
