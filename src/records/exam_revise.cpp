// Corrections, review and the trail of an examination (exam_revisions.h):
// 修改 stores a new content into the same row with the previous one kept,
// 审核签名, the story read back, printed and sent events, the examinations
// waiting for review, and bringing a deleted examination back. On a file
// the workstation writes the trail itself (who: the 检查医师); on a
// department database the owner's functions and triggers write it with
// the logged-in role and the server's clock (server_signoff.h), and this
// side only calls them and changes what they permit.
#include "records/exam_table.h"

#include "platform/record_store.h"
#include "records/exam_table_sql.h"
#include "records/exam_trail.h"
#include "records/field_table.h"
#include "records/item_gaps.h"
#include "records/schema.h"
#include "records/search_index.h"
#include "records/server_signoff.h"

namespace wolan {

using namespace schema;
using tablesql::mainTable;

namespace {

// For a request turned down by a rule: `refused` is set and `error` holds the sentence given. A
// database error goes through `failed` instead, so the caller can tell the two apart.
RevisionResult refused(const QString& why)
{
    RevisionResult result;
    result.refused = true;
    result.error = why;
    return result;
}

// Takes the reason from the store, so it is called before anything else runs there. In a `return`
// the result is built before the local transaction ends, so the rollback comes after the message
// was read.
RevisionResult failed(const SqlStore& store)
{
    RevisionResult result;
    result.error = store.lastError();
    return result;
}

// The year row above a patient row: the part of the search index it is in.
bool yearKeyOf(const SqlStore& store, qint64 key, qint64* yearKey)
{
    *yearKey = 0;
    // Among the folder rows, which an index of their own holds.
    return store.exec(QStringLiteral("SELECT id FROM %1 WHERE %2 >= %3 AND %4 = -1 AND id < ? ORDER BY id DESC LIMIT 1")
                          .arg(mainTable(), quoteField(kImageIndex))
                          .arg(int(FolderImage))
                          .arg(quoteField(kParentIndex)),
                      {key}, [&](const QVariantList& row) { *yearKey = row[0].toLongLong(); });
}

// `ok` tells whether the query ran. An empty result with `ok` true means that there is no patient
// row with this key, which callers treat as a refusal and not as an error.
std::optional<TableRow> patientRow(const SqlStore& store, qint64 key, bool* ok)
{
    std::optional<TableRow> found;
    *ok = tablesql::selectRows(store, RowFields::Everything, QStringLiteral("id = ?"), {key}, 1,
                               [&](const TableRow& row) { found = row; });
    // Year and month rows share the table and its keys; their images start at FolderImage, so such
    // a key counts as no examination.
    if (found && found->image >= FolderImage)
        found.reset();
    return found;
}

// The node's text follows the name, and its picture the sex, as a save
// makes them.
int nodeImage(const TableRow& old, const Examination& exam)
{
    // -1 says that the row has no patient picture to replace; writeContent then leaves both image
    // columns alone.
    if (!isPatientImage(old.image))
        return -1;
    // The sex is read in its stored form. Every value other than Male gives FemaleImage.
    return fieldtable::find(kSex)->stored(exam).toInt() == Male ? MaleImage : FemaleImage;
}

// A department database: the new content goes into this transaction's
// draft, which the owner's function stores.
bool writeDraft(SqlStore& store, const TableRow& old, const Examination& exam)
{
    // Names and values are paired by position, so each addition to one list needs its partner in
    // the other. These three come first, the amended fields after them.
    QStringList names {QStringLiteral("exam_key"), QStringLiteral("item_name"), QStringLiteral("image")};
    // The node text joins the date of the stored row with the new name: a different `exam.time`
    // does not reach the text.
    QVariantList values {old.key, patientNodeText(old.exam.time.date(), exam.name), nodeImage(old, exam)};
    for (const fieldtable::Field* field : trail::copiedFields(store.fields())) {
        // A field the trail does not amend, or one without a `stored` function, is left out of the
        // draft altogether.
        if (!trail::amends(*field) || !field->stored)
            continue;
        names << quoteField(field->name);
        values << field->stored(exam);
    }
    // One placeholder is made for each name: the three fixed ones and two amended fields give five
    // question marks.
    return store.exec(QStringLiteral("INSERT INTO amend_drafts(%1) VALUES(%2)")
                          .arg(names.join(QStringLiteral(", ")), QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                      values);
}

// A file: the new content into the row and its long fields.
bool writeContent(SqlStore& store, const TableRow& old, const Examination& exam)
{
    // Long fields lie in a table of their own, keyed by `rid`, the others in the main table, keyed
    // by `id`. The assignments are therefore gathered in two pairs of lists, one for each UPDATE.
    QStringList small, large;
    QVariantList smallValues, largeValues;
    for (const fieldtable::Field* field : trail::copiedFields(store.fields())) {
        if (!trail::amends(*field) || !field->stored)
            continue;
        // The same test picks the list for the assignment and for its value; if the two differed,
        // values would be bound to the wrong columns.
        const bool isLong = field->kind == FieldKind::Memo || field->kind == FieldKind::Bytes;
        (isLong ? large : small) << quoteField(field->name) + QStringLiteral(" = ?");
        (isLong ? largeValues : smallValues) << field->stored(exam);
    }
    // The node text is always written, so the first UPDATE has at least one assignment.
    small << quoteField(kItemName) + QStringLiteral(" = ?");
    smallValues << patientNodeText(old.exam.time.date(), exam.name);
    // The selected image must be the image plus one, or the check of the database reports the row:
    // image 2 is stored with 3.
    if (const int image = nodeImage(old, exam); image >= 0) {
        small << quoteField(kImageIndex) + QStringLiteral(" = ?") << quoteField(kSelectedImageIndex) + QStringLiteral(" = ?");
        smallValues << image << image + 1;
    }
    // The key is bound last because the `?` of the WHERE clause follows those of all the
    // assignments. The second UPDATE does the same.
    smallValues << old.key;
    if (!store.exec(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(mainTable(), small.join(QStringLiteral(", "))),
                    smallValues))
        return false;
    // Without long fields the second UPDATE would have an empty SET list, which is not valid SQL.
    if (large.isEmpty())
        return true;
    largeValues << old.key;
    return store.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rid = ?")
                          .arg(QLatin1String(SqlStore::kLargeTable), large.join(QStringLiteral(", "))),
                      largeValues);
}

// Who changes the examination on a file: the 检查医师 of the new content,
// else of the old.
QString fileWho(const Examination& exam, const Examination& old)
{
    // A name of nothing but blanks counts as none, so the old examiner is then taken.
    const QString who = removeBlanks(exam.examiner).trimmed();
    return who.isEmpty() ? removeBlanks(old.examiner).trimmed() : who;
}

// The 项目索引 of the row with this key as every reader sees it; -1 when
// the row is gone.
int shownIndexOf(const SqlStore& store, qint64 key)
{
    // The stored index still counts the gaps that deletions left; `shown` takes them out. When the
    // gaps cannot be read the answer is also -1.
    const auto gaps = itemgaps::GapMap::load(store);
    int index = -1;
    if (gaps)
        store.exec(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(quoteField(kItemIndex), mainTable()), {key},
                   [&](const QVariantList& row) { index = gaps->shown(row[0].toInt()); });
    return index;
}

} // namespace

// One transaction spans the old content kept, the new one stored, the search index renewed and the
// event written. Every return before the commit undoes all of it, so row, index and trail cannot
// part.
RevisionResult ExamTable::amend(qint64 key, const Examination& exam, const QString& reason)
{
    SqlStore& store = m_store;
    const bool server = store.sharedByWorkstations();
    const QString why = reason.trimmed();
    SqlStore::Transaction transaction(store);
    // Changes from every room follow one another, as saves do.
    if (!transaction.active() || !store.lockChanges())
        return failed(store);
    bool ok = false;
    const std::optional<TableRow> old = patientRow(store, key, &ok);
    if (!ok)
        return failed(store);
    if (!old)
        return refused(kGoneRefusal);
    // The search index is kept by year, so the entry must be removed from and added to the part of
    // the same year row.
    qint64 yearKey = 0;
    if (!yearKeyOf(store, key, &yearKey))
        return failed(store);
    const searchindex::SearchIndex& index = searchindex::SearchIndex::of(store);
    // Asked once for both index steps: a store without an index skips the removal as well as the
    // addition.
    const bool indexed = index.exists(store);

    int revision = 0;
    if (server) {
        // The server keeps the old content, stores the draft, writes the
        // event and takes the row's old entry out of the search index.
        QString outcome;
        // The draft must be there before the call below, which passes only the key and the reason.
        if (!writeDraft(store, *old, exam))
            return failed(store);
        // The function answers with one row: a word for the outcome and the new revision. If no
        // row comes, `outcome` stays empty and ends as a failure below.
        if (!store.exec(serversignoff::amendCall(), {key, why}, [&](const QVariantList& row) {
                outcome = row.value(0).toString();
                revision = row.value(1).toInt();
            }))
            return failed(store);
        if (outcome == QLatin1String("missing"))
            return refused(kGoneRefusal);
        // `needsReason` sets this refusal apart from the others, so that the caller can ask for a
        // reason and call again. The draft goes with the rollback.
        if (outcome == QLatin1String("needs_reason")) {
            RevisionResult result = refused(kNeedsReasonRefusal);
            result.needsReason = true;
            return result;
        }
        if (outcome != QLatin1String("ok"))
            return failed(store);
    } else {
        // The old content is kept under the current number and the new one takes the next: with
        // `current` at 1, revision 1 is kept and the row becomes revision 2.
        int current = 1;
        // writeRevision is given the key but no content, so it has to run while the row still
        // holds the old one, before writeContent.
        if (!trail::currentRevision(store, key, old->exam.examId, &current)
            || !trail::writeRevision(store, key, current, fileWho(exam, old->exam), why, QStringLiteral("changed")))
            return failed(store);
        revision = current + 1;
        // The entry is removed with the row as it was read before the change, since the words to
        // take out are the old ones.
        if (indexed && !index.removeRows(store, {*old}, yearKey))
            return failed(store);
    }

    // On a server the amend call above has already stored the draft in the row.
    if (!server && !writeContent(store, *old, exam))
        return failed(store);
    if (indexed) {
        bool read = false;
        // The row is read again instead of indexing `exam`, so the entry follows what is really
        // stored, including fields the amendment leaves alone. This runs on a server too, where
        // only the old entry has been taken out.
        const std::optional<TableRow> now = patientRow(store, key, &read);
        if (!read || !now || !index.addRow(store, *now, yearKey))
            return failed(store);
    }
    // The event carries the new revision, not the one that was kept. On a server it has already
    // been written by the function.
    if (!server
        && !trail::writeEvent(store, key, old->exam.examId, revision, ExamEventKind::Changed, fileWho(exam, old->exam), why))
        return failed(store);
    // The change is announced within the transaction; a failure of either call reports the
    // amendment as failed.
    if (!store.announceChange() || !transaction.commit())
        return failed(store);

    RevisionResult result;
    result.ok = true;
    result.revision = revision;
    // Looked up after the commit, for the caller to find the row again; -1 here does not turn the
    // success into a failure.
    result.itemIndex = shownIndexOf(store, key);
    return result;
}

// Needs a department database. The server function decides whether the role may sign and which
// revision is signed; this side turns its answer into a result and commits.
RevisionResult ExamTable::sign(qint64 key)
{
    SqlStore& store = m_store;
    if (!store.sharedByWorkstations())
        return refused(kSignOnFileRefusal);
    SqlStore::Transaction transaction(store);
    if (!transaction.active())
        return failed(store);
    QString outcome;
    int revision = 0;
    // Who and when are the server's: the role logged in, its clock.
    if (!store.exec(serversignoff::signCall(), {key, 0}, [&](const QVariantList& row) {
            outcome = row.value(0).toString();
            revision = row.value(1).toInt();
        }))
        return failed(store);
    if (outcome == QLatin1String("not_reviewer"))
        return refused(kNotReviewerRefusal);
    if (outcome == QLatin1String("missing"))
        return refused(kGoneRefusal);
    // The commit is tried only for the word `signed`. Any other answer, or none, returns without
    // it and leaves nothing behind.
    if (outcome != QLatin1String("signed") || !transaction.commit())
        return failed(store);
    RevisionResult result;
    result.ok = true;
    result.revision = revision;
    result.itemIndex = shownIndexOf(store, key);
    return result;
}

// Gives a default ExamHistory when the store keeps no trail or the key has no identity in it.
// `withContents` is handed on to the reading of the trail.
ExamHistory ExamTable::history(qint64 key, bool withContents) const
{
    QString examId;
    if (!trail::exists(m_store) || !trail::identity(m_store, key, &examId))
        return {};
    ExamHistory history = trail::readHistory(m_store, key, examId, withContents);
    // Saved before the trail was kept: the 检查医师 wrote it.
    if (history.ok && history.writer.isEmpty()) {
        // `row` wants the index as readers see it, not the key, hence the conversion. Without a
        // stored row the writer stays empty.
        if (std::optional<TableRow> stored = row(shownIndexOf(m_store, key), RowFields::TreeAndPeople)) {
            history.writer = stored->exam.examiner;
            history.writerDisplay = stored->exam.examiner;
        }
    }
    return history;
}

bool ExamTable::recordEvent(qint64 key, ExamEventKind what)
{
    // Other kinds belong to the operations that cause them, such as Changed in `amend` and
    // Undeleted in `undelete`, and are not accepted here.
    if (what != ExamEventKind::Printed && what != ExamEventKind::Sent)
        return false;
    SqlStore& store = m_store;
    if (store.sharedByWorkstations()) {
        // True needs both: the call ran, and the function answered that it wrote the event.
        bool written = false;
        return store.exec(serversignoff::recordEventCall(), {key, eventKindName(what)},
                          [&](const QVariantList& row) { written = row.value(0).toBool(); })
            && written;
    }
    if (!trail::exists(store))
        return false;
    // The examiner, the current revision and the event are read and written in one transaction, so
    // the event names the revision that was current at that moment.
    SqlStore::Transaction transaction(store);
    QString examiner, examId;
    // Examiner and id may both be empty in an existing row, so a flag tells such a row from a
    // missing one or a folder.
    bool found = false;
    if (!transaction.active()
        || !store.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE id = ? AND %4 < %5")
                           .arg(quoteField(kExaminer), quoteField(kExamId), mainTable(), quoteField(kImageIndex))
                           .arg(int(FolderImage)),
                       {key}, [&](const QVariantList& row) {
                           found = true;
                           examiner = row.value(0).toString();
                           examId = row.value(1).toString();
                       })
        || !found)
        return false;
    int revision = 1;
    // The order matters: each step runs only if the one before succeeded, so nothing is committed
    // without the event.
    return trail::currentRevision(store, key, examId, &revision)
        && trail::writeEvent(store, key, examId, revision, what, examiner) && transaction.commit();
}

