#include "ui/MacListNavHeader.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

MacListNavHeader::MacListNavHeader(QString title, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , title_(new QLabel(std::move(title), this))
    , trailing_(trailing)
{
    setObjectName(QStringLiteral("list-nav-header"));
    title_->setObjectName(QStringLiteral("list-nav-title"));
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Fonts::named(QStringLiteral("Charter-Bold"), 20));
    // The title keeps its whole width; the trailing controls give way first.
    title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 12);
    row->setSpacing(12);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (trailing_)
        row->addWidget(trailing_, 0, Qt::AlignVCenter);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacListNavHeader::applyColors);
    applyColors();
}

QString MacListNavHeader::title() const
{
    return title_->text();
}

void MacListNavHeader::applyColors()
{
    QPalette palette = title_->palette();
    palette.setColor(QPalette::WindowText, Palette::primaryText());
    title_->setPalette(palette);
}

} // namespace keldra
