/*
 * Shows one email in a scroll area whose page is built anew whenever the model's load state
 * changes. Smaller changes touch less: flags and capabilities refill actionsHolder_, conversation
 * changes refill conversationHolder_, and highlights go straight to the body view. showEvent hands
 * the model its database, callback and, given a client, its service, then starts it; hideEvent
 * stops it. Buttons send their coroutines through run, and opening a Thread is queued until the
 * caller has returned. A change of appearance also builds a new page, but carries the body and the
 * conversation rows over.
 */
#include "email/views/EmailDetailContent.h"

#include "api/APIClient.h"
#include "api/catalog/EmailEndpoints.h"
#include "core/Detached.h"
#include "email/EmailDetailTexts.h"
#include "email/EmailDetailViewModel.h"
#include "email/EmailLabels.h"
#include "email/EmailLinkSafety.h"
#include "email/views/EmailBodyView.h"
#include "email/views/EmailConversationRow.h"
#include "email/views/EmailDetailParts.h"
#include "email/views/EmailThreadActionSheet.h"
#include "search/EmailRecents.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace keldra {

using namespace EmailDetailParts;

EmailDetailContent::EmailDetailContent(EmailDetailViewModel& model, Actions actions, bool showsOpenInGmail,
                                       std::shared_ptr<APIClient> apiClient, std::shared_ptr<AppDatabase> database,
                                       QWidget* parent)
    : QScrollArea(parent)
    , model_(model)
    , actions_(std::move(actions))
    , showsOpenInGmail_(showsOpenInGmail)
    , apiClient_(std::move(apiClient))
    , database_(std::move(database))
    , openURL_([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("emailDetailContent"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page is built before noticeLoaded, so onLoaded runs with the new page in place. The
    // connections end with this widget, but model_ is held by reference and has to outlive its use
    // here.
    connect(&model_, &EmailDetailViewModel::loadChanged, this, [this] {
        rebuild();
        noticeLoaded();
    });
    connect(&model_, &EmailDetailViewModel::capabilitiesChanged, this, &EmailDetailContent::rebuildActions);
    connect(&model_, &EmailDetailViewModel::flagChanged, this, &EmailDetailContent::rebuildActions);
    connect(&model_, &EmailDetailViewModel::conversationChanged, this, &EmailDetailContent::rebuildConversation);
    // Highlights change in place; a rebuild would replace the body view and lose what the reader
    // opened in it.
    connect(&model_, &EmailDetailViewModel::highlightsChanged, this, [this] {
        if (bodyView_ && model_.load().loadedDetail())
            bodyView_->setHighlights(model_.drawnHighlights(*model_.load().loadedDetail()));
    });
    connect(&model_, &EmailDetailViewModel::threadActionChanged, this, &EmailDetailContent::presentThreadAction);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EmailDetailContent::reportTitleScroll);
    connect(&Appearance::shared(), &Appearance::changed, this, &EmailDetailContent::restyle);
    rebuild();
}

EmailDetailContent::~EmailDetailContent() = default;

void EmailDetailContent::setOpenURL(std::function<void(const QUrl&)> openURL)
{
    // Stored for bodies built later and passed on to the one on show. The Open in Gmail buttons
    // read openURL_ when clicked, so they need no update.
    openURL_ = std::move(openURL);
    if (bodyView_)
        bodyView_->setOpenURL(openURL_);
}

// Takes a function, not a task, because a QCoro task begins to run as soon as its coroutine is
// called; here that happens inside the detached coroutine.
void EmailDetailContent::run(std::function<QCoro::Task<void>()> work)
{
    detach(this, [work = std::move(work)](Bound bound) -> QCoro::Task<void> {
        auto running = work();
        co_await bound(std::move(running));
    }, QStringLiteral("[EmailDetail] action"));
}

void EmailDetailContent::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    // A screen can hear a second show while it is on screen (its window brought forward): the
    // email is read once per showing.
    if (started_)
        return;
    started_ = true;
    // Service, database and callback are in place before start() begins the loading. Without a
    // client the model's service is left as it was, while the database is passed on even when
    // null.
    if (apiClient_)
        model_.setService(std::make_shared<EmailEndpoints>(apiClient_->ownedBy(&model_)));
    model_.setDatabase(database_);
    model_.setOnThreadReady([this](const QString& threadId) { openThread(threadId); });
    run([this] { return model_.start(); });
}