// On a file the list is empty and the answer true, because signing exists only on a department
// database. False means that the query failed.
bool ExamTable::unsignedKeys(QList<qint64>* keys) const
{
    keys->clear();
    if (!m_store.sharedByWorkstations())
        return true;
    // Signed means signed at the current revision; everything else waits.
    const QString examId = QStringLiteral("r.") + quoteField(kExamId);
    // A sign-off of an earlier revision does not count: an examination signed at revision 2 and
    // then amended to 3 is listed again until 3 is signed. The highest keys come first.
    return m_store.exec(QStringLiteral("SELECT r.id FROM %1 r WHERE r.%2 < %3 AND NOT EXISTS (SELECT 1 FROM sign_offs s "
                                       "WHERE %4 AND s.revision = %5) ORDER BY r.id DESC")
                            .arg(mainTable(), quoteField(kImageIndex))
                            .arg(int(FolderImage))
                            .arg(trail::belongsTo(QStringLiteral("s"), QStringLiteral("r.id"), examId),
                                 trail::currentRevisionSql(QStringLiteral("r.id"), examId)),
                        {}, [&](const QVariantList& row) { keys->append(row.value(0).toLongLong()); });
}

// Appends the last kept content as a new row under the old examination id, then adds an Undeleted
// event. All of it is one transaction, so a failure at any step leaves the examination deleted.
UndeleteResult ExamTable::undelete(const QString& examId)
{
    SqlStore& store = m_store;
    UndeleteResult result;
    const QString id = examId.trimmed();
    // Refusals get a result of their own with `refused` set; database errors fill `result.error`
    // and leave that flag alone.
    const auto refuse = [&](const QString& why) {
        UndeleteResult refusal;
        refusal.refused = true;
        refusal.error = why;
        return refusal;
    };
    if (id.isEmpty() || !trail::exists(store))
        return refuse(kGoneRefusal);
    SqlStore::Transaction transaction(store);
    // The lock is taken before the examination is looked up, so two workstations cannot both find
    // it deleted and both append it.
    if (!transaction.active() || !store.lockChanges()) {
        result.error = store.lastError();
        return result;
    }
    // Only the tables' owner (the administrator) writes the trail directly.
    if (store.sharedByWorkstations()) {
        // Stays false unless the server says otherwise, so an answer without a row is a refusal.
        bool may = false;
        if (!store.exec(QStringLiteral("SELECT has_table_privilege('exam_events', 'INSERT')"), {},
                        [&](const QVariantList& row) { may = row.value(0).toBool(); })) {
            result.error = store.lastError();
            return result;
        }
        if (!may)
            return refuse(QStringLiteral("只有管理员可以恢复已删除的检查。"));
    }
    // A key above 0 after the lookup means that the examination still has its row; 0 means that it
    // has none.
    qint64 stored = 0;
    if (!findExamination(id, &stored)) {
        result.error = store.lastError();
        return result;
    }
    if (stored > 0)
        return refuse(QStringLiteral("此检查没有被删除。"));

    // The last content kept when it was deleted.
    ExamHistory story = trail::readHistory(store, 0, id, true);
    if (!story.ok) {
        result.error = store.lastError();
        return result;
    }
    // Points into `story`, which must stay unchanged until the content has been copied below. The
    // loop leaves it at the last revision in the order of the history, or null when none was kept.
    const ExamRevision* last = nullptr;
    for (const ExamRevision& revision : story.revisions)
        last = &revision;
    // Only Deleted and Undeleted events move this flag, and the latest of them decides: deleted,
    // undeleted, deleted gives true, while deleted, undeleted gives false.
    bool deleted = false;
    for (const ExamEvent& event : story.events)
        deleted = event.what == ExamEventKind::Deleted ? true : (event.what == ExamEventKind::Undeleted ? false : deleted);
    // Both are needed: a content to bring back, and a trail that ends in a deletion.
    if (!last || !deleted)
        return refuse(kGoneRefusal);
    Examination exam = last->content;
    // The id is set again so that the new row joins the old trail, which was found by this id.
    exam.examId = id;
    const AppendedRows appended = append(exam);
    // `existing` means that append met a row already there instead of adding one, so nothing was
    // brought back and it counts as a failure.
    if (!appended.ok || appended.existing) {
        result.error = store.lastError();
        return result;
    }
    // The new row's key goes into the events below. The deletion removes the newest event only if
    // it is a saved one of this key, so no other entry of the trail is lost.
    const qint64 key = appended.patientKey;
    // The file's save wrote a saved event: the examination comes back
    // rather than being saved anew.
    if (!store.sharedByWorkstations()
        && !store.exec(QStringLiteral("DELETE FROM exam_events WHERE id = (SELECT max(id) FROM exam_events) "
                                      "AND exam_key = ? AND what = 'saved'"),
                       {key})) {
        result.error = store.lastError();
        return result;
    }
    // Coming back makes no new revision: an examination deleted at revision 3 gets its event with
    // 3. The server names the logged-in role, a file the examiner of the content.
    const bool written = store.sharedByWorkstations()
        ? store.exec(QStringLiteral("INSERT INTO exam_events(exam_key, exam_id, revision, what, who) "
                                    "VALUES(?, ?, ?, 'undeleted', session_user)"),
                     {key, id, story.currentRevision})
        : trail::writeEvent(store, key, id, story.currentRevision, ExamEventKind::Undeleted,
                            removeBlanks(exam.examiner).trimmed());
    if (!written || !transaction.commit()) {
        result.error = store.lastError();
        return result;
    }
    result.ok = true;
    result.key = key;
    result.itemIndex = shownIndexOf(store, key);
    return result;
}

