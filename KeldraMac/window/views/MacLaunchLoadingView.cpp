#include "window/views/MacLaunchLoadingView.h"

#include "ui/LaunchLogo.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/WindowDragArea.h"

#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int launchLogoWidth = 180;
constexpr int launchSpacing = 32;
constexpr int spinnerBottomSpace = 60;

} // namespace

MacLaunchLoadingView::MacLaunchLoadingView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("launch-loading"));
    auto* content = new QWidget(this);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, spinnerBottomSpace);
    column->setSpacing(launchSpacing);
    column->addStretch(1);
    column->addWidget(LaunchLogo::label(launchLogoWidth, content), 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* spinner = new ProgressSpinner(Qt::white, content);
    spinner->setObjectName(QStringLiteral("launch-loading.spinner"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);

    auto* layers = new QStackedLayout(this);
    layers->setStackingMode(QStackedLayout::StackAll);
    layers->addWidget(content);
    layers->addWidget(new WindowDragArea(this));
    content->raise();
}

void MacLaunchLoadingView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::loginGreen());
}

} // namespace keldra
