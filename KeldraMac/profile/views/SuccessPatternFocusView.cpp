/*
 * Puts a single pattern's section in a scrolling dialog with a Done button, backed by a model that
 * the dialog creates and owns. The constructor only builds and connects widgets; loading waits for
 * the first show event, which gives the model its focus and service before starting it. The
 * model's phase and list signals then drive renderGone, which decides whether the line under the
 * section is visible.
 */
#include "profile/views/SuccessPatternFocusView.h"

#include "profile/SuccessPatternsService.h"
#include "profile/SuccessPatternsViewModel.h"
#include "profile/views/SuccessPatternText.h"
#include "profile/views/SuccessPatternsSection.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace keldra {

namespace text = success_pattern_text;

SuccessPatternFocusView::SuccessPatternFocusView(QString patternId, std::shared_ptr<APIClient> client,
                                                 OpenThread onOpenThread, QWidget* parent)
    : QDialog(parent)
    , patternId_(std::move(patternId))
    , client_(std::move(client))
    , model_(new SuccessPatternsViewModel(this))
    , gone_(nullptr)
{
    setObjectName(QStringLiteral("success-pattern-focus"));
    setWindowTitle(QStringLiteral("Success Pattern"));
    setMinimumSize(480, 420);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("success-pattern-focus-body"));
    auto* column = new QVBoxLayout(body);
    // The section and the line under it each keep 16 points on every side.
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(32);
    // The section gets the thread callback by move, and the dialog keeps no copy of it.
    column->addWidget(new SuccessPatternsSection(*model_, std::move(onOpenThread), body));
    gone_ = text::line(QStringLiteral("success-pattern-gone"), goneText, Fonts::system(14), &Palette::mutedInk, body);
    column->addWidget(gone_);
    column->addStretch();

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of body, which was created without a parent.
    scroll->setWidget(body);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* done = buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("success-pattern-focus-done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    auto* frame = new QVBoxLayout(this);
    frame->addWidget(scroll, 1);
    frame->addWidget(buttons);

    // A palette holds fixed colours, so this runs once now and again on each appearance change.
    // The same palette goes to the dialog, so the area around the scrolled content matches.
    const auto paintBackground = [this, body] {
        QPalette palette = body->palette();
        palette.setColor(QPalette::Window, Palette::pageBackground());
        body->setPalette(palette);
        body->setAutoFillBackground(true);
        setPalette(palette);
    };
    paintBackground();
    connect(&Appearance::shared(), &Appearance::changed, this, paintBackground);
    // The line depends on both the phase and the list, so a change to either has to re-evaluate
    // it.
    connect(model_, &SuccessPatternsViewModel::phaseChanged, this, &SuccessPatternFocusView::renderGone);
    connect(model_, &SuccessPatternsViewModel::listChanged, this, &SuccessPatternFocusView::renderGone);
    // Sets the starting state, since connecting emits nothing and the label would otherwise appear
    // along with the dialog.
    renderGone();
}

void SuccessPatternFocusView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but only the first show may load. The exchange runs
    // before the client test, so started_ becomes true even without a client.
    if (std::exchange(started_, true) || !client_)
        return;
    // The focus goes first, so that the first list already opens the pattern and its evidence.
    model_->setFocus(patternId_);
    model_->setClient(std::make_shared<SuccessPatternsService>(client_));
    model_->startLoad();
}

void SuccessPatternFocusView::renderGone()
{
    // The phase test matters because a list that hasn't loaded can be empty too, and the line
    // would then claim too early that the pattern is gone.
    gone_->setVisible(model_->phase() == SuccessPatternsViewModel::Phase::ready && model_->visiblePatterns().empty());
}

} // namespace keldra
