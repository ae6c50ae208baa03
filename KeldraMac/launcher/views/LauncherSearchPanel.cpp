/*
 * Shows one search field over two kinds of results: local items from model_ and emails from
 * controller_, with recently opened emails in place of the latter while the query is blank. Typing
 * feeds both sources, and their signals come back either to render, which redraws only the texts
 * and buttons, or to renderRows, which rebuilds the list and then calls render. appear connects
 * the panel to the current session and disappear undoes that, so the two belong around each
 * showing. Opening and dismissing are left to the callbacks in actions_, which may be unset.
 */
#include "launcher/views/LauncherSearchPanel.h"

#include "api/APIClient.h"
#include "api/catalog/EmailEndpoints.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "launcher/views/LauncherEmailRow.h"
#include "people/ContactsStore.h"
#include "search/EmailRecents.h"
#include "search/MacBrowseCatalogLoader.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace keldra {

namespace {

QPushButton* panelButton(const QString& objectName, const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Fonts::system(12, QFont::DemiBold));
    return button;
}

} // namespace

// rows_ starts without a parent and gets one from the scroll area below. It has to be initialised
// before rowsLayout_, which installs itself on it. recents may be null, and the panel then shows
// no recents.
LauncherSearchPanel::LauncherSearchPanel(Client client, Defaults& defaults, Actions actions, EmailRecents* recents,
                                         QWidget* parent)
    : QWidget(parent)
    , client_(std::move(client))
    , defaults_(defaults)
    , actions_(std::move(actions))
    , recents_(recents)
    , field_(new QLineEdit(this))
    , status_(Labels::plainText(QStringLiteral("launcher-search-status"), Fonts::system(12), this))
    , recentsTitle_(Labels::plainText(QStringLiteral("launcher-search-recents"), Fonts::system(11, QFont::DemiBold), this))
    , notices_(Labels::plainText(QStringLiteral("launcher-search-notices"), Fonts::system(11), this))
    , switchMode_(panelButton(QStringLiteral("launcher-search-gmail"), tr("Search Gmail instead"), this))
    , rows_(new QWidget)
    , rowsLayout_(new QVBoxLayout(rows_))
    , moreStatus_(Labels::plainText(QStringLiteral("launcher-search-more-status"), Fonts::system(11), this))
    , more_(panelButton(QStringLiteral("launcher-search-more"), tr("Show more"), this))
{
    setObjectName(QStringLiteral("launcher-search"));
    setWindowTitle(tr("Search"));
    resize(640, 460);
    field_->setObjectName(QStringLiteral("launcher-search-field"));
    field_->setPlaceholderText(tr("Search"));
    field_->setFont(Fonts::system(18));
    field_->setFrame(false);
    field_->setClearButtonEnabled(true);
    status_->setWordWrap(true);
    notices_->setWordWrap(true);
    moreStatus_->setWordWrap(true);

    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    // This stretch stays the last item of the layout and pushes the rows to the top. Rows are
    // inserted before it, and renderRows clears the list down to it.
    rowsLayout_->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("launcher-search-results"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(rows_);
    // QScrollArea::setWidget turns this on for the widget it is given, so it must be turned off
    // after that call. The background painted by paintEvent then shows through behind the rows.
    rows_->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(8);
    layout->addWidget(field_);
    layout->addWidget(status_);
    layout->addWidget(notices_);
    layout->addWidget(switchMode_, 0, Qt::AlignLeft);
    recentsTitle_->setText(tr("Recently opened"));
    layout->addWidget(recentsTitle_);
    layout->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout;
    footer->addWidget(moreStatus_, 1);
    footer->addWidget(more_);
    layout->addLayout(footer);

    // The controller gets the query without its outer spaces, the model the text as typed.
    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        controller_.update(text.trimmed(), pageSize);
        model_.setQuery(text);
    });
    connect(&model_, &MacSearchModel::changed, this, &LauncherSearchPanel::renderRows);
    connect(&ContactsStore::shared(), &ContactsStore::contactsChanged, this,
            [this] { model_.setPeople(ContactsStore::shared().people()); });
    connect(field_, &QLineEdit::returnPressed, this, &LauncherSearchPanel::openFirst);
    connect(switchMode_, &QPushButton::clicked, this, [this] { controller_.switchToGmail(); });
    // render hides this button while a page is loading, so a second click can't ask for the same
    // page again. After a failure the button is back with another title and runs the same call.
    connect(more_, &QPushButton::clicked, this, [this] {
        detach(this, [this](Bound bound) -> QCoro::Task<void> { co_await bound(controller_.loadMore()); },
               QStringLiteral("LauncherSearch"));
    });
    // These change the texts and buttons around the list, not its items, so render is enough and
    // the rows keep their widgets.
    for (auto signal : {&EmailSearchController::phaseChanged, &EmailSearchController::resultsChanged,
                        &EmailSearchController::failureChanged, &EmailSearchController::loadingMoreChanged,
                        &EmailSearchController::capabilitiesChanged, &EmailSearchController::modeOverrideChanged})
        connect(&controller_, signal, this, &LauncherSearchPanel::render);
    connect(&controller_, &EmailSearchController::itemsChanged, this, &LauncherSearchPanel::renderRows);
    // A new query can switch between recents and results without a change of items, so the rows
    // are rebuilt for it too.
    connect(&controller_, &EmailSearchController::queryChanged, this, &LauncherSearchPanel::renderRows);
    if (recents_)
        connect(recents_, &EmailRecents::itemsChanged, this, &LauncherSearchPanel::renderRows);
    connect(&Appearance::shared(), &Appearance::changed, this, &LauncherSearchPanel::applyColors);
    // The colours are set once by hand here, as the signal comes only on a later change.
    applyColors();
    renderRows();
}

