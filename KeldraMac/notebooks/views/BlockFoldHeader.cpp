/*
 * Lays out a chevron, a symbol and added labels inside one button, and drives a separate holder
 * that reveals the content. A click goes through setExpanded, which updates the chevron, the fade,
 * the holder, assistive tools and listeners in that order. Labels are inserted ahead of a trailing
 * stretch until a truncated label replaces it, and each one also extends the accessible name.
 */
#include "notebooks/views/BlockFoldHeader.h"

#include "ui/Appearance.h"
#include "ui/ButtonAccessible.h"
#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/RevealClip.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

namespace {

constexpr int foldChevronSize = 10;

} // namespace

// The holder is created under the header's parent, not the header, so it is a sibling that the
// owner has to place in its own layout.
BlockFoldHeader::BlockFoldHeader(const QString& symbol, int symbolSize, QWidget* content, QWidget* parent)
    : QAbstractButton(parent), content_(content), holder_(new RevealClip(content, parent))
{
    // The static initialiser runs the description once per process, when the first header is made.
    [[maybe_unused]] static const bool described = (ButtonAccessible::describe(staticMetaObject), true);
    setObjectName(QStringLiteral("blockFoldHeader"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(6);
    chevron_ = new QLabel(this);
    chevron_->setFixedSize(foldChevronSize, foldChevronSize);
    // Without this the label would receive the mouse events meant for the button; the icon and the
    // added labels are treated the same way.
    chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
    paintChevron();
    connect(&Appearance::shared(), &Appearance::changed, this, &BlockFoldHeader::paintChevron);
    row_->addWidget(chevron_, 0, Qt::AlignVCenter);
    QLabel* icon = PaletteWidgets::symbol(symbol, symbolSize, Palette::secondaryLabel, this);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row_->addWidget(icon, 0, Qt::AlignVCenter);
    row_->addStretch(1);
    holder_->setOpen(false);
    connect(this, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
}

void BlockFoldHeader::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    paintChevron();
    // Unfolding is always timed, since the closed holder may not be visible yet. Folding a holder
    // that is not visible takes 0 ms.
    const int milliseconds = holder_->isVisible() || expanded_ ? motion::quick : 0;
    // From rest the content starts fully transparent. When a fold is reversed midway this is
    // skipped, so the opacity continues from where it is instead of jumping to 0.
    if (expanded_ && !holder_->isMoving())
        fade::to(content_, 0, 0);
    fade::to(content_, expanded_ ? 1 : 0, milliseconds);
    holder_->setOpen(expanded_, milliseconds, Easing::easeInOut());
    // These flags say which states changed, not their new values, so both are set in either
    // direction. expanded_ is already updated when the event goes out.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    emit expandedChanged(expanded_);
}

void BlockFoldHeader::paintChevron()
{
    const QString name = expanded_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    // Colour and pixel density are baked into the pixmap, which is why a change of appearance has
    // to paint it again.
    chevron_->setPixmap(Symbols::pixmap(name, foldChevronSize, Palette::secondaryLabel(), devicePixelRatioF()));
}

// A new header's row holds chevron, symbol and stretch, so the first label goes in at index 3 - 1
// = 2 and the stretch moves to 3.
QLabel* BlockFoldHeader::addLabel(const QString& objectName, const QString& text, const QFont& font,
                                  PaletteWidgets::Role colour)
{
    QLabel* label = PaletteWidgets::text(objectName, font, colour, this);
    label->setText(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameAfter(text);
    // Before the trailing stretch, unless a truncated label took the room.
    row_->insertWidget(stretched_ ? row_->count() : row_->count() - 1, label);
    return label;
}

QLabel* BlockFoldHeader::addTruncatedLabel(const QString& objectName, const QString& text, const QFont& font,
                                           PaletteWidgets::Role colour)
{
    auto* label = new LineLimitedLabel(1, this);
    label->setObjectName(objectName);
    label->setFont(font);
    PaletteWidgets::followTextColour(*label, colour);
    label->setFullText(text);
    nameAfter(text);
    // The header's own tooltip speaks for the whole row.
    label->setToolTip(QString());
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The last item is still the stretch here, as addLabel inserts before it. takeAt gives up
    // ownership, hence the delete; a second truncated label must not remove anything.
    if (!stretched_) {
        delete row_->takeAt(row_->count() - 1);
        stretched_ = true;
    }
    row_->addWidget(label, 1);
    return label;
}

void BlockFoldHeader::nameAfter(const QString& text)
{
    // Compared before shownText_ grows: the labels name the header only while its name is still
    // the text they gave it. "python" then "12 lines" gives "python 12 lines", but a name set by
    // the block stays.
    const bool ownName = accessibleName() != shownText_;
    shownText_ += (shownText_.isEmpty() ? QString() : QStringLiteral(" ")) + text;
    if (!ownName)
        setAccessibleName(shownText_);
}

void BlockFoldHeader::paintEvent(QPaintEvent*)
{
    // The labels draw the header; the button itself has no face.
}

} // namespace keldra
