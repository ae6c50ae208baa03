// What each kind of block shows: foldable code and data, labelled formulas and outputs, prose, and
// the chart presentation its state chooses, with the drawings a notebook chart asks for.

#include "charts/views/RenderedChartView.h"
#include "charts/views/ScientificChartView.h"
#include "notebooks/BlockDocument.h"
#include "notebooks/views/BlockContent.h"
#include "notebooks/views/BlockFoldHeader.h"
#include "notebooks/views/ChartReferenceIssueView.h"
#include "notebooks/views/ChartUnavailableView.h"
#include "notebooks/views/CodeBlockView.h"
#include "notebooks/views/DataBlockView.h"
#include "notebooks/views/DataTable.h"
#include "notebooks/views/FileDataBlockView.h"
#include "notebooks/views/CodeCellView.h"
#include "notebooks/views/MonospacedText.h"
#include "notebooks/views/SourceCodeBox.h"
#include "notebooks/views/LabelledSource.h"
#include "notebooks/views/ValidityBadge.h"
#include "ui/Appearance.h"
#include "ui/MarkdownText.h"
#include "ui/MotionPreference.h"
#include "ui/RevealClip.h"
#include "support/RunTask.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A small chart with its one row inline, which the app can translate and draw itself without a
// finished drawing.
const char* const pointChart = R"({"data":{"values":[{"a":1,"b":2}]},"mark":"point",)"
                               R"("encoding":{"x":{"field":"a","type":"quantitative"},"y":{"field":"b","type":"quantitative"}}})";

// Every block made here has the same id, so a second one passed to setBlock stands for a new state
// of the same block. The default source is a filler that differs from the text the tests expect to
// see.
DocumentBlock blockOf(DocumentBlock::Kind kind, QString source = QStringLiteral("src"))
{
    return DocumentBlock{QStringLiteral("0-x"), std::move(kind), std::move(source)};
}

// One column "n" counting from 0. With zero rows the column is still there, which is how the tests
// tell an empty dataset from a missing one.
ScientificDataset datasetOf(int rows)
{
    ScientificDataset dataset;
    dataset.columns = {QStringLiteral("n")};
    for (int i = 0; i < rows; ++i) {
        DataRow row;
        row.append(QStringLiteral("n"), DataValue::number(i));
        dataset.rows.push_back(std::move(row));
    }
    return dataset;
}