LauncherSearchPanel::~LauncherSearchPanel() = default;

// Call it at each showing. A missing client provider and one that returns null both count as
// signed out. The order matters: the capability store is set before the cached capabilities are
// read from it, and the service before refreshCapabilities is started.
void LauncherSearchPanel::appear()
{
    controller_.setPreferredMode(EmailSearchMode::meaning);
    controller_.setCapabilityStore(&defaults_);
    controller_.loadCachedCapabilities();
    const std::shared_ptr<APIClient> client = client_ ? client_() : nullptr;
    if (!client) {
        // Signed out: nothing is searched with an earlier session's client.
        controller_.setService(nullptr);
        return;
    }
    controller_.setService(std::make_shared<EmailEndpoints>(client->ownedBy(this)));
    model_.setServer(client);
    // Hands over the people already held; those that the load below brings in arrive through
    // contactsChanged.
    model_.setPeople(ContactsStore::shared().people());
    loadCatalog();
    detach(this, [client](Bound bound) -> QCoro::Task<void> {
        co_await bound(ContactsStore::shared().loadIfNeeded(client));
    }, QStringLiteral("LauncherSearch"));
    detach(this, [this](Bound bound) -> QCoro::Task<void> { co_await bound(controller_.refreshCapabilities()); },
           QStringLiteral("LauncherSearch"));
    field_->setFocus();
}

void LauncherSearchPanel::focusField()
{
    field_->setFocus();
    field_->selectAll();
}

// Clearing the field comes first: its textChanged still passes an empty query to the controller
// and the model, and the cancels after it then also cover whatever that started. Dropping the
// server last leaves the model without this session's client until appear sets one again.
void LauncherSearchPanel::disappear()
{
    field_->clear();
    controller_.cancel();
    model_.cancelSearches();
    model_.setServer(nullptr);
}

// Reads the catalog through the database's queue and hands it to the model once the read is done.
// The reading function captures nothing and touches only the connection it is given, so the
// panel's state is used only after the await. Without a database the model keeps the catalog it
// has.
void LauncherSearchPanel::loadCatalog()
{
    const std::shared_ptr<AppDatabase> database = actions_.database ? actions_.database() : nullptr;
    if (!database)
        return;
    detach(this, [this, database](Bound bound) -> QCoro::Task<void> {
        auto reading = database->dbQueue()->readAsync(
            [](SQLite::Database& db) { return mac_browse_catalog::load(db); });
        // refreshLocalSections has to follow setCatalog, so that a query typed while the read was
        // running is matched against the new catalog.
        MacBrowseCatalog catalog = co_await bound(std::move(reading));
        model_.setCatalog(std::move(catalog));
        model_.refreshLocalSections();
    }, QStringLiteral("LauncherSearch"));
}

