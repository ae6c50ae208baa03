/*
 * Builds the parts of the email screen that change on their own, the actions and the conversation,
 * and the whole pages for an email that is unavailable or failed to load. rebuildActions and
 * rebuildConversation empty a holder that stays in the page and fill it again from the model's
 * current state. The conversation runs from conversationState, which picks one widget for the
 * state, through loadedConversation to keptOrNewRow, which reuses rows saved by restyle. Buttons
 * start the model's coroutines through run, and the model's change signals lead back to the
 * rebuilds.
 */
#include "email/views/EmailDetailContent.h"

#include "email/EmailDetailTexts.h"
#include "email/EmailDetailViewModel.h"
#include "email/EmailLabels.h"
#include "email/EmailLinkSafety.h"
#include "email/views/EmailBodyView.h"
#include "email/views/EmailConversationRow.h"
#include "email/views/EmailDetailParts.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QFrame>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

using namespace EmailDetailParts;

namespace {

// takeAt gives up the layout item but leaves the widget a child of the holder, so the two are
// disposed of separately. The widget is deleted later because it may be the button whose click led
// here, and hidden now so it doesn't linger among the new contents until then.
void emptyLayout(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    QColor colour = Palette::separator();
    // 30 % of the separator's own strength, which is itself translucent.
    colour.setAlphaF(colour.alphaF() * 0.3f);
    // A separator alpha of 0.5 becomes 0.15. HexArgb keeps it in the name; the default format
    // would drop the alpha and give an opaque colour.
    line->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    return line;
}

} // namespace

void EmailDetailContent::rebuildActions()
{
    // The model's signals can arrive in any load state, but only the page of a loaded email has a
    // holder.
    if (!actionsHolder_)
        return;
    QLayout& column = *actionsHolder_->layout();
    emptyLayout(column);
    column.setSpacing(8);
    const EmailDetail* detail = model_.load().loadedDetail();
    if (!detail)
        return;
    column.addWidget(divider(actionsHolder_));
    if (showsOpenInGmail_) {
        if (const auto gmail = EmailLinkSafety::webAddress(detail->externalUrl)) {
            // Copied into the click handler, because detail belongs to the model and may be
            // replaced before the click. Without a usable web address there is no row.
            const QUrl address = *gmail;
            column.addWidget(actionRow(QStringLiteral("arrow.up.right.square"), QStringLiteral("Open in Gmail"),
                                       [this, address] { openURL_(address); }, actionsHolder_));
        }
    }
    // Flagging and the Thread actions need the interest capability. While the capabilities are
    // unknown or lack it, the Gmail row is the only action.
    if (!model_.capabilities() || !model_.capabilities()->interest)
        return;
    // An unknown flag state leaves out only this row; the Thread rows below still appear.
    if (const auto flagged = model_.isFlagged()) {
        QPushButton* flag = actionRow(*flagged ? QStringLiteral("flag.fill") : QStringLiteral("flag"),
                                      *flagged ? QStringLiteral("Flagged in Keldra") : QStringLiteral("Flag in Keldra"),
                                      [this] { run([this] { return model_.toggleFlag(); }); }, actionsHolder_);
        // Disabled while a toggle is under way, so a second click can't start another.
        flag->setEnabled(!model_.isFlagBusy());
        column.addWidget(flag);
        if (model_.flagFailure())
            column.addWidget(text(model_.flagFailure()->message(), Fonts::system(12), Palette::mutedInk(), actionsHolder_));
    }
    column.addWidget(actionRow(QStringLiteral("text.badge.plus"), QStringLiteral("Add to a Thread"),
                               [this] { model_.beginThreadAction(EmailThreadActionKind::add); }, actionsHolder_));
    column.addWidget(actionRow(QStringLiteral("plus.bubble"), QStringLiteral("Start a Thread"),
                               [this] { model_.beginThreadAction(EmailThreadActionKind::start); }, actionsHolder_));
}

void EmailDetailContent::rebuildConversation()
{
    if (!conversationHolder_)
        return;
    QLayout& column = *conversationHolder_->layout();
    emptyLayout(column);
    column.setSpacing(0);
    column.addWidget(conversationState());
}