// Looks through the descendants by object name. The marker for a missing label keeps it apart from
// a label that is there but empty.
QString labelText(const QWidget& view, const char* name)
{
    const auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// The foreground of the first character of the code's first line.
QColor firstColour(const SourceCodeBox& code)
{
    QTextCursor cursor(code.text()->document());
    // A cursor reports the format of the character before it, so position 1 is needed to read the
    // first one.
    cursor.setPosition(1);
    const QTextCharFormat format = cursor.charFormat();
    // An invalid colour means that no foreground was set, which the test of plain code relies on.
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
}

// Records which cell was asked to redraw and at what width. The actions it hands out hold a
// pointer to it, so the log must be declared before the content that uses them and outlive it.
struct RerenderLog {
    std::vector<std::pair<QString, int>> asks;

    NotebookActions actions()
    {
        NotebookActions actions;
        actions.rerenderChart = [this](const QString& cellId, int width) { asks.emplace_back(cellId, width); };
        return actions;
    }
};

// The model is built from the same JSON the block carries, and it holds either a chart or a
// translation error, as "{}" gives. Cell, drawing, error, issue and badge are left for the test to
// set.
ChartBlock chartOf(const char* json = pointChart)
{
    ChartBlock chart;
    chart.json = QString::fromLatin1(json);
    chart.model = ChartModel::make(chart.json, {});
    return chart;
}

// The size given in the drawing matches the width and height beside it. No dark drawing is set.
ChartRender drawnRender()
{
    ChartRender render;
    render.lightSVG = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200'/>");
    render.width = 300;
    render.height = 200;
    return render;
}

TEST(CodeBlockViewTest, TitleLineCountAndFolding)
{
    // Lines are counted by their breaks plus one: "a\n\nb" has 3 and empty code still has 1.
    // Without a language the title is just "code", with no remark about running.
    const struct {
        const char* language;
        const char* code;
        const char* title;
        const char* lines;
    } cases[] = {
        {"", "x = 1", "code", "1 lines"},
        {"python", "a\n\nb", "python · not run", "3 lines"},
        {"rust", "", "rust · not run", "1 lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        BlockContent content(blockOf(DocumentBlock::Code{c.language, c.code}), std::nullopt);
        auto* view = qobject_cast<CodeBlockView*>(content.view());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(labelText(*view, "codeBlockTitle"), QString::fromUtf8(c.title));
        EXPECT_EQ(labelText(*view, "codeBlockLines"), QString::fromLatin1(c.lines));
        EXPECT_EQ(view->code()->text()->toPlainText(), QString::fromLatin1(c.code));
    }

    BlockContent content(blockOf(DocumentBlock::Code{QStringLiteral("python"), QStringLiteral("def f():\n    return 1")}),
                         std::nullopt);
    // A widget counts as visible only when its parents are shown, so without this the check that
    // the code starts folded would pass for the wrong reason.
    content.show();
    auto* view = static_cast<CodeBlockView*>(content.view());
    EXPECT_FALSE(view->code()->isVisible()) << "starts folded";
    EXPECT_EQ(view->header()->accessibleName(), QStringLiteral("Show the python code"));
    // The header reads as a button, collapsed and then expanded.
    QAccessibleInterface* header = QAccessible::queryAccessibleInterface(view->header());
    EXPECT_EQ(header->role(), QAccessible::Button);
    // The state is asked for again at each check, since it is returned by value and an earlier
    // copy would not follow the click.
    EXPECT_TRUE(header->state().expandable && header->state().collapsed && !header->state().expanded);
    view->header()->click();
    EXPECT_TRUE(view->code()->isVisible());
    EXPECT_EQ(view->header()->accessibleName(), QStringLiteral("Hide the python code"));
    EXPECT_TRUE(header->state().expanded && !header->state().collapsed);
    EXPECT_TRUE(view->code()->text()->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// The code unfolds and folds in an ease of its height from where it stands, and at once with less
// motion.
TEST(CodeBlockViewTest, TheCodeUnfoldsAndFoldsInAnEase)
{
    BlockContent content(blockOf(DocumentBlock::Code{QStringLiteral("python"), QStringLiteral("a = 1\nb = 2\nc = 3")}),
                         std::nullopt);
    content.resize(400, 300);
    content.show();
    auto* view = static_cast<CodeBlockView*>(content.view());
    // The clip around the code is what moves; its shown extent is the height currently revealed.
    RevealClip& code = *view->header()->contentHolder();

    view->header()->click();
    EXPECT_TRUE(code.isMoving());
    EXPECT_EQ(code.shownExtent(), 0) << "unfolding starts from nothing";
    // Waits until some height is revealed, so that the next click turns the movement round while
    // it is under way and not at its start.
    ASSERT_TRUE(test::waitUntil([&] { return code.shownExtent() > 0; }));
    view->header()->click();
    EXPECT_TRUE(code.isMoving()) << "folding goes on from the height shown";
    ASSERT_TRUE(test::waitUntil([&] { return !code.isMoving(); }));
    // The code is hidden once the movement ends, not merely clipped to no height.
    EXPECT_FALSE(view->code()->isVisible());

    // The override sits in a shared object and would carry over into later tests, so it is cleared
    // at the end. The checks that can leave the test early all stand before this line.
    MotionPreference::shared().setOverride(true);
    view->header()->click();
    EXPECT_FALSE(code.isMoving());
    EXPECT_TRUE(view->code()->isVisible());
    // With less motion the full height for the current width is there right after the click,
    // without the event loop running.
    EXPECT_EQ(code.shownExtent(), code.heightForWidth(code.width()));
    EXPECT_GT(code.shownExtent(), 0);
    MotionPreference::shared().setOverride(std::nullopt);
}

TEST(CodeBlockViewTest, PythonIsColouredForEachAppearanceAndAnUnknownLanguageIsPlain)
{
    // The appearance is shared by the whole process: false is light and true is dark, and clearing
    // the override afterwards keeps other tests unaffected.
    Appearance::shared().setOverride(false);
    SourceCodeBox python(QStringLiteral("def f(): pass"), QStringLiteral("python"), 12);
    const QColor light = firstColour(python);
    EXPECT_TRUE(light.isValid());
    Appearance::shared().setOverride(true);
    // The same box is read again without being rebuilt or told, so it must follow the change of
    // appearance itself.
    EXPECT_NE(firstColour(python), light) << "a change of appearance colours the code again";
    Appearance::shared().setOverride(std::nullopt);

    // No language and an unknown one are treated alike: the text stays whole and no colour is set.
    for (const char* language : {"", "cobol"}) {
        SourceCodeBox plain(QStringLiteral("def f(): pass"), QString::fromLatin1(language), 12);
        EXPECT_FALSE(firstColour(plain).isValid()) << language;
        EXPECT_EQ(plain.text()->toPlainText(), QStringLiteral("def f(): pass"));
    }
}

TEST(DataBlockViewTest, ProvenanceLines)
{
    // The cell that computed the data wins over a source. A source that starts with "repo:" is
    // split at the @ into path and revision, another is shown as it is, and an empty source counts
    // as none.
    const struct {
        std::optional<QString> computedBy;
        std::optional<QString> source;
        const char* line;
    } cases[] = {
        {QStringLiteral("q1"), QStringLiteral("sales.csv"), "computed by #q1"},
        {std::nullopt, QStringLiteral("repo:acme/shop/data.csv@4f2a"), "repo: acme/shop/data.csv @ 4f2a"},
        {std::nullopt, QStringLiteral("sales.csv"), "source: sales.csv"},
        {std::nullopt, QString(), "no source given"},
        {std::nullopt, std::nullopt, "no source given"},
    };
    for (const auto& c : cases) {
        DataBlock data;
        data.id = QStringLiteral("d");
        data.computedBy = c.computedBy;
        data.source = c.source;
        EXPECT_EQ(DataBlockView::provenanceLine(data), QString::fromLatin1(c.line));
    }
}

TEST(DataBlockViewTest, RowsAreCountedAndCappedAt200)
{
    // The three sizes cover the singular, the last size shown whole and the first one cut. With
    // 201 rows the header still counts 201, while the table holds 200 and a note says so.
    for (const int rows : {1, 200, 201}) {
        SCOPED_TRACE(rows);
        DataBlock data;
        data.id = QStringLiteral("pts");
        data.dataset = datasetOf(rows);
        BlockContent content(blockOf(data), std::nullopt);
        content.show();
        auto* view = qobject_cast<DataBlockView*>(content.view());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(labelText(*view, "dataBlockTitle"), QStringLiteral("Data · #pts"));
        // The count is formatted by the locale in the expectation too, so the test does not depend
        // on the machine's digit grouping.
        EXPECT_EQ(labelText(*view, "dataBlockRows"), QLocale().toString(rows) + (rows == 1 ? " row" : " rows"));
        EXPECT_FALSE(view->table()->isVisible()) << "starts folded";
        QAccessibleInterface* header = QAccessible::queryAccessibleInterface(view->header());
        // The spoken name begins with the visible title and count, with more text after them.
        EXPECT_TRUE(header->text(QAccessible::Name)
                        .startsWith(labelText(*view, "dataBlockTitle") + u' ' + labelText(*view, "dataBlockRows") + u' '))
            << "named by what its labels show";
        view->header()->click();
        EXPECT_TRUE(view->table()->isVisible());
        EXPECT_TRUE(header->state().expanded);
        EXPECT_EQ(view->table()->rows().size(), std::size_t(std::min(rows, 200)));
        if (rows <= 200)
            EXPECT_EQ(view->note(), nullptr);
        else
            EXPECT_EQ(view->note()->text(), QStringLiteral("Showing the first 200 of ") + QLocale().toString(201) + " rows");
    }

    // A block with a source but no dataset gets neither a count nor a table. Its source looks like
    // markup and must appear literally.
    DataBlock bare;
    bare.id = QStringLiteral("data2");
    bare.source = QStringLiteral("<b>raw</b>");
    DataBlockView view(bare);
    EXPECT_EQ(labelText(view, "dataBlockRows"), QStringLiteral("<none>")) << "no dataset, no count";
    EXPECT_EQ(view.table(), nullptr);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("dataBlockProvenance"))->textFormat(), Qt::PlainText);
}

TEST(FileDataBlockViewTest, SummaryAndColumnList)
{
    DataBlock::DataFile one{QStringLiteral("one.csv"), 12, {QStringLiteral("a")}, {QStringLiteral("int")}, 1, true, true};
    DataBlock::DataFile estimated = one;
    estimated.rowCountExact = false;
    DataBlock::DataFile missing = one;
    missing.available = false;
    // Three columns and two types on purpose: the summary counts all three columns, while the type
    // list can pair only two.
    DataBlock::DataFile wide{QStringLiteral("w.parquet"), 2'500'000, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                             {QStringLiteral("int"), QStringLiteral("text")}, 1234, true, true};
    // A file that is not here yet replaces the whole summary, name included. Sizes use decimal
    // units, so 2,500,000 bytes read 2.5 MB, and a count that is not exact is marked "about".
    const struct {
        DataBlock::DataFile file;
        QString summary;
    } cases[] = {
        {one, QStringLiteral("one.csv · 12 bytes · 1 row · 1 column")},
        {estimated, QStringLiteral("one.csv · 12 bytes · about 1 row · 1 column")},
        {missing, QStringLiteral("file not synced yet")},
        {wide, QStringLiteral("w.parquet · 2.5 MB · ") + QLocale().toString(1234) + QStringLiteral(" rows · 3 columns")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileDataBlockView::summary(c.file), c.summary);

    EXPECT_EQ(FileDataBlockView::columnTypes(wide), QStringLiteral("a (int) · b (text)")) << "columns without a type are left out";
    DataBlock::DataFile typed = one;
    // The opposite mismatch: a type with no column to go with it is ignored.
    typed.types << QStringLiteral("extra");
    EXPECT_EQ(FileDataBlockView::columnTypes(typed), QStringLiteral("a (int)"));
}

TEST(FileDataBlockViewTest, ExpandedShowsColumnsPreviewAndWhatIsMissing)
{
    DataBlock data;
    data.id = QStringLiteral("sales");
    data.source = QStringLiteral("upload");
    // The file claims 9000 rows and the dataset holds 3, so the dataset is only a preview. The
    // note must speak of the 3 and explain that code sees the rest.
    data.file = DataBlock::DataFile{QStringLiteral("sales.csv"), 2048, {QStringLiteral("n")}, {QStringLiteral("int")}, 9000, true, true};
    data.dataset = datasetOf(3);

    BlockContent content(blockOf(data), std::nullopt);
    content.show();
    auto* view = qobject_cast<FileDataBlockView*>(content.view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->header()->toolTip(), QStringLiteral("upload"));
    EXPECT_EQ(labelText(*view, "fileDataBlockTitle"), QStringLiteral("Data · #sales"));
    view->header()->click();
    EXPECT_EQ(view->columnList()->text(), QStringLiteral("n (int)"));
    ASSERT_NE(view->table(), nullptr);
    EXPECT_EQ(view->table()->rows().size(), 3u);
    // The note uses the file's name for the preview, but the block's id for the SQL table and the
    // DataFrame.
    EXPECT_EQ(view->note()->text(), QStringLiteral("The first 3 rows of sales.csv. Code reads every row: SQL over sales, "
                                                   "or the sales DataFrame in Python."));

    // A preview without rows removes the table and the note, while the columns are known from the
    // file and stay listed.
    data.dataset = datasetOf(0);
    FileDataBlockView empty(data.id, *data.file, data.dataset, std::nullopt);
    EXPECT_NE(empty.columnList(), nullptr);
    EXPECT_EQ(empty.table(), nullptr);
    EXPECT_EQ(empty.note(), nullptr);
    EXPECT_EQ(empty.header()->toolTip(), QStringLiteral("sales.csv")) << "without a source the file names itself";

    // When the file is not available its columns are withheld as well, and the note is the only
    // part left.
    data.file->available = false;
    FileDataBlockView missing(data.id, *data.file, data.dataset, std::nullopt);
    EXPECT_EQ(missing.columnList(), nullptr);
    EXPECT_EQ(missing.table(), nullptr);
    EXPECT_EQ(missing.note()->text(), QStringLiteral("The attached file has not synced to this computer yet."));
}

TEST(BlockContentTest, FormulasOutputsAndProse)
{
    // The formula comes from the block's kind and not from its source, which is "src" here.
    BlockContent math(blockOf(DocumentBlock::Math{QStringLiteral("x^2")}), std::nullopt);
    auto* formula = qobject_cast<LabelledSource*>(math.view());
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->label()->text(), QStringLiteral("math"));
    EXPECT_EQ(formula->text()->text(), QStringLiteral("x^2"));

    // Printed output may contain markup, so it must be shown as plain text; otherwise 42 would
    // turn bold and its tags would vanish.
    BlockContent output(blockOf(DocumentBlock::Output{QStringLiteral("<b>42</b>")}), std::nullopt);
    auto* printed = qobject_cast<LabelledSource*>(output.view());
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->label()->text(), QStringLiteral("output"));
    EXPECT_EQ(printed->text()->textFormat(), Qt::PlainText);

    // Prose carries no text in its kind, so the block's source is what gets rendered.
    BlockContent prose(blockOf(DocumentBlock::Prose{}, QStringLiteral("# Title")), std::nullopt);
    auto* text = qobject_cast<MarkdownText*>(prose.view());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->inputs(), (MarkdownText::Inputs{QStringLiteral("# Title"), true, 6, std::nullopt, true}));
}