// Adds a button for each local row that holds a MacBrowseItem, skipping other kinds, from the top
// of the layout. The returned index is the number of buttons added, which is where the email rows
// go: after three items it is 3.
int LauncherSearchPanel::addItemRows()
{
    int index = 0;
    for (const MacSearchSection& section : model_.localSections()) {
        for (const MacSearchRow& row : section.rows) {
            const auto* item = std::get_if<MacBrowseItem>(&row.value);
            if (!item)
                continue;
            // simplified turns line breaks and runs of spaces into single spaces, so the subtitle
            // stays on the button's one line: "Q3\n plan" becomes "Q3 plan".
            const QString line = item->subtitle.isEmpty()
                ? item->displayTitle()
                : item->displayTitle() + QStringLiteral("  ·  ") + item->subtitle.simplified();
            auto* button = panelButton(QStringLiteral("launcher-search-item"), line, rows_);
            button->setAccessibleName(item->displayTitle());
            button->setFont(Fonts::system(13));
            button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 4px;"));
            // The row is captured by value, as the button outlives this loop and a reference into
            // the sections might not stay valid until the click.
            connect(button, &QPushButton::clicked, this, [this, row] {
                const std::optional<LauncherAction> opened = model_.open(row);
                if (opened && actions_.open)
                    actions_.open(*opened);
            });
            rowsLayout_->insertWidget(index++, button);
            // A child created under a visible parent starts hidden, so it is shown explicitly.
            button->show();
        }
    }
    return index;
}

void LauncherSearchPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (actions_.dismiss)
            actions_.dismiss();
        return;
    }
    // The base class ignores keys it has no use for, which lets them go on to the parent widget.
    QWidget::keyPressEvent(event);
}

void LauncherSearchPanel::closeEvent(QCloseEvent* event)
{
    if (actions_.dismiss)
        actions_.dismiss();
    QWidget::closeEvent(event);
}

void LauncherSearchPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::pageBackground());
}

// Palettes hold copies of the colours, so this runs again whenever the appearance changes. The
// closing update is for paintEvent, which reads its colour only as it paints.
void LauncherSearchPanel::applyColors()
{
    Labels::setTextColor(*field_, Palette::strongText());
    Labels::setTextColor(*status_, Palette::mutedInk());
    Labels::setTextColor(*recentsTitle_, Palette::faintInk());
    Labels::setTextColor(*notices_, Palette::mutedInk());
    Labels::setTextColor(*moreStatus_, Palette::faintInk());
    for (QPushButton* button : {switchMode_, more_}) {
        QPalette colors = button->palette();
        colors.setColor(QPalette::ButtonText, Palette::accent());
        button->setPalette(colors);
    }
    // Starts from the field's current palette so that its other roles are kept. The field's base
    // matches the panel's background, which makes the frameless field blend into it.
    QPalette colors = field_->palette();
    colors.setColor(QPalette::Base, Palette::pageBackground());
    colors.setColor(QPalette::PlaceholderText, Palette::faintInk());
    field_->setPalette(colors);
    update();
}

// While searching, the text follows the mode that the current query selects; with results, it
// follows the mode that was actually run. A failed status must carry its failure, since it is
// dereferenced without a check.
QString LauncherSearchPanel::statusText() const
{
    using Kind = EmailSearchController::Status::Kind;
    const EmailSearchController::Status status = controller_.status();
    const QString query = controller_.query().trimmed();
    const bool gmail = controller_.mode(query) == EmailSearchMode::gmail;
    switch (status.kind) {
    case Kind::idle:
        return controller_.isAvailable() == false ? tr("Email search isn't available yet.")
                                                  : tr("Type at least two characters to search your email.");
    case Kind::searching:
        return gmail ? tr("Searching Gmail…") : tr("Searching by meaning…");
    case Kind::results:
        return controller_.executedMode() == EmailSearchMode::gmail ? tr("Gmail search") : tr("Meaning search");
    case Kind::noResults:
        return tr("No emails matched “%1”.").arg(query);
    case Kind::accountsUnavailable:
        return controller_.needsReconnect() ? tr("Reconnect your Gmail account to search it.")
                                            : tr("Gmail didn't answer. Try again in a moment.");
    case Kind::notIndexed:
        return tr("Your email isn't indexed for meaning search yet.");
    case Kind::meaningUnavailable:
        return tr("Meaning search isn't available yet.");
    case Kind::failed:
        return status.failure->message();
    }
    return {};
}

