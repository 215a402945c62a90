#pragma once
// The examination table: every read and write of its rows goes through
// here. A row is a node of the date tree kept inside the table (year, month
// and patient rows in pre-order, 项目索引 = position from 0) and, on a
// patient row, one examination. Callers see rows, examinations and tree
// positions only; how and where the rows are stored (the ".edb" file) stays
// behind this class, so another store can stand behind the same calls.
#include "records/exam_revisions.h"
#include "records/examination.h"
#include "records/search_index_query.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace wolan {

class SqlStore;
class RecordStore;
class ChangeWatch;

struct TableRow {
    qint64 key = 0;        // the row's key, which renumbering leaves alone
    int itemIndex = -1;    // 项目索引
    int parentIndex = -1;  // 父项索引
    int image = -1;        // 图片索引
    int selectedImage = -1; // 选中图片索引
    bool expanded = false; // 展开项目
    QString itemName;      // 项目名称
    Examination exam;      // the examination fields (empty on year and month rows)
};

// Which fields a read fills; the rest stay at their defaults. The long
// texts and the picture are stored apart and read only when asked for.
enum class RowFields {
    Tree,          // key, 项目索引, 父项索引, both images, 项目名称
    TreeAndName,   // and 姓名, 性别: what a line of search results shows
    TreeAndPeople, // and 送检医师, 检查医师
    Texts,         // and every examination field but the picture
    Everything,    // and 展开项目 and the picture
};

// Narrows a scan: patient rows only, and those whose 时间 falls on a day
// of the range (day keys YYYYMMDD, both ends included; 0 and 0: any day).
struct RowFilter {
    bool patientsOnly = false;
    int firstDay = 0;
    int lastDay = 0;
};

// What appending an examination added.
struct AppendedRows {
    bool ok = false;
    int yearIndex = -1;     // 项目索引 of a year row appended, else -1
    int monthIndex = -1;    // 项目索引 of a month row appended, else -1
    int patientIndex = -1;  // 项目索引 of the patient row
    int parentIndex = -1;   // 项目索引 of the patient's month row
    qint64 yearKey = 0;     // keys of the rows appended (0 for none)
    qint64 monthKey = 0;
    qint64 patientKey = 0;
    // The examination's 检查标识 was stored already (by an earlier save whose
    // outcome the caller did not learn): nothing was appended, and the
    // patient fields name the row that holds it (year and month -1).
    bool existing = false;
    // The connection was lost while the commit was under way, and the row
    // was found stored once it was made again.
    bool recovered = false;
};

// Where a row held by its key stands now: its record number (from 1) and
// its 项目索引; both 0 and -1 when the row is gone.
struct RowPlace {
    int recordNumber = 0;
    int itemIndex = -1;
};

struct NodeImages {
    bool written = false;
    bool changed = false; // the images were switched; the tree item takes them
    int image = -1;
    int selectedImage = -1;
};

struct SubtreeDeletion {
    bool ok = false;
    int first = -1;       // 项目索引 of the deleted node (a)
    int last = -1;        // last 项目索引 of its subtree (d)
    int parent = -1;      // its 父项索引 (P)
    int removed = 0;      // rows removed (n)
    // The row at `itemIndex` was not the one expected: another workstation
    // changed the table since the caller read it. Nothing was deleted.
    bool stale = false;
    // Refused by the rules (a signed examination in the subtree and the
    // caller no reviewer): why, in Chinese; nothing was deleted.
    QString refusal;
    bool parentClosed = false; // the parent folder's open image was reset
    // The node to show afterwards: the next sibling now at `first`, else the
    // row before it; -1 when the last year went and nothing follows.
    int nextCurrent = -1;
};

enum class NodeKind { None, Year, Month, Patient };

struct CheckResult {
    bool ok = false;
    int rows = 0;
    int patients = 0;
    int schemaVersion = 0; // the stored version (probed for a database from before versions were kept)
    QString problem; // names the first row that breaks which rule
};

class ExamTable {
public:
    // The table of an open examination database (the store outlives this).
    explicit ExamTable(SqlStore& store);
    // The table of a database it holds from now on, closed with it.
    explicit ExamTable(std::unique_ptr<SqlStore> store);
    ~ExamTable();
    ExamTable(const ExamTable&) = delete;
    ExamTable& operator=(const ExamTable&) = delete;