TEST(BlockContentTest, ACodeCellShowsAsTheNotebooksCellView)
{
    CodeCellBlock cell;
    cell.cellId = QStringLiteral("c1");
    cell.language = QStringLiteral("python");
    cell.body = QStringLiteral("print(1)");
    // No actions are given, which is what places the cell outside a notebook.
    BlockContent content(blockOf(cell), std::nullopt);
    auto* view = dynamic_cast<CodeCellView*>(content.view());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->cell().cellId, QStringLiteral("c1"));
    EXPECT_EQ(view->runButton(), nullptr) << "outside a notebook nothing runs";
}

TEST(BlockContentTest, ChartPresentationFollowsTheChartsState)
{
    const ChartRender render = drawnRender();
    // The charts carry competing states to fix the order of precedence: a drawing wins over an
    // error, an error over a reference issue, and an issue over a chart that could be translated.
    ChartBlock rendered = chartOf();
    rendered.render = render;
    rendered.renderError = QStringLiteral("stale");
    ChartBlock failing = chartOf();
    failing.renderError = QStringLiteral("Python stopped.");
    failing.issue = ChartReferenceIssue{QStringLiteral("gone"), std::nullopt};
    ChartBlock issue = chartOf();
    issue.issue = ChartReferenceIssue{QStringLiteral("The data cell has not run."), std::nullopt};
    // Valid JSON with no chart in it: the translation fails and the view for an unavailable chart
    // appears, though no render error is set.
    ChartBlock untranslated = chartOf("{}");
    ChartBlock badged = chartOf();
    badged.badge = QStringLiteral("stale");

    const auto is = [](auto* expected) { return expected != nullptr; };
    for (const auto& [chart, name] : std::vector<std::pair<ChartBlock, const char*>>{
             {rendered, "rendered"}, {failing, "unavailable"}, {issue, "issue"}, {untranslated, "untranslated"},
             {chartOf(), "translated"}, {badged, "badged"}}) {
        SCOPED_TRACE(name);
        BlockContent content(blockOf(chart), std::nullopt);
        QWidget* view = content.view();
        const std::string kind = name;
        // The chart view may be the content's view itself or sit inside a wrapper. A search for
        // children does not look at the widget it starts from, so both are tried.
        EXPECT_EQ(is(view->findChild<RenderedChartView*>()) || is(qobject_cast<RenderedChartView*>(view)), kind == "rendered");
        EXPECT_EQ(is(dynamic_cast<ChartUnavailableView*>(view)), kind == "unavailable" || kind == "untranslated");
        EXPECT_EQ(is(dynamic_cast<ChartReferenceIssueView*>(view)), kind == "issue");
        EXPECT_EQ(is(qobject_cast<ScientificChartView*>(view)) || is(view->findChild<ScientificChartView*>()),
                  kind == "translated" || kind == "badged");
        // The badge must appear for the badged chart and for none of the others, while the chart
        // below it is drawn as usual.
        EXPECT_EQ(is(view->findChild<QLabel*>(QStringLiteral("validityBadge"))), kind == "badged");
    }

    BlockContent content(blockOf(untranslated), std::nullopt);
    // Reading the error out of the model throws if the chart was translated after all. The view
    // has to show this very message.
    const QString reason = std::get<ChartTranslationError>(untranslated.model).message;
    EXPECT_EQ(content.view()->findChild<QLabel*>(QStringLiteral("chartUnavailableReason"))->text(), reason);
}

