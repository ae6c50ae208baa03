/*
 * Builds a dialog whose row of buttons lasts as long as the sheet, while the form above it is
 * thrown away and made anew by render(). Typing goes straight into the model; when the model
 * reports a change, the sheet rebuilds the form if the action's state has moved and otherwise only
 * refreshes the buttons. The list of Threads has a lighter rebuild of its own, so that searching
 * and choosing leave the search field in place. shownState_ records the state the form on screen
 * was built for.
 */
#include "email/views/EmailThreadActionSheet.h"

#include "core/Detached.h"
#include "email/views/EmailDetailParts.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace keldra {

using namespace EmailDetailParts;

namespace {

QLabel* sectionHeading(const QString& title, QWidget* parent)
{
    return text(title, Fonts::system(12, QFont::DemiBold), Palette::mutedInk(), parent);
}

} // namespace

// The model is held by reference and must outlive the sheet. The choices are fetched before the
// first render(), because renderForm() lists whatever choices_ holds and makes no query itself.
EmailThreadActionSheet::EmailThreadActionSheet(EmailDetailViewModel& model,
                                               std::function<void(const QString&)> onOpenThread, QWidget* parent)
    : QDialog(parent)
    , model_(model)
    , onOpenThread_(std::move(onOpenThread))
    , frame_(new QVBoxLayout(this))
    , cancel_(new QPushButton(this))
    , confirm_(new QPushButton(this))
    , scroll_(new QScrollArea(this))
{
    setObjectName(QStringLiteral("emailThreadActionSheet"));
    setMinimumSize(460, 520);
    setWindowTitle(model_.threadAction() == EmailThreadActionKind::start ? QStringLiteral("Start a Thread")
                                                                         : QStringLiteral("Add to a Thread"));
    frame_->setContentsMargins(20, 20, 20, 20);
    frame_->setSpacing(16);
    // The form scrolls when its rows do not fit the sheet, rather than being squeezed.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The stretch gives the form all the spare height, so the buttons stay at the bottom edge and
    // do not scroll away.
    frame_->addWidget(scroll_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(confirm_);
    frame_->addLayout(buttons);
    // The confirmation takes Return, as the sheet's confirmation action; no other button does.
    cancel_->setAutoDefault(false);
    confirm_->setDefault(true);
    // This only tells the model; the sheet neither hides nor deletes itself here.
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.closeThreadAction(); });
    // The click returns at once and the submission goes on as a task. Its outcome is not read
    // here: it shows through the model's state and threadActionChanged.
    connect(confirm_, &QPushButton::clicked, this, [this] {
        detach(this, [this](Bound bound) -> QCoro::Task<void> {
            auto submitting = model_.submit();
            co_await bound(std::move(submitting));
        }, QStringLiteral("[EmailThreadAction] save"));
    });
    connect(&model_, &EmailDetailViewModel::threadActionChanged, this, [this] {
        // With the action closed there is no kind to build a form for, so what is on screen stays
        // as it is.
        if (!model_.threadAction())
            return;
        // A rebuild replaces the text fields, and with them the cursor and the focus, so it is
        // kept for a change of state. The saved state is the exception: its progress moves on
        // (queued, pending, done) without a change of state, and only a rebuild writes the status
        // line again.
        if (model_.actionState().state != shownState_ || model_.actionState().state == EmailThreadActionState::State::saved)
            render();
        updateButtons();
    });
    if (model_.threadAction() == EmailThreadActionKind::add)
        choices_ = EmailDetailViewModel::threadChoices(model_.database(), threadQuery_);
    render();
    // Typed words live in the model and the search, so a new form for the new colours keeps them.
    connect(&Appearance::shared(), &Appearance::changed, this, &EmailThreadActionSheet::render);
}

