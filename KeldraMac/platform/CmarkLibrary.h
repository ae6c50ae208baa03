#pragma once

// cmark-gfm's functions as this program uses them, from its extensions library (which brings the
// core library with it) opened on first use: start-up does not load either.

#include "platform/FunctionTable.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#define KELDRA_CMARK_FUNCTIONS(X) \
    X(cmark_find_syntax_extension) \
    X(cmark_gfm_core_extensions_ensure_registered) \
    X(cmark_gfm_extensions_get_table_alignments) \
    X(cmark_gfm_extensions_get_table_columns) \
    X(cmark_gfm_extensions_get_table_row_is_header) \
    X(cmark_gfm_extensions_get_tasklist_item_checked) \
    X(cmark_iter_free) \
    X(cmark_iter_get_node) \
    X(cmark_iter_new) \
    X(cmark_iter_next) \
    X(cmark_iter_reset) \
    X(cmark_node_first_child) \
    X(cmark_node_free) \
    X(cmark_node_get_end_column) \
    X(cmark_node_get_end_line) \
    X(cmark_node_get_heading_level) \
    X(cmark_node_get_list_start) \
    X(cmark_node_get_list_tight) \
    X(cmark_node_get_list_type) \
    X(cmark_node_get_literal) \
    X(cmark_node_get_start_line) \
    X(cmark_node_get_type) \
    X(cmark_node_get_type_string) \
    X(cmark_node_get_url) \
    X(cmark_node_next) \
    X(cmark_parse_document) \
    X(cmark_parser_attach_syntax_extension) \
    X(cmark_parser_feed) \
    X(cmark_parser_finish) \
    X(cmark_parser_free) \
    X(cmark_parser_new)

namespace keldra::cmark {

struct Functions {
    KELDRA_CMARK_FUNCTIONS(KELDRA_FUNCTION_POINTER)
};

// Opens the libraries once, from any thread. Markdown is read everywhere text is shown: where they
// cannot be opened the program stops with a message naming them, as it would have at start when it
// linked them.
const Functions& api();

} // namespace keldra::cmark
