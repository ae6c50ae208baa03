/*
 * Lists headings as a column of flat, custom-painted buttons inside a vertical scroll area. The
 * constructor builds the whole list once from the entries it is given, so a changed outline needs
 * a new widget. Each button takes its indent and colour from the static functions at the end, and
 * a click passes a copy of its entry to the callback.
 */
#include "notebooks/views/NotebookOutline.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

// One heading: its title on one line, cut at the tail, indented by its level. The title is kept out
// of the button's text, where an "&" in it would make a keyboard shortcut.
class OutlineEntryButton final : public QAbstractButton {
public:
    OutlineEntryButton(const OutlineEntry& entry, QWidget* parent) : QAbstractButton(parent), entry_(entry)
    {
        setObjectName(QStringLiteral("outlineEntry"));
        // The button has no text of its own, so assistive tools get the title from here.
        setAccessibleName(entry.title);
        setFont(Fonts::system(12, entry.level == 1 ? QFont::DemiBold : QFont::Normal));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Colours are looked up while painting, so a repaint is enough to follow a change of
        // appearance.
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

    QSize sizeHint() const override
    {
        // Asks for the full, uncut title: at level 3, a title 100 pixels wide gives 24 + 100 =
        // 124. The height is one line plus 4.
        return {NotebookOutline::indent(entry_.level) + fontMetrics().horizontalAdvance(entry_.title),
                fontMetrics().height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(NotebookOutline::titleColour(entry_.level));
        // The indent comes off the left edge only, and the title is cut to the width that remains,
        // so deeper headings lose their tails sooner.
        const QRect area = rect().adjusted(NotebookOutline::indent(entry_.level), 0, 0, 0);
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(entry_.title, Qt::ElideRight, area.width()));
    }

private:
    OutlineEntry entry_;
};

QLabel* outlineHeading(QWidget* parent)
{
    QFont font = Fonts::system(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    QLabel* heading = PaletteWidgets::text(QStringLiteral("outlineHeading"), font, Palette::tertiaryLabel, parent);
    heading->setText(QStringLiteral("OUTLINE"));
    heading->setContentsMargins(0, 0, 0, 4);
    return heading;
}

} // namespace

NotebookOutline::NotebookOutline(std::vector<OutlineEntry> entries, std::function<void(const OutlineEntry&)> onChoose,
                                 QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("notebookOutline"));
    // The column follows the viewport's width. With the horizontal bar off as well, long titles
    // are cut short rather than scrolled sideways.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(2);
    layout->addWidget(outlineHeading(column));
    if (entries.empty()) {
        QLabel* none = PaletteWidgets::text(QStringLiteral("noHeadings"), Fonts::system(12), Palette::tertiaryLabel, column);
        none->setText(QStringLiteral("No headings yet"));
        layout->addWidget(none);
    }
    for (const OutlineEntry& entry : entries) {
        auto* button = new OutlineEntryButton(entry, column);
        // The callback and entry are captured by value, because the entries vector is gone once
        // the constructor returns. An empty callback makes clicks do nothing.
        connect(button, &QAbstractButton::clicked, this, [onChoose, entry] {
            if (onChoose)
                onChoose(entry);
        });
        layout->addWidget(button);
    }
    // Takes up the spare height, keeping the rows together at the top.
    layout->addStretch(1);
    setWidget(column);
}

int NotebookOutline::indent(int level)
{
    // Level 1 gives 0, level 2 gives 12 and level 3 gives 24. A level of 0 or less is held at 0
    // instead of giving a negative indent.
    return std::max(0, level - 1) * 12;
}

QColor NotebookOutline::titleColour(int level)
{
    return level <= 2 ? Palette::label() : Palette::secondaryLabel();
}

} // namespace keldra