// Redraws what surrounds the rows from the controller's state. If the account labels on the rows
// are out of date, it leaves the work to renderRows, which calls back here once they match.
void LauncherSearchPanel::render()
{
    // The known accounts arrive after the items they label.
    if (rowsShowAccount() != rowsShowAccount_) {
        renderRows();
        return;
    }
    using Kind = EmailSearchController::Status::Kind;
    const Kind kind = controller_.status().kind;
    status_->setText(statusText());
    // Gmail is offered only in the two states where meaning search itself can't answer, not after
    // an empty result or a failure.
    switchMode_->setVisible(kind == Kind::notIndexed || kind == Kind::meaningUnavailable);
    renderNotices();
    // The order sets the priority: loading hides an earlier failure, and a failure hides the
    // end-of-results line. That line needs results without a next cursor.
    if (controller_.isLoadingMore())
        moreStatus_->setText(tr("Loading more…"));
    else if (controller_.loadMoreFailure())
        moreStatus_->setText(controller_.loadMoreFailure()->message());
    else if (kind == Kind::results && !controller_.nextCursor())
        moreStatus_->setText(tr("That's everything this search found."));
    else
        moreStatus_->clear();
    more_->setText(controller_.loadMoreFailure() ? tr("Try again") : tr("Show more"));
    more_->setVisible(kind == Kind::results && controller_.nextCursor() && !controller_.isLoadingMore());
}

void LauncherSearchPanel::renderNotices()
{
    QStringList lines;
    if (controller_.queryUsesGmailOperators())
        lines << tr("Using Gmail search because your query has Gmail operators.");
    // Accounts that failed are named only beside results, which would otherwise look complete; in
    // other states the status text stands alone.
    if (controller_.status().kind == EmailSearchController::Status::Kind::results) {
        for (const EmailAccountState& account : controller_.unavailableAccounts())
            lines << tr("Couldn't search %1.").arg(account.accountEmail);
    }
    if (const std::optional<QString> coverage = controller_.coverageText())
        lines << *coverage;
    notices_->setText(lines.join(u'\n'));
    notices_->setVisible(!lines.isEmpty());
}

// A query of spaces alone counts as blank, in line with the trimmed text that the controller
// receives.
bool LauncherSearchPanel::showsRecents() const
{
    return recents_ && !recents_->items().empty() && controller_.query().trimmed().isEmpty();
}

// Rebuilds the whole list: local items first, then recents or found emails.
void LauncherSearchPanel::renderRows()
{
    // Later: opening a row can clear the results from inside that row's own click.
    while (rowsLayout_->count() > 1) {
        QLayoutItem* item = rowsLayout_->takeAt(0);
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const bool recents = showsRecents();
    recentsTitle_->setVisible(recents);
    // Stored before render is called: render compares it with a fresh value and would otherwise
    // call back here without end.
    rowsShowAccount_ = rowsShowAccount();
    addRows(recents ? recents_->items() : controller_.items(), rowsShowAccount_, addItemRows());
    render();
}

// Account labels are worth showing only when more than one account is involved. Recents are
// counted by the distinct addresses on their items, results by the known accounts, even if the
// items found so far come from just one.
bool LauncherSearchPanel::rowsShowAccount() const
{
    QSet<QString> accounts;
    if (showsRecents()) {
        for (const EmailSearchItem& item : recents_->items())
            accounts.insert(item.accountEmail);
    } else {
        for (const EmailAccountState& account : controller_.knownAccounts())
            accounts.insert(account.accountId);
    }
    return accounts.size() > 1;
}

// Inserts the emails from index on, which keeps them below the local items and above the stretch.
void LauncherSearchPanel::addRows(const std::vector<EmailSearchItem>& items, bool showAccount, int index)
{
    for (const EmailSearchItem& item : items) {
        auto* row = new LauncherEmailRow(item, showAccount, rows_);
        connect(row, &LauncherEmailRow::opened, this, [this](const EmailSearchItem& opened) {
            if (actions_.openEmail)
                actions_.openEmail(opened);
        });
        rowsLayout_->insertWidget(index++, row);
        row->show();
    }
}

// Return follows the order of the list: a local row comes before an email. Once a local row is
// found the search ends there, even if the model gives no action for it.
void LauncherSearchPanel::openFirst()
{
    for (const MacSearchSection& section : model_.localSections()) {
        if (!section.rows.empty() && actions_.open) {
            if (const std::optional<LauncherAction> opened = model_.open(section.rows.front()))
                actions_.open(*opened);
            return;
        }
    }
    // Makes the same choice as renderRows, so Return opens the email that stands first on screen.
    const std::vector<EmailSearchItem>& items = showsRecents() ? recents_->items() : controller_.items();
    if (!items.empty() && actions_.openEmail)
        actions_.openEmail(items.front());
}

} // namespace keldra
