#pragma once

#include <string>

namespace keldra::devserver {

class ShapeLog;
class Store;

// The chart and result demos: a Markdown document whose fences hold a CSV data cell, a bar chart
// over it, a chart naming a data cell the document lacks and a line of 1,200 points; and a
// notebook whose SQL cell has run, with two results (date, number and string columns, previews
// shorter than their row counts) under its name "weekly", beside a Python cell and a chart cell
// drawing "#weekly"; and the notebook of every output kind.
void seedNotebookDemo(ShapeLog& shapes, Store& store, const std::string& userId);

constexpr const char* demoAnalysisAssetId = "asset-demo-analysis";
constexpr const char* demoNotebookAssetId = "asset-demo-notebook";
constexpr const char* outputKindsAssetId = "asset-demo-output-kinds";

} // namespace keldra::devserver
