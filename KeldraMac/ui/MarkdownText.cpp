#include "ui/MarkdownText.h"

#include "ui/Appearance.h"
#include "ui/ExternalLinks.h"
#include "ui/MarkdownDocumentBuilder.h"
#include "ui/Palette.h"

#include <QTextDocument>

#include <cmath>

namespace keldra {

MarkdownText::MarkdownText(Inputs inputs, QWidget* parent)
    : QTextBrowser(parent)
    , inputs_(std::move(inputs))
{
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { ExternalLinks::open(url); });
    connect(&Appearance::shared(), &Appearance::changed, this, &MarkdownText::rebuild);
    rebuild();
}

MarkdownStyle MarkdownText::style(const Inputs& inputs)
{
    MarkdownStyle style = MarkdownStyle::standard();
    if (inputs.useSerif) {
        style.fonts = CharterFontGroup{}.fonts();
        if (inputs.documentHeadings) {
            style.foregrounds = VantleHeadingStyleGroup{Palette::shared()[Palette::Entry::headingInk]}.foregrounds();
            style.quoteStyle = MarkdownQuoteStyle::gitHub;
        }
    }
    style.tableStyle = MarkdownTableStyle::gitHub;
    style.lineSpacing = inputs.lineSpacing;
    MarkdownComponentSpacingModifier{inputs.componentSpacing}.apply(style);
    return style;
}

void MarkdownText::rebuild()
{
    const MarkdownStyle style = MarkdownText::style(inputs_);
    const bool dark = Appearance::shared().isDark();
    // The editor hands its own font to the document: keep them the same.
    setFont(style.font(MarkdownRole::body));
    QPalette colors = palette();
    colors.setColor(QPalette::Text, style.textColor.resolve(dark));
    setPalette(colors);
    MarkdownDocumentBuilder(style, dark).build(inputs_.content, *document());
    updateGeometry();
}

int MarkdownText::heightForWidth(int width) const
{
    QTextDocument* text = document();
    const qreal previous = text->textWidth();
    text->setTextWidth(width);
    const int height = int(std::ceil(text->size().height()));
    text->setTextWidth(previous);
    return height;
}

QSize MarkdownText::sizeHint() const
{
    const int width = int(std::ceil(document()->idealWidth()));
    return {width, heightForWidth(width)};
}

QSize MarkdownText::minimumSizeHint() const
{
    return {0, 0};
}

void MarkdownText::resizeEvent(QResizeEvent* event)
{
    QTextBrowser::resizeEvent(event);
    updateGeometry();
}

} // namespace keldra
