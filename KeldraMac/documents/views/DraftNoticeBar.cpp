#include "documents/views/DraftNoticeBar.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

// Lays the item into the row with its own baseline, `ascent` below its top, on the text's first
// baseline, `textAscent` below the row's top.
void addOnBaseline(QHBoxLayout& row, QWidget* item, int ascent, int textAscent)
{
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, std::max(0, textAscent - ascent), 0, 0);
    column->setSpacing(0);
    column->addWidget(item);
    column->addStretch(1);
    row.addLayout(column);
}

} // namespace

DraftNoticeBar::DraftNoticeBar(const QString& symbol, const QString& text, bool warns, std::vector<Button> buttons,
                               QWidget* parent)
    : QWidget(parent), text_(text), warns_(warns)
{
    setObjectName(warns ? QStringLiteral("draft-outdated-banner") : QStringLiteral("draft-archived-notice"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 20, 8);
    row->setSpacing(8);
    // A long notice wraps; the symbol and the buttons stay on its first baseline.
    const PaletteWidgets::Role tint = warns ? Palette::orange : Palette::mutedInk;
    QLabel* label = PaletteWidgets::text(QStringLiteral("draft-notice-text"), Fonts::system(13), Palette::ink, this);
    label->setText(text);
    label->setWordWrap(true);
    const int textAscent = QFontMetrics(label->font()).ascent();
    // A symbol stands as a glyph of its size does: centred on the height of its capitals.
    QLabel* icon = PaletteWidgets::symbol(symbol, 12, tint, this);
    icon->setObjectName(QStringLiteral("draft-notice-symbol"));
    addOnBaseline(*row, icon, icon->height() / 2 + qRound(QFontMetricsF(Fonts::system(12)).capHeight() / 2),
                  textAscent);
    row->addWidget(label, 1, Qt::AlignTop);
    for (auto& [title, action] : buttons) {
        auto* button = new QPushButton(QString(title).replace(u'&', QStringLiteral("&&")), this);
        button->setObjectName(QStringLiteral("draft-notice-") + title.toLower().replace(u' ', u'-'));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(Fonts::system(12, QFont::DemiBold));
        const auto paint = [button] {
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0 2px; }")
                                      .arg(Palette::accent().name()));
        };
        paint();
        connect(&Appearance::shared(), &Appearance::changed, button, paint);
        connect(button, &QPushButton::clicked, this, action);
        // The title is drawn centred in the button's height.
        const QFontMetrics metrics(button->font());
        addOnBaseline(*row, button, (button->sizeHint().height() - metrics.height()) / 2 + metrics.ascent(), textAscent);
    }
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void DraftNoticeBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = warns_ ? Palette::orange() : Palette::faintInk();
    fill.setAlphaF(0.08);
    painter.fillRect(rect(), fill);
}

} // namespace keldra