void EmailDetailContent::hideEvent(QHideEvent* event)
{
    QScrollArea::hideEvent(event);
    // Lets the next show start the model again.
    started_ = false;
    model_.stop();
}

// Opening a Thread can replace this screen; it happens once the caller (a poll of the model, a
// button of the sheet) has returned.
void EmailDetailContent::openThread(const QString& threadId)
{
    // With this as context, the queued call is dropped if the widget is destroyed first. threadId
    // is copied because the caller's string may be gone by then. The action is closed before
    // onOpenThread, which may take this screen away, so that callback comes last.
    QMetaObject::invokeMethod(this, [this, threadId] {
        model_.closeThreadAction();
        if (actions_.onOpenThread)
            actions_.onOpenThread(threadId);
    }, Qt::QueuedConnection);
}

// The sheet shows while the model has a Thread action; a dismissal ends the action.
void EmailDetailContent::presentThreadAction()
{
    if (!model_.threadAction()) {
        if (sheet_) {
            // Closing a visible QDialog rejects it. Disconnected first, the sheet can't run the
            // handler below for an action that has already ended.
            sheet_->disconnect(this);
            sheet_->close();
            sheet_->deleteLater();
        }
        return;
    }
    if (sheet_)
        return;
    auto* sheet = new EmailThreadActionSheet(model_, [this](const QString& threadId) { openThread(threadId); }, this);
    // The reader's own dismissal, with Escape for example, arrives here and ends the action,
    // unless the model has none left.
    connect(sheet, &QDialog::rejected, this, [this] {
        if (model_.threadAction())
            model_.closeThreadAction();
    });
    sheet_ = sheet;
    // open() returns at once instead of running its own event loop as exec() would.
    sheet->open();
}

void EmailDetailContent::noticeLoaded()
{
    // Email A followed directly by an equal A is recorded once. A, then a state without an email,
    // then A again is recorded twice, because the state between clears lastLoaded_.
    const EmailDetail* detail = model_.load().loadedDetail();
    if (!detail || (lastLoaded_ && *lastLoaded_ == *detail)) {
        if (!detail)
            lastLoaded_.reset();
        return;
    }
    // Remembered before the calls below, so a loadChanged raised by one of them would not record
    // this email again.
    lastLoaded_ = *detail;
    EmailRecents::shared().record(*detail, EmailRecents::accountEmail(detail->externalUrl));
    if (actions_.onLoaded)
        actions_.onLoaded(*detail);
}

void EmailDetailContent::reportTitleScroll(int offset)
{
    const double progress = EmailDetailTexts::titleScrollProgress(double(offset));
    // titleProgress_ starts empty, and an empty optional equals no number, so the first report
    // goes out even at 0. After that only a changed progress is passed on.
    if (titleProgress_ == progress)
        return;
    titleProgress_ = progress;
    if (actions_.onTitleScrolledAway)
        actions_.onTitleScrolledAway(progress);
}

void EmailDetailContent::rebuild()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("emailDetailPage"));
    page->setAutoFillBackground(true);
    QPalette colours = page->palette();
    colours.setColor(QPalette::Window, Palette::pageBackground());
    page->setPalette(colours);
    auto* stack = new QVBoxLayout(page);
    stack->setContentsMargins(0, 0, 0, 40);
    stack->setSpacing(0);
    // These still point into the old page, which is replaced only at the end. loadedLayout alone
    // sets them again; on the other pages they stay null, and rebuildActions and
    // rebuildConversation then return at once.
    bodyView_ = nullptr;
    actionsHolder_ = nullptr;
    conversationHolder_ = nullptr;
    const EmailDetailViewModel::Load& load = model_.load();
    switch (load.state) {
    case EmailDetailViewModel::Load::State::loading: {
        auto* holder = new QWidget(page);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(16, 80, 16, 0);
        column->addWidget(progress(QStringLiteral("Opening email…"), holder));
        column->addWidget(text(QStringLiteral("Opening email…"), Fonts::system(13), Palette::mutedInk(), holder), 0, Qt::AlignHCenter);
        stack->addWidget(holder);
        break;
    }
    case EmailDetailViewModel::Load::State::failed:
        stack->addWidget(failurePage());
        break;
    case EmailDetailViewModel::Load::State::unavailable:
        stack->addWidget(unavailablePage());
        break;
    case EmailDetailViewModel::Load::State::loaded:
        // The model has to fill the field that goes with each state: detail is read here,
        // unavailableEmail and failure in their pages.
        loadedLayout(*load.detail, *stack);
        break;
    }
    // The area stretches a short page to its viewport; the extra height goes here, so the content
    // stays at the top.
    stack->addStretch(1);
    // The old page may hold the button whose click asked for this rebuild.
    replaceScrollWidget(*this, page);
    page_ = page;
}

