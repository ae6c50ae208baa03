#include "notebooks/views/ErrorOutputView.h"

#include "notebooks/views/Disclosure.h"
#include "ui/Fonts.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

void makeSelectable(QLabel& label)
{
    label.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

} // namespace

ErrorOutputView::ErrorOutputView(const QString& name, const QString& value, const QString& traceback, QWidget* parent)
    : RoundedPanel(Palette::red, 0.07, parent)
{
    setObjectName(QStringLiteral("errorOutput"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    QFont headlineFont = monospacedFont(12);
    headlineFont.setWeight(QFont::Medium);
    headline_ = PaletteWidgets::text(QStringLiteral("errorHeadline"), headlineFont, Palette::red, this);
    headline_->setText(value.isEmpty() ? name : name + QStringLiteral(": ") + value);
    headline_->setWordWrap(true);
    makeSelectable(*headline_);
    layout->addWidget(headline_);

    if (!traceback.isEmpty())
        addTraceback(traceback);
}

void ErrorOutputView::addTraceback(const QString& text)
{
    traceback_ = PaletteWidgets::text(QStringLiteral("errorTraceback"), monospacedFont(11), Palette::label, this);
    traceback_->setText(text);
    makeSelectable(*traceback_);

    // Traceback lines keep their length; a long one scrolls sideways rather than wrapping.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("errorTracebackScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(traceback_);
    traceback_->setAutoFillBackground(false);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);

    toggle_ = Disclosure::toggle(QStringLiteral("errorTracebackToggle"), tr("Traceback"), Fonts::system(12), scroll, this);
    layout()->addWidget(toggle_);
    layout()->setAlignment(toggle_, Qt::AlignLeft);
    layout()->addWidget(scroll);
}

} // namespace keldra
