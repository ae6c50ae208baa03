/*
 * Builds the widgets of the formatted body. formatted() turns the highlights into marks for each
 * block, then walks rows() and gathers neighbouring text blocks into one text view, breaking the
 * run at each region header, rule or picture. Clicks go back into the view's own methods: links to
 * openLink, pictures to tapPicture, headers to toggleRegion and the switch to setShowsOriginal.
 * The last two render again, so these widgets are replaced rather than updated. document_ must be
 * set before formatted() is called; render checks that.
 */
#include "email/views/EmailBodyView.h"

#include "email/EmailBodyDocument.h"
#include "email/views/EmailPictureView.h"
#include "email/views/EmailTextView.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

const char* kindName(EmailRegion::Kind kind)
{
    switch (kind) {
    case EmailRegion::Kind::footer:
        return "Footer";
    case EmailRegion::Kind::signature:
        return "Signature";
    case EmailRegion::Kind::history:
        // History leaves the switch for the shared return, which also serves a value outside the
        // enum.
        break;
    }
    return "Earlier messages";
}

QString colourName(const QColor& colour)
{
    // HexArgb keeps the alpha channel, which the default name() leaves out.
    return colour.name(QColor::HexArgb);
}

bool isTextBlock(const EmailBlock& block)
{
    // Whatever is neither a picture nor a rule counts as text and joins a text view.
    return block.kind.kase != EmailBlock::Kind::Case::picture && block.kind.kase != EmailBlock::Kind::Case::rule;
}

// Each highlight's display ranges, by block.
EmailBodyDocument::Marks markedRanges(const EmailDocument& document, const std::vector<EmailHighlight>& highlights)
{
    EmailBodyDocument::Marks marks;
    for (const EmailHighlight& highlight : highlights) {
        if (highlight.start >= highlight.end)
            continue;
        // A highlight that crosses several blocks yields a range for each of them, and a block
        // touched by several highlights collects all their ranges.
        for (const auto& shown : document.displayRanges({qsizetype(highlight.start), qsizetype(highlight.end)}))
            marks[shown.block].push_back(shown.range);
    }
    return marks;
}

} // namespace

QWidget* EmailBodyView::formatted()
{
    const EmailDocument& document = *document_;
    const EmailBodyDocument::Marks marks = markedRanges(document, highlights_);
    auto* column = new QWidget;
    auto* rowsLayout = new QVBoxLayout(column);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);

    std::vector<EmailBodyDocument::Row> segment;
    const auto flush = [&] {
        // Nothing gathered means no view, so two headers in a row don't leave an empty one between
        // them.
        if (segment.empty())
            return;
        auto* text = new EmailTextView(column);
        const std::vector<qsizetype> ids = EmailBodyDocument::build(*text->document(), document, segment, compact_, marks);
        // The gap above the run is added to the layout, outside the text view. The row numbered 0
        // opens the body and gets none.
        if (const EmailBodyDocument::Row& opening = segment.front(); opening.number != 0)
            rowsLayout->addSpacing(int(EmailBodyDocument::topPadding(document.blocks[std::size_t(opening.block)], compact_)));
        text->onAnchor = [this](const QString& anchor) { openLink(anchor); };
        // ids is indexed by the text document's block number and gives the email block's id. It is
        // captured by value because the menu is asked for long after this method has returned. A
        // position outside the text gives block number -1, and so no menu.
        text->onMenu = [this, text, ids](int position, QWidget* parent) -> QMenu* {
            const int number = text->document()->findBlock(position).blockNumber();
            return number >= 0 && number < int(ids.size()) ? contextMenu(ids[std::size_t(number)], parent) : nullptr;
        };
        rowsLayout->addWidget(text);
        segment.clear();
    };

    int number = 0;
    for (const Row& row : rows()) {
        // Counts every row, headers included, so 0 means the top of the body. For rows b0, r0, b3
        // the second text run starts at number 2 and gets its gap.
        const int at = number++;
        if (row.kind == Row::Kind::region) {
            // Text gathered so far must be placed before the header, or the rows would come out of
            // order.
            flush();
            auto* holder = new QWidget(column);
            auto* line = new QHBoxLayout(holder);
            line->setContentsMargins(0, at == 0 ? 0 : 8, 0, 0);
            line->addWidget(regionHeader(document.regions[std::size_t(row.index)], row.collapsed));
            line->addStretch();
            rowsLayout->addWidget(holder);
            continue;
        }
        const EmailBlock& block = document.blocks[std::size_t(row.index)];
        if (isTextBlock(block)) {
            segment.push_back({block.id, at});
            continue;
        }
        flush();
        const int top = at == 0 ? 0 : int(EmailBodyDocument::topPadding(block, compact_));
        auto* holder = new QWidget(column);
        auto* line = new QHBoxLayout(holder);
        if (block.kind.kase == EmailBlock::Kind::Case::rule) {
            // Each quote level indents the rule by 10 pixels. At depth 2 with a top gap of 6, the
            // margins are 20 on the left, 10 above and 4 below.
            line->setContentsMargins(block.quoteDepth * 10, top + 4, 0, 4);
            auto* rule = new QFrame(holder);
            rule->setFrameShape(QFrame::HLine);
            rule->setStyleSheet(QStringLiteral("color: %1;").arg(colourName(Palette::separator())));
            line->addWidget(rule);
        } else {
            line->setContentsMargins(int(EmailBodyDocument::cappedIndent(block, compact_)), top, 0, 0);
            // Copied so that the click handler doesn't depend on a document that may be replaced.
            // A block of the picture case must carry a picture, as it is read without a check.
            const EmailPicture picture = *block.kind.picture;
            auto* view = new EmailPictureView(picture, [this, picture] { tapPicture(picture); }, holder);
            line->addWidget(view, 1, EmailBodyDocument::alignment(block.alignment));
        }
        rowsLayout->addWidget(holder);
    }
    // Places the text after the last header, rule or picture; without it an email that ends in
    // text would lose its end.
    flush();

    auto* centred = new QWidget;
    auto* across = new QHBoxLayout(centred);
    across->setContentsMargins(0, 0, 0, 0);
    across->addStretch(0);
    // A width that is not a positive, finite number means no limit.
    if (document.maxWidth && std::isfinite(*document.maxWidth) && *document.maxWidth > 0)
        column->setMaximumWidth(int(std::min(*document.maxWidth, 100000.0)));
    // The stretches on both sides keep the column centred when its maximum width is less than the
    // space available.
    across->addWidget(column, 1);
    across->addStretch(0);
    return centred;
}

