#include "actions/views/EmailIntentPanel.h"

#include "actions/ActionSurfaceViewModel.h"
#include "core/Detached.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace keldra {

namespace {

// Stand-in for the plan screens' drafting step of one email action, working through the action's
// model: the note that says what the email should say, and writing the email from it.
QWidget* emailDraftingStep(ActionSurfaceViewModel& model, QWidget* parent)
{
    auto* step = new QWidget(parent);
    step->setObjectName(QStringLiteral("email-intent-step"));
    auto* stack = new QVBoxLayout(step);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    QLabel* title = PaletteWidgets::text(QStringLiteral("email-intent-title"), Fonts::system(17, QFont::DemiBold),
                                         &Palette::label, step);
    title->setText(model.title());
    title->setWordWrap(true);
    QLabel* prompt = PaletteWidgets::text(QString(), Fonts::system(13), &Palette::secondaryLabel, step);
    prompt->setText(QObject::tr("What should the email say?"));

    auto* note = new QPlainTextEdit(step);
    note->setObjectName(QStringLiteral("email-intent-note"));
    note->setPlaceholderText(QObject::tr("A few words on what to write"));
    note->setPlainText(model.emailIntent());
    note->setFixedHeight(120);
    QObject::connect(note, &QPlainTextEdit::textChanged, step,
                     [note, &model] { model.setEmailIntent(note->toPlainText()); });
    QObject::connect(&model, &ActionSurfaceViewModel::emailIntentChanged, note, [note, &model] {
        if (note->toPlainText() != model.emailIntent())
            note->setPlainText(model.emailIntent());
    });

    QLabel* error = PaletteWidgets::text(QStringLiteral("email-intent-error"), Fonts::system(12), &Palette::red, step);
    error->setWordWrap(true);
    QLabel* written = PaletteWidgets::text(QStringLiteral("email-intent-written"), Fonts::system(13),
                                           &Palette::secondaryLabel, step);
    written->setText(QObject::tr("The email is written."));

    auto* write = new QPushButton(step);
    write->setObjectName(QStringLiteral("email-intent-write"));
    write->setAutoDefault(false);
    QObject::connect(write, &QPushButton::clicked, step, [step, &model] {
        detach(step, [&model](Bound) { return model.writeEmailDraft(); }, QStringLiteral("writing the email"));
    });

    const auto refresh = [&model, note, error, written, write] {
        const bool writing = model.isWritingBody();
        write->setText(writing ? QObject::tr("Writing…") : QObject::tr("Write email"));
        write->setEnabled(!writing);
        note->setReadOnly(writing);
        error->setText(model.errorMessage().value_or(QString()));
        error->setVisible(model.errorMessage().has_value());
        written->setVisible(model.emailIntentDone() && !writing);
    };
    refresh();
    QObject::connect(&model, &ActionSurfaceViewModel::isWritingBodyChanged, step, refresh);
    QObject::connect(&model, &ActionSurfaceViewModel::errorMessageChanged, step, refresh);
    QObject::connect(&model, &ActionSurfaceViewModel::emailIntentDoneChanged, step, refresh);

    stack->addWidget(title);
    stack->addWidget(prompt);
    stack->addWidget(note);
    stack->addWidget(error);
    stack->addWidget(written);
    stack->addWidget(write, 0, Qt::AlignRight);
    return step;
}

} // namespace

EmailIntentPanel::EmailIntentPanel(ActionSurfaceViewModel& model, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , onDismiss_(std::move(onDismiss))
    , scroll_(new QScrollArea(this))
    , cancel_(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("email-intent-panel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    // Only the step scrolls; the "Cancel" row stays at the bottom.
    scroll_->setObjectName(QStringLiteral("email-intent-scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(emailDraftingStep(model_, content));
    contentLayout->addStretch(1);
    scroll_->setWidget(content);
    // The scroll area fills what it holds; the panel's page colour shows through instead.
    content->setAutoFillBackground(false);
    layout->addWidget(scroll_, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    cancel_->setObjectName(QStringLiteral("email-intent-cancel"));
    cancel_->setFlat(true);
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &EmailIntentPanel::dismiss);
    row->addWidget(cancel_);
    layout->addLayout(row);

    const auto follow = [this] { cancel_->setEnabled(!model_.isWritingBody()); };
    follow();
    connect(&model_, &ActionSurfaceViewModel::isWritingBodyChanged, this, follow);
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

TaskPlanAction EmailIntentPanel::planAction(const ActionSurfaceViewModel& model)
{
    return TaskPlanAction{model.taskId(), TaskActionType::email, model.title(), std::nullopt, std::nullopt};
}

TaskPlanHeader EmailIntentPanel::planHeader()
{
    return TaskPlanHeader{};
}

void EmailIntentPanel::keyPressEvent(QKeyEvent* event)
{
    if (!event->matches(QKeySequence::Cancel)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Taken even while writing, so that a presenting dialog does not close on it either.
    event->accept();
    if (cancel_->isEnabled())
        dismiss();
}

void EmailIntentPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::pageBackground());
}

void EmailIntentPanel::dismiss()
{
    if (onDismiss_)
        onDismiss_();
}

} // namespace keldra
