#pragma once
// The catalogue's raw tables, shared by the lookups in catalogue.cpp and the
// geometry in catalogue_layout.cpp. Texts are UTF-8.
#include "compose/catalogue.h"

#include <span>

namespace wolan::compose::detail {

struct BoxPlace {
    int page; // tab page, 0 = first
    int x;
    int y;
};

struct BoxEntry {
    Box box;
    const char* caption;
    const char* smallControl;
    const char* largeControl;
    Pair pair;
    Side side;
    BoxPlace smallPlace;
    BoxPlace largePlace;
    std::span<const char* const> diseases;
};

// Entry of a box; `box` must satisfy isBox().
const BoxEntry& boxEntry(Box box);

} // namespace wolan::compose::detail
