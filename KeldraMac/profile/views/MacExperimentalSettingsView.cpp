/*
 * Lays out a settings page with an introduction and a card holding one switch, and reads the
 * switch's value when the page is shown. The constructor builds the widgets and the model they
 * share but requests nothing. showEvent then gives the model a service over the environment's
 * current client and starts the load.
 */
#include "profile/views/MacExperimentalSettingsView.h"

#include "core/Detached.h"
#include "profile/SuccessPatternsService.h"
#include "profile/SuccessPatternsSettingModel.h"
#include "profile/views/SuccessPatternsToggleRow.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacSettingsPage.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The card under the explanation: a rounded window-coloured rectangle with a thin outline.
class ExperimentCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::border(), 1));
        painter.setBrush(Palette::windowBackground());
        // A one-pixel pen is centred on its path, so half a pixel is taken off each side: a card
        // 100 wide has its path from 0.5 to 99.5 and its outline from 0 to 100, inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

MacExperimentalSettingsView::MacExperimentalSettingsView(MacViewEnvironment env, QWidget* parent)
    : QWidget(parent)
    , env_(std::move(env))
    , successPatterns_(new SuccessPatternsSettingModel(this))
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* intro = Labels::plainText(QString(), Fonts::system(13), content);
    intro->setText(QStringLiteral("New features that are off until you turn them on. Your choice is saved to your account."));
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto* card = new ExperimentCard(content);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->addWidget(new SuccessPatternsToggleRow(*successPatterns_, card));
    column->addWidget(card);
    // The stretch takes the spare height, which keeps the card at the top.
    column->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MacSettingsPage(QStringLiteral("Experimental"), content, this));
    // Colours are read from Palette at each call, so the same function serves the first styling
    // and later appearance changes. The card needs just a repaint, because it looks up its colours
    // while painting.
    const auto restyle = [intro, card] {
        Labels::setTextColor(*intro, Palette::mutedInk());
        card->update();
    };
    restyle();
    connect(&Appearance::shared(), &Appearance::changed, this, restyle);
}

// Without a client the model is left as it was, and the next showing tries again.
void MacExperimentalSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    const std::shared_ptr<APIClient> client = env_.apiClient();
    if (!client)
        return;
    // A new service for each showing also makes the model drop replies still due from an earlier
    // one. It has to be set before load, which takes the client at its start.
    successPatterns_->setClient(std::make_shared<SuccessPatternsService>(client));
    // The task is tied to the model and captures that, not the page.
    detach(successPatterns_, [model = successPatterns_](Bound bound) -> QCoro::Task<void> {
        auto loading = model->load();
        co_await bound(std::move(loading));
    }, QStringLiteral("Experimental"));
}

} // namespace keldra
