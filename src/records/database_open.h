#pragma once
// Creating and opening the examination database, with the upgrade of a
// database written by an older version, apart from the window: the login
// page asks the question and shows the notice through the callbacks.
#include "platform/record_store.h"
#include "records/exam_table.h"
#include "records/migrations.h"

#include <QString>
#include <functional>
#include <memory>

namespace wolan {

// The name the examination database is opened under.
inline const QString kExaminationDatabaseName = QStringLiteral("超声库");

struct OpenOutcome {
    enum Status {
        Opened,          // open and current: the caller logs in
        UpgradeDeclined, // open as it was, not logged in
        Failed,          // not opened: not a database, missing, held elsewhere, or an
                         // upgrade that could not be completed (the file is as it was)
    };
    Status status = Failed;
    std::unique_ptr<ExamTable> table; // set for Opened and UpgradeDeclined
    QString error;
    // Failed because the database is of a newer schema than this program:
    // `error` is the plain reason in Chinese, and nothing was changed.
    bool newer = false;
};

struct OpenCallbacks {
    // Asked before an upgrade; true to upgrade.
    std::function<bool()> confirmUpgrade;
    // Called with true before the upgrade work starts and false after it.
    std::function<void(bool)> upgrading;
    // During the upgrade, now and then: work done out of the whole (the
    // search index being built is most of it).
    std::function<void(int done, int total)> progress;
    // A department database is upgraded only where this is set (the
    // administrator's tool); a workstation refuses an older one.
    bool upgradeDepartment = false;
};

// Opens `path` held exclusively; a department database address
// (postgresql://…) is connected to instead, shared, and never upgraded
// (unless `upgradeDepartment`). The schema version is read (an unversioned
// database is given one by probing, once) and a database newer than this
// program is refused untouched. A table lacking a field of its version's
// schema is refused before any question. A database of an older version is
// upgraded after confirmation (no `confirmUpgrade` declines) by the steps
// of the migration list, all in one transaction: in place, or, from the
// first version (no 地址标识), with the rows rebuilt through the sort
// database into a complete new file that replaces the old one in one
// rename, so a failure or a crash at any moment leaves the old file as it
// was. The rows keep their order and 项目索引. The search index is built in
// the same all-or-nothing step (the progress callback follows it). The
// upgraded file is opened again held exclusively, like any examination
// database.
OpenOutcome openExaminationDatabase(const QString& path, const QString& sortDatabasePath,
                                    const OpenCallbacks& callbacks);

// Creates an empty examination database at `path` (replacing a file there),
// or the tables in an empty department database at an address.
bool createExaminationDatabase(const QString& path, QString* error = nullptr);

} // namespace wolan
