// One output of a code cell drawn by its kind, with the preview note under a cut-short output.

#include "notebooks/views/NotebookOutputView.h"

#include "charts/views/RenderedChartView.h"
#include "charts/views/ScientificChartView.h"
#include "notebooks/views/ChartUnavailableView.h"
#include "notebooks/views/DataTable.h"
#include "notebooks/views/ErrorOutputView.h"
#include "notebooks/views/MarkdownOutputText.h"
#include "notebooks/views/MonospacedText.h"
#include "notebooks/views/OutputImageView.h"
#include "support/Screenshot.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Kind = NotebookOutputItem::Kind;
using Json = nlohmann::ordered_json;

// The id is fixed at 1, since each view here draws a single output and no check depends on the id.
NotebookOutputItem outputOf(Kind kind, bool truncated = false)
{
    return NotebookOutputItem{1, std::move(kind), truncated};
}

// Goes through the real bundle parsing, so a test using it covers both the choice of kind and the
// choice of view.
NotebookOutputItem bundleOutput(const char* bundle)
{
    return outputOf(Kind::fromBundle(Json::parse(bundle)));
}

QByteArray encoded(QImage image, const char* format)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore holds the encoded image once save
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// One solid colour without transparency, so a drawn pixel can be told from the white canvas. JPEG
// may shift the colour slightly, and the JPEG case checks only sizes and the name.
QByteArray imageBytes(int width, int height, QColor colour, const char* format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image, format);
}

