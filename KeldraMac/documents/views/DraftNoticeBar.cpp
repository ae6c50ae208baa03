#include "documents/views/DraftNoticeBar.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace keldra {

DraftNoticeBar::DraftNoticeBar(const QString& symbol, const QString& text, bool warns, std::vector<Button> buttons,
                               QWidget* parent)
    : QWidget(parent), text_(text), warns_(warns)
{
    setObjectName(QStringLiteral("draft-notice-bar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 8, 24, 8);
    row->setSpacing(8);
    const PaletteWidgets::Role tint = warns ? Palette::accent : Palette::secondaryText;
    row->addWidget(PaletteWidgets::symbol(symbol, 13, tint, this));
    QLabel* label = PaletteWidgets::text(QStringLiteral("draft-notice-text"), Fonts::system(13), Palette::primaryText, this);
    label->setText(text);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    for (auto& [title, action] : buttons) {
        auto* button = new QPushButton(QString(title).replace(u'&', QStringLiteral("&&")), this);
        button->setObjectName(QStringLiteral("draft-notice-") + title.toLower().replace(u' ', u'-'));
        connect(button, &QPushButton::clicked, this, action);
        row->addWidget(button);
    }
}

void DraftNoticeBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = warns_ ? Palette::accent() : Palette::mutedSurface();
    if (warns_)
        fill.setAlphaF(0.12);
    painter.fillRect(rect(), fill);
    painter.fillRect(QRect(0, height() - 1, width(), 1), Palette::border());
}

} // namespace keldra