QWidget* EmailDetailContent::conversationState()
{
    const auto& state = model_.conversationLoad();
    // Captures only this and is copied into the buttons, so it can be called long after this
    // function has returned.
    const auto tryAgain = [this] { run([this] { return model_.loadConversation(); }); };
    switch (state.state) {
    case EmailDetailViewModel::ConversationLoad::State::idle:
        return padded(actionRow(QStringLiteral("envelope.stack"), QStringLiteral("Other messages in this thread"), tryAgain,
                                nullptr),
                      16, 0, 16, 0);
    case EmailDetailViewModel::ConversationLoad::State::loading:
        return padded(progress(QStringLiteral("Reading the rest of this thread"), nullptr), 16, 16, 16, 16);
    case EmailDetailViewModel::ConversationLoad::State::failed: {
        // The failed state has to come with its failure, and the unavailable state below with its
        // details; both are read without a check.
        const EmailFailure& failure = *state.failure;
        // Another attempt is offered only for a network failure whose flag is set. Any other
        // failure passes an empty button title and shows just its message.
        const bool retry = failure.kind() == EmailFailure::Kind::network && failure.flag();
        return padded(noticeRow(QStringLiteral("exclamationmark.triangle"), failure.message(),
                                retry ? QStringLiteral("Try again") : QString(), tryAgain, nullptr),
                      16, 0, 16, 0);
    }
    case EmailDetailViewModel::ConversationLoad::State::unavailable:
        // An unset reconnect counts as false and so leads to Try again, not to Reconnect Gmail.
        if (state.unavailable->liveAccess.reconnect.value_or(false))
            return padded(noticeRow(QStringLiteral("exclamationmark.triangle"),
                                    QStringLiteral("Reconnect Gmail to see the rest of this thread."),
                                    QStringLiteral("Reconnect Gmail"), actions_.onReconnect, nullptr),
                          16, 0, 16, 0);
        return padded(noticeRow(QStringLiteral("exclamationmark.triangle"),
                                QStringLiteral("The rest of this thread can't be read right now."), QStringLiteral("Try again"),
                                tryAgain, nullptr),
                      16, 0, 16, 0);
    case EmailDetailViewModel::ConversationLoad::State::loaded:
        break;
    }
    return loadedConversation();
}

QWidget* EmailDetailContent::loadedConversation()
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* heading = text(EmailDetailTexts::conversationHeading(model_.conversationTotal()).toUpper(),
                           Fonts::system(12, QFont::DemiBold), Palette::faintInk(), holder);
    heading->setObjectName(QStringLiteral("emailConversationHeading"));
    column->addWidget(padded(heading, 16, 8, 16, 8));
    const auto pageButton = [this, holder](const QString& title, std::optional<QString> cursor, bool earlier) {
        // The cursor is copied, so a button asks for the page it was built for. A changed
        // conversation brings new buttons with the model's new cursors.
        QPushButton* button = textButton(title, Fonts::system(13, QFont::DemiBold), [this, cursor, earlier] {
            run([this, cursor, earlier] { return model_.loadMoreConversation(cursor, earlier); });
        }, holder);
        // Applies to both buttons, so one page has to finish loading before the reader can ask for
        // another in either direction.
        button->setEnabled(!model_.isLoadingMoreConversation());
        return padded(button, 16, 0, 16, 0);
    };
    if (model_.earlierCursor())
        column->addWidget(pageButton(QStringLiteral("Earlier messages"), model_.earlierCursor(), true));
    for (const EmailConversationMessage& message : model_.conversation()) {
        // The opened email is already shown in full further up, so its own entry is left out here.
        if (message.ref == model_.ref())
            continue;
        column->addWidget(keptOrNewRow(message, holder));
    }
    if (model_.laterCursor())
        column->addWidget(pageButton(QStringLiteral("Later messages"), model_.laterCursor(), false));
    return holder;
}

