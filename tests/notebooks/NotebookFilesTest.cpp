/*
 * Drives notebook import, notebook export and result export through a real client against a test
 * server, then checks the server's records, the files on disk and the wording of failures. The
 * fixture gives each test its own backend and temporary directory. A test either lets the server
 * answer normally or queues replies with script before it starts the task, since a reply queued
 * later would miss its request. Failing tasks pass through failureOf, which returns the exception
 * for the code under test to word.
 */
#include "notebooks/NotebookFiles.h"

#include "api/APIError.h"
#include "devserver/ShapeLog.h"
#include "platform/URLError.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace keldra::test;
using devserver::Fault;
using nlohmann::ordered_json;

// An import posts here twice, with the upload between: the first reply carries storageRef,
// uploadUrl and contentType, and the second describes the notebook that was made.
const std::string importPath = "/api/private/mobile/notebooks/import";

// Three cells and three outputs, all the outputs in the second cell. Source appears both as a list
// of lines and as one string, and the last cell has a null execution count, so the round trip
// covers each form.
constexpr const char* salesNotebook = R"({"nbformat": 4, "nbformat_minor": 5, "metadata": {}, "cells": [
  {"cell_type": "markdown", "metadata": {}, "source": ["# Sales\n", "Quarterly."]},
  {"cell_type": "code", "execution_count": 3, "metadata": {}, "source": "print(1)\n1/0", "outputs": [
    {"output_type": "stream", "name": "stdout", "text": ["1\n"]},
    {"output_type": "execute_result", "execution_count": 3, "data": {"text/plain": ["2"]}, "metadata": {}},
    {"output_type": "error", "ename": "ZeroDivisionError", "evalue": "division by zero", "traceback": ["tb1", "tb2"]}]},
  {"cell_type": "code", "execution_count": null, "metadata": {}, "source": "x = 2", "outputs": []}]})";

class NotebookFilesTest : public ::testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The marker keeps a file that cannot be opened apart from one that is empty.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Queues one reply for the next request with this method and path. Two replies queued for the
    // same path are used in order, which lets a test script both posts of one import.
    void script(const std::string& method, const std::string& path, int status, const std::string& body)
    {
        Fault fault;
        fault.status = status;
        fault.body = body;
        backend.server().failNext(method, path, fault);
    }

    // Returns one entry per logged operation, not per distinct row, so the sizes match the cell
    // and output counts only while each row is written once.
    std::vector<devserver::ShapeLog::Row> shapeRows(const std::string& table, const std::string& assetId)
    {
        const auto page = backend.server().shapeLog().read(
            devserver::ShapeLog::Query{"demo-user", table, std::pair{std::string("assetId"), assetId}, {}}, -1, 1000);
        std::vector<devserver::ShapeLog::Row> rows;
        for (const auto& operation : page.operations)
            rows.push_back(operation.value);
        return rows;
    }

    // The failure of the task, as the alerts word it.
    template <class T>
    std::exception_ptr failureOf(QCoro::Task<T> task)
    {
        // Returns the exception itself instead of a message, because imports and exports word
        // their failures through different functions.
        try {
            runTask(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        // ADD_FAILURE marks the test as failed without stopping it, so the caller goes on with a
        // null pointer.
        ADD_FAILURE() << "the task did not fail";
        return nullptr;
    }

    std::size_t importPosts() { return backend.server().requests("POST", importPath).size(); }

    TestBackend backend;
    QTemporaryDir dir;
};

TEST_F(NotebookFilesTest, AnImportedNotebookExportsWithItsCellsAndOutputs)
{
    const QString file = writeFile("Sales Q3.ipynb", salesNotebook);
    EXPECT_EQ(NotebookFiles::importTitle("Sales Q3.ipynb"), "Sales Q3");
    const NotebookFiles::Imported imported = runTask(NotebookFiles::importNotebook(file, "Sales Q3", backend.client()));
    EXPECT_EQ(imported.title, "Sales Q3");
    EXPECT_EQ(imported.cells, 3);
    EXPECT_EQ(imported.outputs, 3);
    // The counts in the reply are compared with what the server logged, so a reply that merely
    // claims three cells is not enough.
    EXPECT_EQ(shapeRows("NotebookCell", imported.id.toStdString()).size(), 3u);
    EXPECT_EQ(shapeRows("NotebookOutput", imported.id.toStdString()).size(), 3u);

    // The destination already has content, so parsing the result as JSON also proves that the old
    // text was replaced.
    const QString destination = writeFile("export.ipynb", "old");
    runTask(NotebookFiles::exportNotebook(imported.id, destination, backend.client()));
    const ordered_json exported = ordered_json::parse(readFile(destination).toStdString());
    EXPECT_EQ(exported["nbformat"], 4);
    const ordered_json& cells = exported["cells"];
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0]["cell_type"], "markdown");
    // The list of source lines comes back as one joined string, and so does the stream text below.
    EXPECT_EQ(cells[0]["source"], "# Sales\nQuarterly.");
    EXPECT_EQ(cells[1]["execution_count"], 3);
    ASSERT_EQ(cells[1]["outputs"].size(), 3u);
    EXPECT_EQ(cells[1]["outputs"][0], (ordered_json{{"output_type", "stream"}, {"name", "stdout"}, {"text", "1\n"}}));
    // Data inside a bundle keeps its list form, unlike source and stream text.
    EXPECT_EQ(cells[1]["outputs"][1]["data"], ordered_json::parse(R"({"text/plain": ["2"]})"));
    EXPECT_EQ(cells[1]["outputs"][2]["traceback"], ordered_json::parse(R"(["tb1", "tb2"])"));
    EXPECT_EQ(cells[2]["outputs"], ordered_json::array());
    EXPECT_TRUE(cells[2]["execution_count"].is_null());
}

