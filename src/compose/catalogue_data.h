#pragma once
// The catalogue's raw tables, read by the lookups in catalogue.cpp. Texts
// are UTF-8.
#include "compose/catalogue.h"

#include <span>

namespace wolan::compose::detail {

struct BoxEntry {
    Box box;
    const char* caption;
    const char* control; // control name without the layout prefix
    Pair pair;
    Side side;
    std::span<const char* const> diseases;
};

// Entry of a box; `box` must satisfy isBox().
const BoxEntry& boxEntry(Box box);

} // namespace wolan::compose::detail