TEST(BlockContentTest, ANotebookChartWithoutADrawingAsksForOneOncePerAppearance)
{
    // This one error is special: it marks a chart that the app leaves to Python, so it leads to a
    // request for a drawing. A different error, as in the next chart, does not.
    ChartBlock drawnByPython = chartOf();
    drawnByPython.cellId = QStringLiteral("c1");
    drawnByPython.renderError = ChartBlock::drawnByPythonError();
    ChartBlock otherError = drawnByPython;
    otherError.renderError = QStringLiteral("Python stopped.");
    ChartBlock translated = chartOf();
    translated.cellId = QStringLiteral("c2");
    ChartBlock noCell = chartOf();
    ChartBlock withIssue = translated;
    withIssue.issue = ChartReferenceIssue{QStringLiteral("gone"), std::nullopt};

    // A request needs a cell, actions to send it through, no reference issue and no other error.
    // Where one is made it is for a width of 720.
    const struct {
        const char* name;
        ChartBlock chart;
        bool withActions;
        std::vector<std::pair<QString, int>> asks;
    } cases[] = {
        {"drawn by Python", drawnByPython, true, {{"c1", 720}}},
        {"another error", otherError, true, {}},
        {"translated", translated, true, {{"c2", 720}}},
        {"no cell", noCell, true, {}},
        {"an issue", withIssue, true, {}},
        {"outside a notebook", translated, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RerenderLog log;
        std::optional<NotebookActions> actions;
        if (c.withActions)
            actions = log.actions();
        BlockContent content(blockOf(c.chart), actions);
        // Building the content must not ask, so a block that is never shown costs no drawing.
        EXPECT_TRUE(log.asks.empty()) << "nothing is asked before it appears";
        content.show();
        QApplication::processEvents();
        // The same chart is handed over again while visible. The request was already made for this
        // appearance, so the log must not grow.
        content.setBlock(blockOf(c.chart));
        QApplication::processEvents();
        EXPECT_EQ(log.asks, c.asks) << "a new state of the same chart asks nothing more";
    }

    RerenderLog log;
    BlockContent content(blockOf(translated), log.actions());
    content.show();
    // Hidden and shown again before events are processed, and still both appearances count.
    content.hide();
    content.show();
    QApplication::processEvents();
    EXPECT_EQ(log.asks.size(), 2u) << "appearing again asks again";
}

TEST(BlockContentTest, ARenderedChartRedrawsThroughTheNotebookOnlyWithACell)
{
    const ChartRender render = drawnRender();
    ChartBlock chart = chartOf();
    chart.render = render;
    chart.renderNote = QStringLiteral("Drawn before the last edit");

    RerenderLog log;
    chart.cellId = QStringLiteral("c9");
    BlockContent inNotebook(blockOf(chart), log.actions());
    // Looks first inside the view and then at the view itself, as a drawing with a note may be
    // wrapped together with it.
    auto* drawing = inNotebook.view()->findChild<RenderedChartView*>();
    if (!drawing)
        drawing = qobject_cast<RenderedChartView*>(inNotebook.view());
    ASSERT_NE(drawing, nullptr);
    EXPECT_TRUE(drawing->hasNote());
    // With no delay before the request, passing through the event loop is enough and the test
    // waits on no clock.
    drawing->setRerenderDelay(std::chrono::milliseconds(0));
    inNotebook.resize(900, 400);
    inNotebook.show();
    // The drawing was made 300 wide, so showing it at 800 calls for a new one.
    drawing->setDrawnWidth(800);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_FALSE(log.asks.empty()) << "the wider drawing asks the notebook for a new one";
    // Only the last request is compared, so earlier ones at another width would do no harm.
    EXPECT_EQ(log.asks.back().first, QStringLiteral("c9"));
    // The expected width comes from the view's own rule, so the test does not repeat how 800 is
    // turned into a target.
    EXPECT_EQ(log.asks.back().second, RenderedChartView::rerenderTarget(800));
}

} // namespace
} // namespace keldra
