#pragma once

#include <string>

namespace keldra::devserver {

class ShapeLog;
class Store;

// A notebook whose code cells ran once, in a kernel session that has since ended, and left every
// kind of output between them: joined stdout chunks, stderr, ANSI-coloured text, Markdown, a table
// of 300 rows, a Vega-Lite chart, a PNG, an error with its traceback and a bundle of MIME types
// nothing shows; beside a Markdown heading, a data cell over an uploaded file, a SQL cell whose
// result is larger than its preview and a chart cell drawing that result.
void seedOutputKindsNotebook(ShapeLog& shapes, Store& store, const std::string& userId);

} // namespace keldra::devserver