TEST_F(NotebookFilesTest, ImportFailuresStopAtTheirStepWithTheirSentence)
{
    const QString file = writeFile("a.ipynb", salesNotebook);
    const auto importFailure = [&](const QString& path) {
        return NotebookFiles::importFailureSentence(failureOf(NotebookFiles::importNotebook(path, "a", backend.client())));
    };

    EXPECT_FALSE(importFailure(dir.filePath("gone.ipynb")).isEmpty());
    // The file is read before the first post, so a bad path costs no request.
    EXPECT_EQ(importPosts(), 0u) << "a missing file sends nothing";

    // A message in the error body is shown word for word, and an empty body falls back to the
    // general sentence.
    script("POST", importPath, 500, R"({"error": {"message": "Imports are paused."}})");
    EXPECT_EQ(importFailure(file), "Imports are paused.");
    script("POST", importPath, 500, "");
    EXPECT_EQ(importFailure(file), "Something went wrong. Please try again.");

    const std::string blocked = backend.server().baseURL() + "/storage/blocked";
    script("POST", importPath, 200, ordered_json{{"storageRef", "r"}, {"uploadUrl", blocked}, {"contentType", "x/y"}}.dump());
    script("PUT", "/storage/blocked", 403, "");
    // Clears the posts of the earlier steps so that the count below covers this import alone: one
    // post for the upload address, and no second one after the refused PUT.
    backend.server().clearRequests();
    EXPECT_EQ(importFailure(file), URLError(URLError::Code::cannotWriteToFile).userMessage());
    EXPECT_EQ(importPosts(), 1u) << "a refused upload makes no notebook";

    // Upload addresses that must be refused: a local file, another scheme, plain http to an
    // outside host, and text that is no address. The test server's own address is accepted in the
    // steps on either side.
    for (const char* address : {"file:///tmp/keldra-import", "ftp://127.0.0.1/x", "http://example.com/x", "::"}) {
        script("POST", importPath, 200,
               ordered_json{{"storageRef", "r"}, {"uploadUrl", address}, {"contentType", "x/y"}}.dump());
        EXPECT_EQ(importFailure(file), URLError(URLError::Code::badURL).userMessage()) << address;
    }

    const std::string stored = backend.server().makeUploadURL("notebook-imports/scripted.ipynb");
    script("POST", importPath, 200, ordered_json{{"storageRef", "r"}, {"uploadUrl", stored}, {"contentType", "x/y"}}.dump());
    // This reply to the second post has an id, title and cells but no outputs, which is enough to
    // reject it after the upload has gone through.
    script("POST", importPath, 200, R"({"id": "nb", "title": "a", "cells": 1})");
    EXPECT_EQ(importFailure(file), "Received an unexpected response. Please try again.");
}