// The image view drawn on white at its natural size.
QImage drawn(OutputImageView& view)
{
    // At its natural size the image is not scaled, so canvas coordinates match those inside the
    // picture.
    view.resize(view.naturalSize());
    QImage canvas(view.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    // Without the window background flag, places where the view draws nothing stay white, and the
    // pixel checks rely on that.
    view.render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    return canvas;
}

class NotebookOutputViewTest : public ::testing::Test {
protected:
    // Captions such as "5,000 rows shown" depend on the default locale. That is shared by the
    // whole process, so TearDown puts the system one back for later tests.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(NotebookOutputViewTest, StreamsAndTextShowWholeInTheirBoxes)
{
    // The first line is far wider than a view, and the second holds markup and an entity that must
    // show as typed.
    const QString longText = QString(3000, u'x') + QStringLiteral("\nend <b>&amp;</b>");
    // Only the exact name "stderr" gets the error box; "Stderr" with a capital is drawn as
    // ordinary text.
    const struct {
        Kind kind;
        const char* box;
    } cases[] = {
        {Kind{Kind::Stream{QStringLiteral("stderr"), longText}}, "stderrOutput"},
        {Kind{Kind::Stream{QStringLiteral("Stderr"), longText}}, "textOutput"},
        {Kind{Kind::Stream{QStringLiteral("stdout"), longText}}, "textOutput"},
        {Kind{Kind::Text{longText}}, "textOutput"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        NotebookOutputView view(outputOf(c.kind));
        EXPECT_EQ(view.content()->objectName(), QString::fromLatin1(c.box));
        auto* text = view.findChild<MonospacedText*>(QStringLiteral("outputText"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->toPlainText(), longText);
        EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        // A line longer than the width breaks inside its word rather than running out of view.
        EXPECT_GT(text->heightForWidth(300), 20 * text->fontMetrics().height());
        // None of these outputs is truncated, so the note must not exist at all.
        EXPECT_EQ(view.previewNote(), nullptr);
    }
}

TEST_F(NotebookOutputViewTest, TablesShowTheirFirstRowsAndCountThemAll)
{
    // With 5000 rows the table holds only the first 200 while the caption counts them all. One row
    // takes the singular, and zero takes the plural.
    for (const auto& [rows, shown, caption] : {std::tuple{1, 1, "1 row shown"}, std::tuple{0, 0, "0 rows shown"},
                                               std::tuple{5000, 200, "5,000 rows shown"}}) {
        ScientificDataset dataset{{QStringLiteral("n")}, {}};
        for (int i = 0; i < rows; ++i) {
            DataRow row;
            row.append(QStringLiteral("n"), DataValue::number(i));
            dataset.rows.push_back(row);
        }
        NotebookOutputView view(outputOf(Kind{Kind::Table{dataset}}));
        DataTable* table = nullptr;
        // Walks all child widgets and keeps the first DataTable it meets; later ones do not
        // replace it.
        for (QWidget* child : view.findChildren<QWidget*>())
            table = table ? table : dynamic_cast<DataTable*>(child);
        ASSERT_TRUE(table);
        EXPECT_EQ(int(table->rows().size()), shown);
        EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("tableCaption"))->text(), QString::fromLatin1(caption));
    }
}

// Compares the type while the view is still alive and returns only a bool, because the content
// widget goes away with the local view.
template <class View>
bool drawsAs(const NotebookOutputItem& output)
{
    NotebookOutputView view(output);
    return dynamic_cast<View*>(view.content()) != nullptr;
}

TEST_F(NotebookOutputViewTest, EachKindGetsItsView)
{
    // A complete definition, with mark, data and encoding, is drawn as a chart.
    EXPECT_TRUE(drawsAs<ScientificChartView>(bundleOutput(R"({"application/vnd.vegalite.v5+json": {"mark": "bar",
        "data": {"values": [{"a": "x", "b": 1}]},
        "encoding": {"x": {"field": "a", "type": "nominal"}, "y": {"field": "b", "type": "quantitative"}}}})")));
    // The same kind with only a mark cannot be drawn, so the view depends on the chart's content
    // as well as its kind.
    EXPECT_TRUE(drawsAs<ChartUnavailableView>(bundleOutput(R"({"application/vnd.vegalite.v5+json": {"mark": "bar"}})")));
    EXPECT_TRUE(drawsAs<RenderedChartView>(bundleOutput(R"({"application/vnd.keldra.chart-render+json": {"width": 300,
        "height": 200, "lightSVG": "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='200'/>"}})")));
    EXPECT_TRUE(drawsAs<ErrorOutputView>(outputOf(Kind{Kind::Error{"ValueError", "bad", "line 1"}})));
    EXPECT_TRUE(drawsAs<MarkdownOutputText>(outputOf(Kind{Kind::Markdown{"# Title"}})));
    EXPECT_TRUE(drawsAs<OutputImageView>(outputOf(Kind{Kind::Image{imageBytes(20, 10, Qt::blue)}})));
}

TEST_F(NotebookOutputViewTest, MessagesForWhatCannotBeDrawn)
{
    // Several types are joined with a comma, and an output with no types has a sentence of its
    // own. The three images fail differently: bytes of no known format, a PNG signature with a
    // broken body, and an SVG cut off inside a tag. All end in the same message.
    const struct {
        Kind kind;
        const char* objectName;
        const char* text;
    } cases[] = {
        {Kind{Kind::Unsupported{{"application/x-foo", "text/html"}}}, "unsupportedOutput",
         "Output of type application/x-foo, text/html is not shown here."},
        {Kind{Kind::Unsupported{{"<b>a&b</b>"}}}, "unsupportedOutput", "Output of type <b>a&b</b> is not shown here."},
        {Kind{Kind::Unsupported{}}, "unsupportedOutput", "An empty output."},
        {Kind{Kind::Image{"not a picture"}}, "unreadableImage", "This image could not be read."},
        {Kind{Kind::Image{QByteArray("\x89PNG\r\n\x1a\n broken")}}, "unreadableImage", "This image could not be read."},
        {Kind{Kind::Image{"<svg><rect"}}, "unreadableImage", "This image could not be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        NotebookOutputView view(outputOf(c.kind));
        // What cannot be drawn is a plain label in the content's place, so the view still has
        // content to lay out.
        auto* label = qobject_cast<QLabel*>(view.content());
        ASSERT_TRUE(label);
        EXPECT_EQ(label->objectName(), QString::fromLatin1(c.objectName));
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        // text returns the same string whichever format is set, so this check is what shows that a
        // type named "<b>a&b</b>" appears literally instead of in bold.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
}

TEST_F(NotebookOutputViewTest, PreviewNoteUnderAnyKindCutShort)
{
    // Includes an output with no drawable content, since the note depends on the truncated flag
    // and not on the kind.
    for (const Kind& kind : {Kind{Kind::Text{"partial"}}, Kind{Kind::Image{imageBytes(20, 10, Qt::blue)}},
                             Kind{Kind::Error{"E", "v", ""}}, Kind{Kind::Unsupported{}}}) {
        NotebookOutputView view(outputOf(kind, true));
        ASSERT_TRUE(view.previewNote());
        EXPECT_EQ(view.previewNote()->text(), QStringLiteral("A preview: the full output was too large to sync."));
        // The content is at index 0, so index 1 puts the note directly below it.
        EXPECT_EQ(view.layout()->indexOf(view.previewNote()), 1);
    }
}

TEST_F(NotebookOutputViewTest, ImagesFitWithoutStretching)
{
    // Images shrink to fit 760 by 520 and the available width, and are not enlarged. 1200x300 is
    // limited by width: 760/1200 of 300 is 190. 300x2000 is limited by height: 520/2000 of 300 is
    // 78. With 200 available, 400x100 halves to 200x50, and no width gives an empty size.
    const struct {
        QSize natural;
        int available;
        QSize drawn;
    } cases[] = {
        {{1200, 300}, 2000, {760, 190}}, {{400, 100}, 2000, {400, 100}}, {{300, 2000}, 2000, {78, 520}},
        {{400, 100}, 200, {200, 50}},    {{400, 100}, 0, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutputImageView::fitted(c.natural, c.available), c.drawn) << c.natural.width() << "x" << c.natural.height();

    // The format name goes only to the encoder and the failure message; make has to recognise the
    // image from its bytes.
    for (const char* format : {"PNG", "JPEG"}) {
        // The view is made without a parent, so the unique_ptr owns and deletes it.
        std::unique_ptr<OutputImageView> view(OutputImageView::make(imageBytes(1200, 300, Qt::blue, format)));
        ASSERT_TRUE(view) << format;
        EXPECT_EQ(view->naturalSize(), QSize(1200, 300));
        // The offered 2000 does not stretch the image: the 760 limit applies first, which gives a
        // height of 190.
        EXPECT_EQ(view->heightForWidth(2000), 190);
        EXPECT_EQ(view->accessibleName(), QStringLiteral("Image output"));
    }
}

TEST_F(NotebookOutputViewTest, SvgImagesDrawOnlyWhatTheyCarry)
{
    QTemporaryDir folder;
    const QString onDisk = folder.filePath(QStringLiteral("red.png"));
    // The linked file exists and holds a readable red image, so an empty left half cannot be put
    // down to a missing file.
    ASSERT_TRUE(QImage::fromData(imageBytes(40, 40, Qt::red)).save(onDisk));
    const QByteArray inline64 = imageBytes(40, 40, Qt::green).toBase64();
    // The left half links to the file on disk and the right half carries its image inline, so a
    // single drawing shows both outcomes.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                           "width='80' height='40'>"
                           "<image x='0' y='0' width='40' height='40' xlink:href='" + onDisk.toUtf8() + "'/>"
                           "<image x='40' y='0' width='40' height='40' xlink:href='data:image/png;base64," + inline64 + "'/>"
                           "</svg>";
    std::unique_ptr<OutputImageView> view(OutputImageView::make(svg));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->naturalSize(), QSize(80, 40));
    const QImage image = drawn(*view);
    // Not one pixel of the left half may differ from white, as even a partial drawing would mean
    // the file had been read.
    EXPECT_EQ(test::pixelsUnlike(image, QRect(0, 0, 40, 40), Qt::white), 0) << "the file on disk was drawn";
    // The right half has 40 x 40 = 1600 pixels. More than 1000 must be coloured, which leaves room
    // for soft edges but not for a missing image.
    EXPECT_GT(test::pixelsUnlike(image, QRect(40, 0, 40, 40), Qt::white), 1000) << "the inline image was not drawn";
}

TEST_F(NotebookOutputViewTest, MarkdownLosesRawHtmlAndRemoteImages)
{
    // Inline tags go but the words between them stay, while an HTML block goes with its content.
    // Images with https or ftp addresses vanish along with their alternative text, even when that
    // text contains markup. The image carried as data keeps its text, and so does the link.
    const QString markdown = QStringLiteral("Hello <b>bold</b> & <span onclick='x'>plain</span>\n\n"
                                            "<div>a whole block</div>\n\n"
                                            "![remote picture](https://example.com/p.png) ![<i>marked</i> alt](ftp://x) "
                                            "![inline picture](data:image/png;base64,AAAA) [a link](https://example.com)");
    NotebookOutputView view(outputOf(Kind{Kind::Markdown{markdown}}));
    auto* text = dynamic_cast<MarkdownOutputText*>(view.content());
    ASSERT_TRUE(text);
    const QString shown = text->toPlainText();
    // The ampersand in the source must come through as a single plain character once the tags
    // around it are gone.
    EXPECT_TRUE(shown.contains(QStringLiteral("Hello bold & plain"))) << shown.toStdString();
    for (const char* gone : {"<b>", "<span", "a whole block", "remote picture", "onclick", "marked"})
        EXPECT_FALSE(shown.contains(QString::fromLatin1(gone))) << gone;
    EXPECT_TRUE(shown.contains(QStringLiteral("inline picture")));
    EXPECT_TRUE(shown.contains(QStringLiteral("a link")));
    // Typeface, heading style and line spacing do not show in the plain text, so they are checked
    // on the inputs given to the text view.
    EXPECT_TRUE(text->inputs().useSerif);
    EXPECT_FALSE(text->inputs().documentHeadings);
    EXPECT_EQ(text->inputs().lineSpacing, 6);
}

} // namespace
} // namespace keldra