    // Opens the examination database at `path` held exclusively, as it is
    // (no upgrade), or connects to the department database at that
    // address; null with the reason in `error`, also for a database of a
    // newer schema version than this program's.
    static std::unique_ptr<ExamTable> open(const QString& path, QString* error = nullptr);
    // A new empty table at `path` (replacing a file there), held
    // exclusively under `name`; null when it cannot be made.
    static std::unique_ptr<ExamTable> createAndOpen(const QString& path, const QString& name,
                                                    QString* error = nullptr);

    // --- Single rows.
    // The row whose 项目索引 is `itemIndex` (the first, should two have it).
    std::optional<TableRow> row(int itemIndex, RowFields fields = RowFields::Everything) const;
    // The row's record number (from 1) and 项目索引 by its key.
    RowPlace placeOfRow(qint64 key) const;
    // 项目索引 of the last row, -1 when the table is empty.
    int lastItemIndex() const;
    int rowCount() const;
    // The 项目名称 of the row and its ancestors from the year down, joined by
    // "\". Follows 父项索引 up to -1; stops (returning what it has) on a
    // broken chain.
    QString nodePath(int itemIndex) const;
    // Last 项目索引 of the subtree of the row with 项目索引 `itemIndex` and
    // parent `parentIndex`: one before the first following row whose
    // 父项索引 is not greater than `parentIndex`, else the greatest 项目索引.
    int lastOfSubtree(int itemIndex, int parentIndex) const;

    // --- Scans, in table order.
    // Every row, in one pass. False when the table could not be read to
    // its end (the rows read before were handed over).
    bool forEachRow(RowFields fields, const std::function<void(const TableRow&)>& row) const;
    // At most `limit` rows after the row with key `afterKey` (0 for the
    // start) that pass the filter. A long scan reads in such batches so that
    // nothing stays open while the window handles events. False on a read
    // error.
    bool readRows(RowFields fields, qint64 afterKey, int limit, const RowFilter& filter,
                  const std::function<void(const TableRow&)>& row) const;

    // --- Reads of parts of the table, for the tree opened month by month
    // and the indexed search.
    // Every year and month row, in table order.
    bool readFolderRows(RowFields fields, const std::function<void(const TableRow&)>& row) const;
    // The rows with 项目索引 first..last, in table order.
    bool readItemRange(int first, int last, RowFields fields,
                       const std::function<void(const TableRow&)>& row) const;
    // The rows with these keys (ascending), in table order; keys of rows
    // that are gone are passed over.
    bool readRowsByKeys(RowFields fields, const QList<qint64>& keys,
                        const std::function<void(const TableRow&)>& row) const;
    // Whether the database carries the search index.
    bool hasSearchIndex() const;
    // The keys (ascending) of the patient rows whose index entry matches
    // `indexQuery`, a query tree of the search index (searchindex::Query). False
    // without an index or on an error.
    bool indexedKeys(const searchindex::Query& indexQuery, QList<qint64>* keys) const;

    // --- Changes, each all or nothing.
    // Appends an examination: year and month rows when the last year or
    // last month of the table differ from the examination's date, then the
    // patient row with its codes stored (a sex other than 1 as 2, an age
    // unit other than 0..2 as 2, an address kind other than 0..4 as 0) and
    // the blanks removed from its header texts. Nothing is left of a failed
    // append (also an examination without a date); inside an outer batch
    // the rows join it.
    // An examination whose 检查标识 (when it has one) is stored already is
    // not appended again: the result names the stored row (`existing`).
    // When the connection is lost during or after the commit, the table
    // asks again by the identity whether the rows were kept (`recovered`).
    AppendedRows append(const Examination& exam);
    // The key of the patient row holding the identity; 0 when none does
    // (or the database is older than the field). False when it cannot be
    // asked.
    bool findExamination(const QString& examId, qint64* key) const;
    // Writes 展开项目 of the row with this 项目索引. When the tree item shows
    // the closed folder (image 4) and is expanded, the row and the item
    // change to the open one (6, 7); when it shows the open folder (6) and
    // is collapsed, to the closed one (4, 5). Any other image stays as it
    // is, so a folder stored open keeps its open picture until it is
    // expanded and collapsed once.
    NodeImages writeExpanded(int itemIndex, bool expanded, int shownImage);
    // Stores in the patient row with this key the fields a study's first
    // send made or settled (fieldtable::Sent: the patient ID, the study UID,
    // the series and instance UIDs), the rest of the row left as it is.
    // False when there is no such patient row or the write failed.
    bool writeSent(qint64 key, const Examination& exam);
    // Removes the row with its whole subtree; the rows after it move up
    // (their 项目索引 as every reader sees it) without being rewritten. The
    // space is given back later, step by step (tidy).
    // With `expectedKey`, only when the row at `itemIndex` is still that
    // row (else `stale`).
    SubtreeDeletion deleteSubtree(int itemIndex, qint64 expectedKey = 0);