QWidget* EmailDetailContent::keptOrNewRow(const EmailConversationMessage& message, QWidget* holder)
{
    // keptRows_ is filled only while restyle runs; at other times the loop finds nothing. The
    // whole message has to be equal, so one that changed gets a new row. Clearing the slot keeps
    // restyle from deleting the row: with A and B kept and only B asked for, B moves into the new
    // holder and A is deleted.
    for (QPointer<QWidget>& kept : keptRows_) {
        auto* row = qobject_cast<EmailConversationRow*>(kept.data());
        if (row && row->message() == message) {
            kept = nullptr;
            row->setParent(holder);
            // Detaching and changing the parent hide a widget, so a reused row has to be shown
            // again.
            row->show();
            return row;
        }
    }
    // A new row starts expanded only if its message is the match; the others begin as previews.
    return new EmailConversationRow(message, message.isMatch, holder);
}

QWidget* EmailDetailContent::unavailablePage()
{
    const EmailUnavailable& unavailable = *model_.load().unavailableEmail;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("emailUnavailablePage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // The headers are optional. Without them the page has no subject, sender or date, and no Open
    // in Gmail button below either, since the address comes from them; the reason is shown in both
    // cases.
    if (const auto& headers = unavailable.headers) {
        column->addWidget(text(EmailDetailTexts::subject(headers->subject), Fonts::named(QStringLiteral("Charter-Bold"), 22),
                               Palette::primaryText(), page));
        column->addWidget(text(emailSenderName(headers->from), Fonts::system(15, QFont::DemiBold), Palette::labelGrey(), page));
        column->addWidget(text(emailDateTime(headers->date), Fonts::system(12), Palette::faintInk(), page));
    }
    column->addWidget(text(EmailDetailTexts::unavailableMessage(unavailable.reason), Fonts::system(14), Palette::labelGrey(), page));
    if (EmailDetailTexts::snapshotIncomplete(unavailable))
        column->addWidget(text(QStringLiteral("Keldra's saved copy isn't complete enough to show."), Fonts::system(12),
                               Palette::faintInk(), page));
    const QFont buttonFont = Fonts::system(14, QFont::DemiBold);
    // At most one of these buttons appears; none leaves the reader with the explanation alone.
    switch (EmailDetailTexts::unavailableAction(unavailable)) {
    case EmailDetailTexts::NoticeAction::reconnect:
        column->addWidget(textButton(QStringLiteral("Reconnect Gmail"), buttonFont, actions_.onReconnect, page), 0, Qt::AlignLeft);
        break;
    case EmailDetailTexts::NoticeAction::tryAgain:
        column->addWidget(textButton(QStringLiteral("Try again"), buttonFont, [this] { run([this] { return model_.reload(); }); },
                                     page),
                          0, Qt::AlignLeft);
        break;
    case EmailDetailTexts::NoticeAction::none:
        break;
    }
    if (unavailable.headers) {
        if (const auto gmail = EmailLinkSafety::webAddress(unavailable.headers->externalUrl)) {
            const QUrl address = *gmail;
            column->addWidget(textButton(QStringLiteral("Open in Gmail"), buttonFont, [this, address] { openURL_(address); }, page),
                              0, Qt::AlignLeft);
        }
    }
    return page;
}

QWidget* EmailDetailContent::failurePage()
{
    // Read without a check, so this page may be built only in the failed state, as rebuild does.
    const EmailFailure& failure = *model_.load().failure;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("emailFailurePage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 80, 16, 0);
    column->setSpacing(8);
    auto* icon = new QLabel(page);
    icon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle"), 24, Palette::accent(), page->devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(text(QStringLiteral("Couldn't open this email"), Fonts::named(QStringLiteral("Charter-Bold"), 16),
                           Palette::primaryText(), page),
                      0, Qt::AlignHCenter);
    QLabel* message = text(failure.message(), Fonts::system(13), Palette::mutedInk(), page);
    message->setAlignment(Qt::AlignHCenter);
    column->addWidget(message);
    // The same rule as for a failed conversation, but the retry reloads the email itself. When the
    // load state then changes, rebuild replaces this page together with the button that was
    // clicked.
    if (failure.kind() == EmailFailure::Kind::network && failure.flag())
        column->addWidget(textButton(QStringLiteral("Try again"), Fonts::system(14, QFont::DemiBold),
                                     [this] { run([this] { return model_.reload(); }); }, page),
                          0, Qt::AlignHCenter);
    return page;
}

} // namespace keldra