void EmailDetailContent::restyle()
{
    const int scrolled = verticalScrollBar()->value();
    // The body and the rows are taken out of the old page first, or they would be destroyed with
    // it. rebuild then claims them through keptOrNewBody and keptOrNewRow.
    if (bodyView_) {
        keptBody_ = bodyView_;
        keptBody_->setParent(nullptr);
    }
    if (conversationHolder_) {
        for (auto* row : conversationHolder_->findChildren<EmailConversationRow*>()) {
            row->setParent(nullptr);
            keptRows_.emplace_back(row);
        }
    }
    rebuild();
    // Whatever the new page claimed has had its pointer cleared, so these deletes only meet what
    // it didn't use; deleting null does nothing.
    delete keptBody_;
    for (const QPointer<QWidget>& row : keptRows_)
        delete row;
    keptRows_.clear();
    // The page takes its size now, so the scroll bar has its new range before the old value is
    // set. setValue clamps: 600 against a range that still ended at 0 would become 0.
    page_->adjustSize();
    verticalScrollBar()->setValue(scrolled);
}

EmailBodyView* EmailDetailContent::keptOrNewBody(const EmailDetail& detail)
{
    // keptBody_ is set only while restyle runs, so other rebuilds make a new view. Text and format
    // both have to match. Clearing the pointer keeps restyle from deleting the claimed view, and
    // show() is needed because detaching it from its parent had hidden it.
    if (keptBody_ && keptBody_->source() == EmailBodyView::Source{detail.body, detail.format}) {
        EmailBodyView* body = keptBody_;
        keptBody_ = nullptr;
        body->show();
        return body;
    }
    return new EmailBodyView(detail.body, detail.format, model_.drawnHighlights(detail), detail.externalUrl, false);
}

void EmailDetailContent::loadedLayout(const EmailDetail& detail, QVBoxLayout& stack)
{
    header(detail, stack);
    notices(detail, stack);
    EmailBodyView* body = keptOrNewBody(detail);
    body->setOpenURL(openURL_);
    bodyView_ = body;
    stack.addWidget(padded(body, 16, 12, 16, 12));
    attachments(detail, stack);
    // Both holders stay as long as the page, so their contents can be replaced alone. They have to
    // be recorded before the two rebuild calls below, which fill them through these pointers.
    auto* actionsHolder = new QWidget;
    actionsHolder->setLayout(new QVBoxLayout);
    actionsHolder->layout()->setContentsMargins(16, 12, 16, 0);
    actionsHolder_ = actionsHolder;
    stack.addWidget(actionsHolder);
    auto* conversationHolder = new QWidget;
    conversationHolder->setLayout(new QVBoxLayout);
    conversationHolder->layout()->setContentsMargins(0, 12, 0, 0);
    conversationHolder_ = conversationHolder;
    stack.addWidget(conversationHolder);
    rebuildActions();
    rebuildConversation();
}