    // --- Corrections, review and the trail (records/exam_revisions.h).
    // 修改 then 记录备案: stores `exam` into the patient row with this key,
    // the previous content kept as a revision, the tree node kept (its
    // 项目名称 follows the name; the 时间 stays the stored one). A signed
    // examination changes only with a non-empty `reason` (an amendment,
    // which leaves it "已修订，待重新审核"); without one: `needsReason`.
    // Two rooms amending at once both end up as revisions, in order.
    RevisionResult amend(qint64 key, const Examination& exam, const QString& reason = QString());
    // 审核签名 (department database only): the logged-in reviewer signs the
    // current revision, the server taking who and when. Refused for a
    // doctor who is not a reviewer and on a file.
    RevisionResult sign(qint64 key);
    // The examination's events, revisions (their contents when
    // `withContents`) and signature.
    ExamHistory history(qint64 key, bool withContents = false) const;
    // Records that the examination was printed or sent (Printed, Sent).
    bool recordEvent(qint64 key, ExamEventKind what);
    // Keys of the examinations not signed or amended since signing
    // (待审核), newest first; on a file, none.
    bool unsignedKeys(QList<qint64>* keys) const;
    // Brings back an examination deleted earlier by its 检查标识, from its
    // last content, its revisions and events kept.
    UndeleteResult undelete(const QString& examId);
    // Who is logged in (department database); empty role on a file.
    LoggedInDoctor loggedInDoctor() const;
    // Whether the subtree at `itemIndex` holds a signed examination, which
    // only a reviewer may delete.
    bool holdsSigned(int itemIndex, bool* holds) const;

    // One step of the upkeep a deletion leaves for later: the index part of
    // a deleted year is dropped, else up to `pages` free pages are given
    // back to the file system. True while more is left to do.
    bool tidy(int pages = 2048);

    // Several changes as one: commit() keeps them, leaving the scope
    // without it undoes them. Batches nest.
    class Batch {
    public:
        explicit Batch(ExamTable& table);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        bool active() const { return m_active; }
        bool commit();
    private:
        ExamTable& m_table;
        bool m_active;
    };

    // --- Counts of the record tree's menu.
    NodeKind nodeKind(int itemIndex) const;
    // Patients of the node's day, month or year; -1 when no such row.
    int dayCount(int patientIndex) const;
    int monthCount(int monthIndex) const;
    int yearCount(int yearIndex) const;
    // The message the tree menu shows for the node's count, e.g.
    // "此月人数为：3"; empty when no row has that 项目索引.
    QString countMessage(int itemIndex) const;

    // Proof of the invariants: the field table's fields and their kinds and
    // the schema version, then every
    // row: pre-order, 项目索引 equal to the position, parents before
    // children and of the right kind, folder and patient images, 项目编号
    // increasing and unique.
    CheckResult check() const;

    // Why the last operation failed.
    QString lastError() const;

    // The file the table lives in, or the department database's address
    // (without a password).
    QString path() const;
    // Whether the table is a department database on a server, shared with
    // other workstations.
    bool shared() const;
    // On a shared table: a watch whose `changed` tells of other
    // workstations' saves and deletions; null for a file.
    std::unique_ptr<ChangeWatch> watchChanges() const;
    // The store underneath, for the record layer's own upkeep (opening,
    // upgrading) and for tests that look at or damage the file. Nothing
    // outside src/records reaches it.
    SqlStore& store() const { return m_store; }
    // The same when it is a ".edb" file, else null.
    RecordStore* fileStore() const;

private:
    std::unique_ptr<SqlStore> m_owned;
    SqlStore& m_store;
};

} // namespace wolan
