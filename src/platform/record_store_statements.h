#pragma once
// The record store's prepared statements, kept by SQL text so that the
// statements run for every record are prepared once.
#include "platform/record_store.h"

#include <QHash>

#include <sqlite3.h>

namespace wolan {

struct RecordStore::StatementCache {
    // Prepared statements by SQL text. Bounded: SQL built from conditions
    // varies, and a statement is cheap to prepare again.
    static constexpr int kLimit = 128;
    QHash<QString, sqlite3_stmt*> statements;

    // The statement kept for `sql`, reset and with its values cleared; null
    // when none is kept or the kept one is still stepping.
    sqlite3_stmt* reuse(const QString& sql)
    {
        const auto found = statements.constFind(sql);
        if (found == statements.constEnd() || sqlite3_stmt_busy(*found))
            return nullptr;
        sqlite3_reset(*found);
        sqlite3_clear_bindings(*found);
        return *found;
    }

    // Keeps a statement just prepared for `sql`, making room first when
    // full. False, keeping nothing, when one for `sql` is kept already.
    bool keep(const QString& sql, sqlite3_stmt* statement)
    {
        if (statements.contains(sql))
            return false;
        if (statements.size() >= kLimit)
            drop();
        statements.insert(sql, statement);
        return true;
    }

    void drop()
    {
        // A statement still stepping (a row callback is running) stays.
        for (auto it = statements.begin(); it != statements.end();) {
            if (sqlite3_stmt_busy(it.value())) {
                ++it;
            } else {
                sqlite3_finalize(it.value());
                it = statements.erase(it);
            }
        }
    }
};

} // namespace wolan
