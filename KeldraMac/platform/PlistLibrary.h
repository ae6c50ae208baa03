#pragma once

// libplist's functions as this program uses them (reading the older edition's preferences), from
// the library opened on first use: start-up does not load it.

#include "platform/FunctionTable.h"

#include <plist/plist.h>

#define KELDRA_PLIST_FUNCTIONS(X) \
    X(plist_array_get_item) \
    X(plist_array_get_size) \
    X(plist_dict_new_iter) \
    X(plist_dict_next_item) \
    X(plist_free) \
    X(plist_from_memory) \
    X(plist_get_bool_val) \
    X(plist_get_data_val) \
    X(plist_get_date_val) \
    X(plist_get_node_type) \
    X(plist_get_real_val) \
    X(plist_get_string_ptr) \
    X(plist_get_uint_val)

namespace keldra::plist {

struct Functions {
    KELDRA_PLIST_FUNCTIONS(KELDRA_FUNCTION_POINTER)
};

// Opens the library once, from any thread; where it cannot be opened the program stops with a
// message naming it rather than carry on as if there were no preferences to bring over.
const Functions& api();

} // namespace keldra::plist
