#pragma once
// The schema's version and the one ordered list of migrations that bring
// an examination database from one version to the next. The ".edb" keeps
// its version as the file's user_version, a department database in a
// one-row table. A database from before versions were kept is given its
// version once by probing what it holds (schemaAge); nowhere else is the
// schema guessed from its fields.
#include "platform/sql_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace wolan {

// What an older schema lacks or names differently: "科别" (now 送检科室),
// "住址" (now 地址), no 地址标识, no hospital identifiers, no 检查标识. Read
// only to give an unversioned database its version.
struct SchemaAge {
    bool hasDepartmentOldName = false;
    bool hasAddressOldName = false;
    bool hasAddressKind = false;
    bool hasCompanions = false; // the gap table, the search index and the view over them
    bool hasIdentifiers = false; // 患者编号, 检查单号 and 检查实例号
    bool hasExamId = false;      // 检查标识
    bool hasTrail = false;       // the revisions, the events and the signatures
    bool current() const
    {
        return !hasDepartmentOldName && !hasAddressOldName && hasAddressKind && hasCompanions && hasIdentifiers
            && hasExamId && hasTrail;
    }
};
SchemaAge schemaAge(const SqlStore& store);

namespace migrations {

// The versions, each named by what it brought.
constexpr int kFirstVersion = 1;       // the first table: no 地址标识, perhaps "科别" and "住址"
constexpr int kAddressKindVersion = 2; // 地址标识 (the older names may remain)
constexpr int kNamesVersion = 3;       // 送检科室 and 地址 by those names
constexpr int kCompanionsVersion = 4;  // the gaps of deletions, the search index, the view over them
constexpr int kIdentifiersVersion = 5; // 患者编号, 检查单号, 检查实例号
// A department database: the tables the owner's, the rooms' group given
// only what a workstation does, the deletion through the database's own
// function. Nothing changes in a file.
constexpr int kRoomRightsVersion = 6;
constexpr int kExamIdVersion = kRoomRightsVersion + 1; // 检查标识 with its unique index
// 序列实例号, 图像实例号, 报告实例号, 患者全名, 出生日期, 检查项目
constexpr int kInstancesVersion = kExamIdVersion + 1;
// An examination's story kept beside it: its earlier contents, its
// signatures and the trail of events; on a department database the
// doctors' table and the owner's functions that alone write them.
constexpr int kRevisionsVersion = kInstancesVersion + 1;
// A department database's search entries also spell each pair of
// characters side by side in an item for any item. Nothing changes in a file.
constexpr int kAnyItemEntriesVersion = kRevisionsVersion + 1;
// The version this program writes; it opens no newer one.
constexpr int kCurrentVersion = kAnyItemEntriesVersion;

// The unique index on 检查标识 over the rows that have one (older rows keep
// it empty), made by the step that brings the field and with every new
// database of that version or later.
QStringList examIdIndexStatements();

using Progress = std::function<void(int done, int total)>;

// One step from version `from` to `from` + 1, run inside the caller's
// transaction on the database being upgraded.
struct Migration {
    int from = 0;
    QString what;
    // The step needs the rows copied into a new file through the sort
    // database (the file is rebuilt; see openExaminationDatabase): `run`
    // then does nothing of its own.
    bool rebuild = false;
    // The step may run on a department database (only columns are added,
    // so workstations of the version before go on working beside it).
    bool onServer = false;
    // Whether the step is most of the work and reports progress.
    bool reportsProgress = false;
    std::function<bool(SqlStore& store, const Progress& progress)> run;
    // The step changes nothing in a file: a file of the version before
    // reads as of the version after (no question, nothing rewritten).
    bool serverOnly = false;
};

// Every step, in order: the first brings version 1 to 2, the last
// brings kCurrentVersion - 1 to kCurrentVersion.
const QList<Migration>& all();
// The step from `version`, null for kCurrentVersion and beyond.
const Migration* from(int version);

// The version stored in the database; 0 when none is (a database from
// before versions were kept). A file's is read past the steps that change
// nothing in a file. False when it cannot be read.
bool storedVersion(const SqlStore& store, int* version);
// The version of an unversioned database, by what it holds.
int probedVersion(const SqlStore& store);
// The stored version, else the probed one; 0 when it cannot be read.
int version(const SqlStore& store);
// Stores the version, inside the caller's transaction (on the server the
// version table is made when missing).
bool writeVersion(SqlStore& store, int version);

// Runs the steps from `version` up to kCurrentVersion on `store` and
// stores the new version, inside the caller's transaction. A rebuild step
// or, on a server, a step not made for it stops it: false with the reason.
bool upgrade(SqlStore& store, int version, const Progress& progress, QString* error);

// The reason a database newer than this program is refused, as the window
// shows it.
QString newerRefusal(int version);

} // namespace migrations

} // namespace wolan
