#include "devserver/DocumentRunSeed.h"

namespace keldra::devserver {

void markDocumentRuns(std::vector<ShapeLog::Row>& rows)
{
    for (ShapeLog::Row& row : rows) {
        const auto id = row.find("id");
        if (id == row.end() || !id->second)
            continue;
        if (*id->second == "asset-seed-0010") {
            row["processingStatus"] = "processing";
            row["progress"] = R"({"phase":"writing","pct":40})";
        } else if (*id->second == "asset-seed-0011") {
            row["processingStatus"] = "failed";
            row["progress"] = R"({"phase":"stopped"})";
            row["data"] = R"({"taskId":"task-demo-1","actionId":"act-demo-rewrite","actionType":"brief"})";
        }
    }
}

} // namespace keldra::devserver