// The failure meant here is one of reading the Thread, after the email itself was saved. A missing
// or blank reason ends the sentence with a full stop; otherwise the reason is put in as worded, so
// "No answer." gives "...reading the Thread: No answer. It will try again...".
QString EmailThreadActionSheet::statusText(EmailOperationProgress progress,
                                           const std::optional<EmailOperationFailure>& failure)
{
    switch (progress) {
    case EmailOperationProgress::queued:
        return QStringLiteral("Waiting to start. You can close this; it will finish on its own.");
    case EmailOperationProgress::pending:
        return QStringLiteral("Keldra is reading the Thread now. You can close this; it will finish on its own.");
    case EmailOperationProgress::done:
        return QStringLiteral("The Thread is ready.");
    case EmailOperationProgress::failed:
        // Leaving the switch instead of returning inside it gives every path through the function
        // a text.
        break;
    }
    const QString reason = failure ? failure->reason.trimmed() : QString();
    return QStringLiteral("The email is saved, but Keldra could not finish reading the Thread")
        + (reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason)
        + QStringLiteral(" It will try again the next time the Thread is updated.");
}

// Also the slot of the search field, which is why it renews the list alone: a full render() would
// replace the field during typing. With no list on screen it still updates the query and the
// choices, and renderChoices() returns early.
void EmailThreadActionSheet::setThreadQuery(const QString& query)
{
    threadQuery_ = query;
    choices_ = EmailDetailViewModel::threadChoices(model_.database(), threadQuery_);
    renderChoices();
}

