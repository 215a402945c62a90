// What every store shares by default: a store nobody else changes has no
// changes to watch.
#include "platform/sql_store.h"

#include "platform/change_watch.h"

namespace wolan {

std::unique_ptr<ChangeWatch> SqlStore::watchChanges() const
{
    return nullptr;
}

} // namespace wolan