// On a file the result stays at its defaults, as it does when the query fails.
LoggedInDoctor ExamTable::loggedInDoctor() const
{
    LoggedInDoctor doctor;
    if (!m_store.sharedByWorkstations())
        return doctor;
    // Without the doctors table the query selects NULL and false instead, so it keeps its three
    // columns and needs neither the table nor the reviewer function.
    const bool doctors = m_store.hasTable(QStringLiteral("doctors"));
    m_store.exec(QStringLiteral("SELECT session_user, %1, %2")
                     .arg(doctors ? QStringLiteral("(SELECT display FROM doctors WHERE role = session_user)")
                                  : QStringLiteral("NULL"),
                          doctors ? QStringLiteral("wolan_is_reviewer()") : QStringLiteral("false")),
                 {}, [&](const QVariantList& row) {
                     doctor.role = row.value(0).toString();
                     // A role without an entry among the doctors gives NULL and is shown under its
                     // role name.
                     doctor.display = row.value(1).isNull() ? doctor.role : row.value(1).toString();
                     doctor.reviewer = row.value(2).toBool();
                 });
    return doctor;
}

// Finds the keys of the first and last row of the subtree and asks for a sign-off between them.
// The return value tells whether the question could be answered, `holds` is the answer.
bool ExamTable::holdsSigned(int itemIndex, bool* holds) const
{
    *holds = false;
    if (!m_store.sharedByWorkstations())
        return true;
    // `itemIndex` counts as readers see it, while the queries compare the stored column, so each
    // index passes through the gaps in one direction or the other.
    const auto gaps = itemgaps::GapMap::load(m_store);
    if (!gaps || itemIndex < 0)
        return false;
    qint64 first = 0;
    int parent = -1;
    if (!m_store.exec(QStringLiteral("SELECT id, %1 FROM %2 WHERE %3 = ? ORDER BY id LIMIT 1")
                          .arg(quoteField(kParentIndex), mainTable(), quoteField(kItemIndex)),
                      {gaps->stored(itemIndex)}, [&](const QVariantList& row) {
                          first = row.value(0).toLongLong();
                          parent = row.value(1).toInt();
                      }))
        return false;
    // No row has this index, so there is nothing signed under it.
    if (first == 0)
        return true;
    // A parent of -1 marks a year row and is no index, so it is passed on unchanged; other parents
    // are converted like the row itself.
    const int last = lastOfSubtree(itemIndex, parent < 0 ? parent : gaps->shown(parent));
    // Stays 0 when the last row is not found; std::max below then narrows the range to the first
    // row alone.
    qint64 lastKey = 0;
    if (!m_store.exec(QStringLiteral("SELECT id FROM %1 WHERE %2 = ? ORDER BY id LIMIT 1").arg(mainTable(), quoteField(kItemIndex)),
                      {gaps->stored(last)}, [&](const QVariantList& row) { lastKey = row.value(0).toLongLong(); }))
        return false;
    const QString examId = QStringLiteral("r.") + quoteField(kExamId);
    // The range works because a subtree is one unbroken run in key order: a node at key 10 whose
    // last row is 25 covers 10 to 25. A sign-off of any revision counts here, unlike in
    // unsignedKeys.
    return m_store.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sign_offs s WHERE EXISTS (SELECT 1 FROM %1 r "
                                       "WHERE r.id BETWEEN ? AND ? AND r.%2 < %3 AND %4))")
                            .arg(mainTable(), quoteField(kImageIndex))
                            .arg(int(FolderImage))
                            .arg(trail::belongsTo(QStringLiteral("s"), QStringLiteral("r.id"), examId)),
                        {first, std::max(first, lastKey)}, [&](const QVariantList& row) { *holds = row.value(0).toBool(); });
}

} // namespace wolan