QWidget* EmailBodyView::regionHeader(const EmailRegion& region, bool collapsed)
{
    const QString kind = QString::fromLatin1(kindName(region.kind));
    // A folded signature of 1 line reads "Signature · 1 line", one of 3 lines "Signature · 3
    // lines", and an open one "Hide signature".
    const QString label = collapsed ? kind + QStringLiteral(" \u00B7 %1 line%2").arg(region.lines).arg(region.lines == 1 ? "" : "s")
                                    : QStringLiteral("Hide ") + kind.toLower();
    auto* button = new QPushButton(label);
    button->setObjectName(QStringLiteral("emailRegionHeader"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Symbols::icon(collapsed ? QStringLiteral("ellipsis") : QStringLiteral("chevron.up"), 12, Palette::accent()));
    button->setFont(Fonts::system(compact_ ? 11 : 12, QFont::DemiBold));
    // A capsule: the corners take half the height of the padded title or symbol.
    const int height = std::max(button->fontMetrics().height(), 12) + 2 * 6;
    // With a font height of 15, the height is 15 + 12 = 27 and the radius 13, by integer division.
    // The 6 in the sum above must match the vertical padding in this style.
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: %3px;"
                                         " padding: 6px 10px; }")
                              .arg(colourName(Palette::accent()), colourName(Palette::mutedSurface()))
                              .arg(height / 2));
    button->setAccessibleName(collapsed ? region.hiddenSummary() : kind + QStringLiteral(", shown"));
    button->setAccessibleDescription(collapsed ? QStringLiteral("Shows them here.") : QStringLiteral("Hides them."));
    // The handler keeps the id, not the region, which belongs to a document that a new source
    // replaces.
    const qsizetype id = region.id;
    connect(button, &QPushButton::clicked, this, [this, id] { toggleRegion(id); });
    return button;
}

QWidget* EmailBodyView::layoutToggle()
{
    const bool formattedShown = !showsOriginal_;
    // The title names the look a click leads to, not the one on screen. The click renders again,
    // which makes a new button with the other title.
    auto* button = new QPushButton(formattedShown ? QStringLiteral("Show original") : QStringLiteral("Show formatted"));
    button->setObjectName(QStringLiteral("emailLayoutToggle"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Fonts::system(11));
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; text-align: left; }")
                              .arg(colourName(Palette::faintInk())));
    button->setAccessibleDescription(formattedShown ? QStringLiteral("Shows the text exactly as it was received.")
                                                    : QStringLiteral("Lays the email out as paragraphs."));
    connect(button, &QPushButton::clicked, this, [this] { setShowsOriginal(!showsOriginal_); });
    return button;
}

} // namespace keldra
