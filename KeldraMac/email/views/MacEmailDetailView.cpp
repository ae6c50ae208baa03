/*
 * Turns a tab's item id into an email reference and builds one of two pages from it: the email's
 * content, driven by a view model, or a fixed failure page. On the failure page the model and the
 * content both stay null, so users of those accessors must expect that. Once an email has loaded,
 * the content calls back and the tab's link and title are written to the app state.
 */
#include "email/views/MacEmailDetailView.h"

#include "app/AppState.h"
#include "app/MacTab.h"
#include "app/Navigation.h"
#include "core/Graphemes.h"
#include "email/EmailDetailViewModel.h"
#include "email/EmailLinkSafety.h"
#include "email/views/EmailDetailContent.h"
#include "email/views/EmailDetailParts.h"
#include "sync/ShapeSyncManager.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QLabel>
#include <QVBoxLayout>

namespace keldra {

MacEmailDetailView::MacEmailDetailView(QString itemId, QString tabId, const MacViewEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , itemId_(std::move(itemId))
    , tabId_(std::move(tabId))
    , env_(env)
{
    const auto ref = emailRef(itemId_);
    if (!ref) {
        failurePage();
        return;
    }
    model_ = std::make_unique<EmailDetailViewModel>(*ref, std::nullopt, std::nullopt);
    EmailDetailContent::Actions actions;
    actions.onReconnect = [this] { env_.navigation.openSettings(MacSettingsSection::email); };
    actions.onOpenThread = [this](const QString& threadId) {
        env_.appState.openTab(MacSection::read, threadId, QStringLiteral("Thread"), MacViewHint::default_);
    };
    actions.onLoaded = [this](const EmailDetail& detail) { loaded(detail); };
    const auto sync = env_.shapeSyncManager();
    // The content works on a reference to the model and its callbacks capture this view, so it
    // must not outlive either. Without a sync manager it gets a null database.
    content_ = new EmailDetailContent(*model_, std::move(actions), false, env_.apiClient(),
                                      sync ? sync->database() : nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_);
}

// Left to QWidget, the content would be deleted as a child only after this class's members, the
// model among them. On the failure page content_ is null and the delete does nothing.
MacEmailDetailView::~MacEmailDetailView()
{
    // The screen goes before the model it shows.
    delete content_;
}

// For example, "acc:m:1" gives account "acc" and message "m:1", while "acc", "acc:" and ":m:1"
// give none: an empty side ends the search instead of trying a later colon.
std::optional<EmailRef> MacEmailDetailView::emailRef(const QString& itemId)
{
    // A colon that a mark or joiner extends is part of another character, not a colon on its own.
    for (qsizetype i = 0; i < itemId.size(); ++i) {
        if (itemId[i] != u':' || !isCharacterBoundary(itemId, i) || !isCharacterBoundary(itemId, i + 1))
            continue;
        const QString accountId = itemId.left(i);
        const QString messageId = itemId.mid(i + 1);
        if (accountId.isEmpty() || messageId.isEmpty())
            return std::nullopt;
        return EmailRef{accountId, messageId};
    }
    return std::nullopt;
}

void MacEmailDetailView::loaded(const EmailDetail& detail)
{
    // A copy of the whole map is changed and then set again. An email without a usable address
    // erases the tab's entry, so a link from an earlier load does not linger.
    auto links = env_.appState.emailTabLinks();
    if (const auto gmail = EmailLinkSafety::webAddress(detail.externalUrl))
        links[tabId_] = *gmail;
    else
        links.erase(tabId_);
    env_.appState.setEmailTabLinks(std::move(links));
    const QString title = detail.subject.isEmpty() ? QStringLiteral("Email") : detail.subject;
    // A reload under the same title leaves the tab alone.
    for (const MacTab& tab : env_.appState.tabs()) {
        if (tab.id == tabId_ && tab.title == title)
            return;
    }
    env_.appState.replaceTabItem(tabId_, itemId_, title, std::nullopt);
}

void MacEmailDetailView::failurePage()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addStretch(1);
    auto* icon = new QLabel(this);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = EmailDetailParts::text(QStringLiteral("This email can't be opened"),
                                           Fonts::named(QStringLiteral("Charter-Bold"), 16), Palette::primaryText(), this);
    title->setObjectName(QStringLiteral("email-unopenable-title"));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    QLabel* message = EmailDetailParts::text(QStringLiteral("Its reference is not one Keldra recognises."), Fonts::system(13),
                                             Palette::mutedInk(), this);
    layout->addWidget(message, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // The icon's pixmap and the text colours are fixed when set, so they are set again on each
    // change of appearance. The icon is the connection's context, which ends the connection when
    // the icon is deleted.
    const auto restyle = [this, icon, title, message] {
        icon->setPixmap(Symbols::pixmap(QStringLiteral("exclamationmark.triangle"), 24, Palette::accent(), devicePixelRatioF()));
        Labels::setTextColor(*title, Palette::primaryText());
        Labels::setTextColor(*message, Palette::mutedInk());
    };
    restyle();
    connect(&Appearance::shared(), &Appearance::changed, icon, restyle);
}

} // namespace keldra