void EmailThreadActionSheet::render()
{
    // takeWidget() hands the ownership back, so the old form must be deleted here. It goes later,
    // from the event loop, because one of its widgets may still be in the middle of the signal
    // that led to this call. The first render finds no widget and skips this.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    content_ = new QWidget;
    auto* form = new QVBoxLayout(content_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(16);
    shownState_ = model_.actionState().state;
    // The former holder goes with the old form. Null tells renderChoices() that there is no list,
    // which remains so for the saved page and for a new Thread.
    choicesHolder_ = nullptr;
    if (shownState_ == EmailThreadActionState::State::saved)
        renderSaved(*form);
    else
        renderForm(*form);
    form->addStretch(1);
    // This comes after the rows are in, as QScrollArea expects the widget's layout to exist by
    // then. The scroll area owns content_ from here on.
    scroll_->setWidget(content_);
    updateButtons();
}

void EmailThreadActionSheet::renderSaved(QVBoxLayout& form)
{
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(content_);
    icon->setPixmap(Symbols::pixmap(QStringLiteral("checkmark.circle.fill"), 16, Palette::accent(), devicePixelRatioF()));
    row->addWidget(icon);
    QLabel* label = text(QStringLiteral("Saved to Keldra"), Fonts::system(15, QFont::DemiBold), Palette::accent(), content_);
    row->addWidget(label, 1);
    form.addLayout(row);
    QLabel* status = text(statusText(model_.actionState().progress, model_.analysisFailure()), Fonts::system(13),
                          Palette::mutedInk(), content_);
    status->setObjectName(QStringLiteral("emailThreadStatus"));
    form.addWidget(status);
    // The saved state must come with a result. The id is copied into the button's handler, so a
    // click does not depend on what the model holds by then.
    const QString threadId = model_.actionState().result->threadId;
    form.addWidget(textButton(QStringLiteral("Open the Thread"), Fonts::system(14, QFont::DemiBold),
                              [this, threadId] { onOpenThread_(threadId); }, content_),
                   0, Qt::AlignLeft);
}

void EmailThreadActionSheet::renderForm(QVBoxLayout& form)
{
    if (model_.threadAction() == EmailThreadActionKind::start) {
        form.addWidget(sectionHeading(QStringLiteral("Thread title"), content_));
        auto* title = new QLineEdit(model_.title(), content_);
        title->setObjectName(QStringLiteral("emailThreadTitle"));
        title->setPlaceholderText(QStringLiteral("What is this about?"));
        // textEdited reports only the user's typing, not text set by code.
        connect(title, &QLineEdit::textEdited, this, [this](const QString& text) { model_.setTitle(text); });
        form.addWidget(title);
    } else {
        form.addWidget(sectionHeading(QStringLiteral("Thread"), content_));
        auto* search = new QLineEdit(threadQuery_, content_);
        search->setObjectName(QStringLiteral("emailThreadSearch"));
        search->setPlaceholderText(QStringLiteral("Search your Threads"));
        connect(search, &QLineEdit::textEdited, this, &EmailThreadActionSheet::setThreadQuery);
        form.addWidget(search);
        // The rows get a widget of their own so that renderChoices() can replace them without
        // touching the rest of the form.
        choicesHolder_ = new QWidget(content_);
        choicesHolder_->setLayout(new QVBoxLayout);
        choicesHolder_->layout()->setContentsMargins(0, 0, 0, 0);
        choicesHolder_->layout()->setSpacing(2);
        form.addWidget(choicesHolder_);
        renderChoices();
    }
    form.addWidget(sectionHeading(QStringLiteral("Why does this email matter?"), content_));
    auto* intent = new QPlainTextEdit(model_.intent(), content_);
    intent->setObjectName(QStringLiteral("emailThreadIntent"));
    intent->setPlaceholderText(QStringLiteral("e.g. Track the delivery date they promised"));
    const int line = intent->fontMetrics().lineSpacing();
    // The field is between two and five lines tall, with 12 pixels added: a line spacing of 16
    // gives 44 to 92 pixels. Longer text scrolls inside it.
    intent->setMinimumHeight(line * 2 + 12);
    intent->setMaximumHeight(line * 5 + 12);
    // The initial text was set in the constructor, before this connection, so building the form
    // does not write the intent back to the model.
    connect(intent, &QPlainTextEdit::textChanged, this, [this, intent] { model_.setIntent(intent->toPlainText()); });
    form.addWidget(intent);
    // A failed submission arrives here through a rebuild, and the fields above are filled from the
    // model and threadQuery_, so the user can try again without retyping.
    if (model_.actionState().state == EmailThreadActionState::State::failed)
        form.addWidget(text(model_.actionState().failure->message(), Fonts::system(13), Palette::labelGrey(), content_));
    form.addWidget(text(QStringLiteral("Keldra keeps this version of the email with the Thread, even if it later leaves your "
                                       "mailbox. Nothing changes in Gmail."),
                        Fonts::system(12), Palette::faintInk(), content_));
}

void EmailThreadActionSheet::renderChoices()
{
    if (!choicesHolder_)
        return;
    QLayout& list = *choicesHolder_->layout();
    // The old rows go first, since the loop below only appends.
    discardLayoutItems(list);
    for (const EmailThreadChoice& choice : choices_) {
        auto* button = new QPushButton(choicesHolder_);
        button->setObjectName(QStringLiteral("emailThreadChoice"));
        button->setAccessibleName(choice.subject);
        button->setFlat(true);
        button->setAutoDefault(false);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 4px 0; text-align: left; }"));
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* subject = text(choice.subject, Fonts::system(13), Palette::primaryText(), button);
        subject->setWordWrap(false);
        // The label lies over the button and would otherwise take the mouse presses meant for it.
        subject->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(subject, 1);
        // The mark follows the model's selection, which a search does not change: a chosen Thread
        // that the query filters out has no row, but stays chosen.
        if (model_.selectedThread() == choice) {
            auto* check = new QLabel(button);
            check->setObjectName(QStringLiteral("emailThreadChosen"));
            check->setPixmap(Symbols::pixmap(QStringLiteral("checkmark"), 13, Palette::accent(), devicePixelRatioF()));
            row->addWidget(check);
        }
        // QPushButton takes its size hint from its own text, which is empty here, and not from the
        // layout inside it. Without a minimum the row could cut the subject off; a label 16 pixels
        // tall gives a row of 24.
        button->setMinimumHeight(subject->sizeHint().height() + 8);
        // The choice is captured by value because the next search replaces choices_.
        connect(button, &QPushButton::clicked, this, [this, choice] {
            model_.setSelectedThread(choice);
            renderChoices();
        });
        list.addWidget(button);
    }
}

void EmailThreadActionSheet::updateButtons()
{
    const auto state = model_.actionState().state;
    const bool saved = state == EmailThreadActionState::State::saved;
    cancel_->setText(saved ? QStringLiteral("Done") : QStringLiteral("Cancel"));
    confirm_->setVisible(!saved);
    confirm_->setText(state == EmailThreadActionState::State::submitting ? QStringLiteral("Saving…")
                      : state == EmailThreadActionState::State::failed  ? QStringLiteral("Try again")
                                                                        : QStringLiteral("Save"));
    // Disabled during a submission, so a second press cannot start another one.
    confirm_->setEnabled(model_.canSubmit() && state != EmailThreadActionState::State::submitting);
}

} // namespace keldra