void EmailDetailContent::header(const EmailDetail& detail, QVBoxLayout& stack)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(4);
    QLabel* title = text(EmailDetailTexts::subject(detail.subject), Fonts::named(QStringLiteral("Charter-Bold"), 22),
                         Palette::ink(), holder, true);
    title->setObjectName(QStringLiteral("emailSubject"));
    column->addWidget(title);
    column->addWidget(text(emailSenderName(detail.from), Fonts::system(15, QFont::DemiBold), Palette::labelGrey(), holder));
    column->addWidget(text(detail.from, Fonts::system(12), Palette::faintInk(), holder, true));
    const auto recipients = [&](const char* label, const std::vector<QString>& list) {
        if (list.empty())
            return;
        QStringList names(list.begin(), list.end());
        QLabel* line = text(QString::fromLatin1(label) + QStringLiteral(": ") + names.join(QStringLiteral(", ")),
                            Fonts::system(12), Palette::faintInk(), holder, true);
        // Leaves room for two lines: with a line spacing of 15 the limit is 30 pixels, and the
        // rest of a long list is cut off.
        line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2);
        column->addWidget(line);
    };
    recipients("To", detail.to);
    recipients("Cc", detail.cc);
    column->addWidget(text(emailDateTime(detail.date), Fonts::system(12), Palette::faintInk(), holder));
    column->addWidget(text(EmailDetailTexts::accountLine(detail.externalUrl), Fonts::system(12), Palette::faintInk(), holder));
    stack.addWidget(holder);
}

void EmailDetailContent::notices(const EmailDetail& detail, QVBoxLayout& stack)
{
    // This notice and the one about length are independent, so a shortened copy can show both.
    if (const auto copy = EmailDetailTexts::copyNotice(detail)) {
        QString button;
        std::function<void()> action;
        switch (EmailDetailTexts::copyNoticeAction(detail)) {
        case EmailDetailTexts::NoticeAction::reconnect:
            button = QStringLiteral("Reconnect Gmail");
            action = actions_.onReconnect;
            break;
        case EmailDetailTexts::NoticeAction::tryAgain:
            button = QStringLiteral("Try again");
            action = [this] { run([this] { return model_.reload(); }); };
            break;
        case EmailDetailTexts::NoticeAction::none:
            break;
        }
        stack.addWidget(padded(noticeRow(QStringLiteral("clock.arrow.circlepath"), *copy, button, action, nullptr), 16, 12, 16, 0));
    }
    if (detail.truncated)
        stack.addWidget(padded(noticeRow(QStringLiteral("scissors"),
                                         QStringLiteral("This is a long message. Keldra is showing the first part."), {}, {},
                                         nullptr),
                               16, 12, 16, 0));
}

void EmailDetailContent::attachments(const EmailDetail& detail, QVBoxLayout& stack)
{
    // Checked before emptiness, because an incomplete list may be empty although the email has
    // attachments. Only a complete, empty list shows nothing.
    if (!detail.attachmentListComplete()) {
        stack.addWidget(padded(text(QStringLiteral("Attachment details aren't available for this copy."), Fonts::system(12),
                                    Palette::faintInk(), nullptr),
                               16, 0, 16, 0));
        return;
    }
    if (detail.attachments.empty())
        return;
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 4, 16, 0);
    column->setSpacing(4);
    column->addWidget(text(QStringLiteral("ATTACHMENTS"), Fonts::system(12, QFont::DemiBold), Palette::faintInk(), holder));
    for (const EmailAttachment& attachment : detail.attachments) {
        auto* row = new QWidget(holder);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        auto* icon = new QLabel(row);
        icon->setPixmap(Symbols::pixmap(QStringLiteral("paperclip"), 13, Palette::labelGrey(), row->devicePixelRatioF()));
        line->addWidget(icon);
        // Without a filename the type is shown, such as application/pdf, and without either a
        // plain "Attachment".
        const QString name = attachment.filename ? *attachment.filename
            : attachment.mimeType                ? *attachment.mimeType
                                                 : QStringLiteral("Attachment");
        QLabel* label = text(name, Fonts::system(13), Palette::labelGrey(), row);
        label->setObjectName(QStringLiteral("emailAttachment"));
        line->addWidget(label, 1);
        column->addWidget(row);
    }
    column->addWidget(text(QStringLiteral("Keldra can see that these exist. It doesn't read what's inside them."),
                           Fonts::system(11), Palette::faintInk(), holder));
    stack.addWidget(holder);
}

} // namespace keldra
