/*
 * Two equal stretches hold the logo in the middle of the space above the spinner, and the paint
 * handler fills everything behind them.
 */
#include "window/views/MacLaunchLoadingView.h"

#include "ui/LaunchLogo.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"

#include <QLabel>
#include <QPainter>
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
    auto* column = new QVBoxLayout(this);
    // The bottom margin alone sets the spinner's distance from the lower edge; it also shortens
    // the space the logo is centred in.
    column->setContentsMargins(0, 0, 0, spinnerBottomSpace);
    column->setSpacing(launchSpacing);
    column->addStretch(1);
    column->addWidget(LaunchLogo::label(launchLogoWidth, this), 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* spinner = new ProgressSpinner(Qt::white, this);
    spinner->setObjectName(QStringLiteral("launch-loading.spinner"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
}

void MacLaunchLoadingView::drawLogoAhead()
{
    // Shares the width constant with the constructor, so both ask for the logo at one size.
    LaunchLogo::drawAhead(launchLogoWidth);
}

void MacLaunchLoadingView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Palette::loginGreen());
}

} // namespace keldra
