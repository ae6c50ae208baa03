/*
 * Lays a label and two step buttons in a row and turns a click on either button into a stepped
 * signal of -1 or +1. A click changes neither the label nor the buttons here: the owner hears the
 * signal, then calls setLabel and setCanStep to show the result.
 */
#include "ui/ValueStepper.h"

#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace keldra {

ValueStepper::ValueStepper(const QString& objectName, QWidget* parent)
    : QWidget(parent)
    , label_(PaletteWidgets::equalDigits(objectName + QStringLiteral(".label"), Fonts::system(13), &Palette::ink, this))
    , down_(new QToolButton(this))
    , up_(new QToolButton(this))
{
    setObjectName(objectName);
    down_->setObjectName(objectName + QStringLiteral(".down"));
    up_->setObjectName(objectName + QStringLiteral(".up"));
    down_->setText(QStringLiteral("\u2212"));
    up_->setText(QStringLiteral("+"));
    down_->setAccessibleName(tr("Decrement"));
    up_->setAccessibleName(tr("Increment"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(label_);
    row->addWidget(down_);
    row->addWidget(up_);
    connect(down_, &QToolButton::clicked, this, [this] { emit stepped(-1); });
    connect(up_, &QToolButton::clicked, this, [this] { emit stepped(1); });
}

void ValueStepper::setLabel(const QString& text)
{
    label_->setText(text);
}

void ValueStepper::setCanStep(bool down, bool up)
{
    // A disabled button emits no clicked, so at the end of a range stepped cannot come from that
    // side.
    down_->setEnabled(down);
    up_->setEnabled(up);
}

} // namespace keldra