TEST_F(NotebookFilesTest, AFailedNotebookExportLeavesTheEarlierFile)
{
    const QString destination = writeFile("kept.ipynb", "old");
    const std::string path = "/api/private/mobile/notebooks/nb-x/ipynb";
    // 204 and 202 are success codes that bring no notebook, so they must fail like the 404. The
    // server's own "gone" text is not shown for any of them.
    for (int status : {204, 202, 404}) {
        script("GET", path, status, status == 404 ? R"({"message": "gone"})" : "");
        const std::exception_ptr failure = failureOf(NotebookFiles::exportNotebook("nb-x", destination, backend.client()));
        EXPECT_EQ(NotebookFiles::failureDescription(failure), URLError(URLError::Code::badServerResponse).userMessage())
            << status;
    }
    EXPECT_EQ(readFile(destination), "old");

    // Only the request path matters here, so the returned failure is ignored. Had the dots been
    // resolved, the server would have seen /api/private/mobile/settings/ipynb.
    failureOf(NotebookFiles::exportNotebook("../settings", destination, backend.client()));
    const auto sent = backend.server().requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().path, "/api/private/mobile/notebooks/../settings/ipynb") << "the id stays one segment";
    // An id of just two dots is refused with a URLError instead of being sent as a segment.
    EXPECT_THROW(runTask(NotebookFiles::exportNotebook("..", destination, backend.client())), URLError);
}

TEST_F(NotebookFilesTest, AResultExportReplacesTheDestinationOnlyWhenTheDownloadArrives)
{
    NotebookResultRow row;
    row.executionId = "ex-1";
    row.ref = "#sales";
    row.rowCount = 1234567;
    const QString destination = writeFile("sales.csv", "old");
    runTask(NotebookFiles::exportResult("nb-1", row, "csv", destination, backend.client()));
    EXPECT_TRUE(readFile(destination).startsWith("month,sales,region\n"));

    const std::string exportPath = "/api/private/mobile/notebooks/nb-1/results/export";
    const std::string scripted = backend.server().baseURL() + "/storage/scripted-export";
    const QString kept = writeFile("kept.csv", "old");
    script("POST", exportPath, 200, ordered_json{{"url", scripted}}.dump());
    // 201 is a success code and comes with a body, yet the download counts only with the expected
    // status, so kept.csv must stay as it was.
    script("GET", "/storage/scripted-export", 201, "a,b\n");
    EXPECT_EQ(NotebookFiles::failureDescription(failureOf(NotebookFiles::exportResult("nb-1", row, "csv", kept, backend.client()))),
              URLError(URLError::Code::badServerResponse).userMessage());
    // One address cannot be parsed and the other names a local file, whose content must not end up
    // in the export.
    for (const char* address : {"http://[bad", "file:///etc/hostname"}) {
        script("POST", exportPath, 200, ordered_json{{"url", address}}.dump());
        EXPECT_EQ(NotebookFiles::failureDescription(failureOf(NotebookFiles::exportResult("nb-1", row, "csv", kept, backend.client()))),
                  URLError(URLError::Code::badURL).userMessage()) << address;
    }
    EXPECT_EQ(readFile(kept), "old");
}

TEST_F(NotebookFilesTest, ProposedNamesAndMessages)
{
    // Slash, colon and star each become a space, so "Q3: sales" gets two spaces. A title with
    // nothing left becomes "Notebook", leading whitespace goes while a final newline stays, and
    // 200 characters are cut to 120.
    const struct {
        QString title;
        QString name;
    } names[] = {
        {"a/b:c", "a b c"},
        {"Q3: sales/returns", "Q3  sales returns"},
        {"/:* \t", "Notebook"},
        {"\tPlan\n", "Plan\n"},
        {QString(200, QLatin1Char('x')), QString(120, QLatin1Char('x'))},
    };
    for (const auto& c : names)
        EXPECT_EQ(NotebookFiles::safeFileName(c.title), c.name) << c.title.toStdString();

    NotebookResultRow row;
    row.ref = "#sales";
    row.rowCount = 1234567;
    EXPECT_EQ(NotebookFiles::resultFileName(row, "csv"), "sales.csv");
    EXPECT_EQ(NotebookFiles::resultFileName(row, "parquet"), "sales.parquet");
    // The locale is passed in, so the thousands separators do not depend on the machine.
    EXPECT_EQ(NotebookFiles::resultExportMessage(row, "csv", QLocale(QLocale::English)),
              "Export every row of #sales (1,234,567 rows) as CSV.");
    // Only "csv" is worded as CSV here; another format name gets the Parquet wording.
    EXPECT_EQ(NotebookFiles::resultExportMessage(row, "xlsx", QLocale(QLocale::English)),
              "Export every row of #sales (1,234,567 rows) as Parquet.");
    // Removing the # signs leaves nothing, so the fallback name is used and still gets its
    // extension.
    row.ref = "###";
    EXPECT_EQ(NotebookFiles::resultFileName(row, "csv"), "Notebook.csv");
}

} // namespace
} // namespace keldra
