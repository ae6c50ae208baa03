/*
 * Shows a thread's incoming messages in a collapsible section and keeps it in step with the view
 * model and the section controller. Every change signal leads to the same refresh, which sets the
 * section's visibility, count, notice and error and then reconciles the rows by message id. Rows
 * whose message is unchanged apart from its state are reused, so what the user opened in them
 * survives; others are made anew. User actions go to the controller, and their results come back
 * through the signals.
 */
#include "threads/views/ThreadNewEmailSection.h"

#include "threads/NewEmailSectionController.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/views/ThreadUnreadMailRow.h"
#include "ui/CollapsibleSectionHeader.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Motion.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Unfold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int rowPadding = 4;

// Two messages that differ in their new or seen state only are one row.
bool sameApartFromState(APIThreadIncomingMessage shown, const APIThreadIncomingMessage& listed)
{
    // The first parameter is a copy, so its state can be overwritten here without touching the
    // row's message; the comparison then covers all the other fields.
    shown.state = listed.state;
    return shown == listed;
}

QWidget* removedNotice(std::function<void()> undo, QWidget* parent)
{
    auto* notice = new QWidget(parent);
    notice->setObjectName(QStringLiteral("thread-new-email-removed"));
    auto* line = new QHBoxLayout(notice);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel* text = Labels::plainText(QStringLiteral("thread-new-email-removed-text"), Fonts::system(12), notice);
    text->setText(QStringLiteral("Removed from this Thread"));
    PaletteWidgets::followTextColour(*text, Palette::mutedInk);
    line->addWidget(text, 0, Qt::AlignVCenter);
    line->addStretch();
    auto* button = new QPushButton(QStringLiteral("Undo"), notice);
    button->setObjectName(QStringLiteral("thread-new-email-undo"));
    button->setFont(Fonts::system(13, QFont::Medium));
    PaletteWidgets::drawAsText(*button, Palette::accent);
    // The notice is the context object, so the connection lasts as long as the notice does.
    QObject::connect(button, &QPushButton::clicked, notice, std::move(undo));
    line->addWidget(button, 0, Qt::AlignVCenter);
    return notice;
}

} // namespace

// The initialisers depend on member order: body_ must exist before notice_ and error_, which take
// it as their parent. The header starts with a count of 0, which the refresh at the end of the
// constructor corrects.
ThreadNewEmailSection::ThreadNewEmailSection(ThreadDetailViewModel& model, NewEmailSectionController& controller,
                                             bool isOpen, std::function<void()> onToggle, QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , controller_(controller)
    , header_(new CollapsibleSectionHeader(QStringLiteral("Unread mail"), QStringLiteral("envelope"),
                                           Palette::shared()[Palette::Entry::strongBlue],
                                           Palette::shared()[Palette::Entry::blueTint], 0, isOpen, std::move(onToggle),
                                           QStringLiteral("thread-new-email"), this))
    , body_(new QWidget(this))
    , rows_(new QVBoxLayout)
    , notice_(removedNotice([this] { controller_.undoRemoveIncoming(); }, body_))
    , error_(Labels::plainText(QStringLiteral("thread-new-email-error"), Fonts::system(12), body_))
{
    setObjectName(QStringLiteral("thread-new-email-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_);
    column->addWidget(body_);

    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 12, 0, 0);
    body->setSpacing(0);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    body->addLayout(rows_);
    body->addWidget(notice_);
    PaletteWidgets::followTextColour(*error_, Palette::faintInk);
    error_->setWordWrap(true);
    body->addWidget(error_);

    connect(&model, &ThreadDetailViewModel::incomingMessagesChanged, this, &ThreadNewEmailSection::refresh);
    connect(&model, &ThreadDetailViewModel::incomingErrorChanged, this, &ThreadNewEmailSection::refresh);
    connect(&controller_, &NewEmailSectionController::removedIncomingChanged, this, &ThreadNewEmailSection::refresh);
    refresh();
}

void ThreadNewEmailSection::setOpen(bool isOpen)
{
    // Returning early when nothing changes keeps a repeated call from starting the animation
    // again.
    if (header_->isOpen() == isOpen)
        return;
    // The header holds the open state, so it has to change before refresh reads it below.
    header_->setOpen(isOpen);
    if (isOpen)
        unfold::open(body_, motion::standard);
    else
        unfold::close(body_, motion::standard);
    refresh();
}

ThreadUnreadMailRow* ThreadNewEmailSection::row(const QString& messageId) const
{
    const auto found = rowById_.find(messageId);
    return found == rowById_.end() ? nullptr : found->second;
}

void ThreadNewEmailSection::refresh()
{
    setVisible(controller_.isPresent());
    // model_ is a QPointer and turns null when the model is destroyed, after which the rows stay
    // as last drawn. The controller is a plain reference and must outlive the section.
    if (!model_)
        return;
    header_->setCount(static_cast<int>(model_->incomingMessages().size()));
    // During an unfold or fold the animation controls the body; setting its visibility here would
    // cut short the one setOpen has just started.
    if (!unfold::moving(body_))
        body_->setVisible(header_->isOpen());
    refreshRows();
    notice_->setVisible(controller_.removedIncoming().has_value());
    const auto& error = model_->incomingError();
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
}

void ThreadNewEmailSection::refreshRows()
{
    // Reused rows move from rowById_ to this map, so whatever is left in rowById_ after the loop
    // is stale. With rows A and B shown and C and A listed, C is made, A is reused and B is left
    // over to be removed.
    std::map<QString, ThreadUnreadMailRow*> kept;
    for (const APIThreadIncomingMessage& message : model_->incomingMessages()) {
        // Of several messages with the same id only the first gets a row, since the map holds one
        // row per id.
        if (kept.count(message.id))
            continue;
        ThreadUnreadMailRow* row = nullptr;
        if (const auto found = rowById_.find(message.id);
            found != rowById_.end() && sameApartFromState(found->second->message(), message)) {
            row = found->second;
            rowById_.erase(found);
            // The comparison ignored the state, so the reused row has to be told the new one.
            row->setMessageState(message.state);
        } else {
            // Also reached for a known id whose content changed: the old row stays in rowById_ and
            // is cleared away below.
            row = makeRow(message);
        }
        // Taking the row out and appending it again puts the layout in the order of the model's
        // list, whether the row is new or reused.
        rows_->removeWidget(row);
        rows_->addWidget(row);
        kept.emplace(message.id, row);
    }
    // Later, not now: the row's own remove button may be what led here.
    for (const auto& [id, row] : rowById_) {
        rows_->removeWidget(row);
        // Hidden at once because deleteLater leaves the row alive until the event loop runs, and
        // until then it would still be visible outside the layout.
        row->hide();
        row->deleteLater();
    }
    rowById_ = std::move(kept);
}

ThreadUnreadMailRow* ThreadNewEmailSection::makeRow(const APIThreadIncomingMessage& message)
{
    std::function<void()> onRemove;
    // Only a message matched as a reply gets a remove action; for other kinds the callback stays
    // empty.
    if (message.matchKind == APIThreadIncomingMessage::MatchKind::reply)
        onRemove = [this, message] { controller_.removeIncoming(message); };
    // Both callbacks capture the message by value, so they keep working after the model has
    // replaced its list.
    auto* row = new ThreadUnreadMailRow(message, controller_.loadBody(message),
                                        [this, message] { controller_.open(message); }, std::move(onRemove), body_);
    row->setContentsMargins(0, rowPadding, 0, rowPadding);
    return row;
}

} // namespace keldra
