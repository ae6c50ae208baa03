/*
 * Builds the page once, then redraws its four lists from the store whenever the store reports a
 * change. Typed text goes from a field through an add handler to the store, which either accepts
 * it or throws a NotebookSetupError whose sentence appears in the one problem label. Removals also
 * go to the store, and their rows disappear when its change signal triggers the rebuild. Only a
 * rename in progress lives in the view itself, so that it survives such a rebuild.
 */
#include "notebooks/views/NotebookSetupSettingsView.h"

#include "codebase/ManagedCodebaseService.h"
#include "codebase/views/CodebaseSettingsView.h"
#include "codebase/views/OpenPanelPicker.h"
#include "core/PlatformWords.h"
#include "core/SpacesAndTabs.h"
#include "notebooks/NotebookSetupError.h"
#include "notebooks/NotebookSetupStore.h"
#include "notebooks/views/NotebookAgentBudgetCard.h"
#include "ui/MacSettingsCard.h"
#include "ui/MacSettingsPage.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace keldra {

namespace {

QLabel* setupSmallText(const QString& objectName, const QString& text, QWidget* parent)
{
    return PaletteWidgets::paragraph(objectName, text, Fonts::system(12), &Palette::mutedInk, parent);
}

QLabel* setupHeading(const QString& objectName, const QString& text, QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(objectName, Fonts::named(QStringLiteral("Charter-Bold"), 14), &Palette::ink, parent);
    label->setText(text);
    return label;
}

QLabel* setupValue(const QString& objectName, const QString& text, QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(objectName, monospacedFont(13), &Palette::ink, parent);
    label->setText(text);
    return label;
}

QPushButton* setupButton(const QString& objectName, const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    // Inside a dialog, Return would otherwise press an auto-default button, while here Return
    // belongs to the text fields.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* setupField(const QString& objectName, const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    return field;
}

// Items are centred vertically unless added with an alignment of their own.
QHBoxLayout* setupRowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QVBoxLayout* setupLines(QWidget* first, QWidget* second)
{
    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    lines->addWidget(first);
    lines->addWidget(second);
    return lines;
}

// Each list gets a layout of its own inside the card's column, so rebuildLists() can empty and
// refill it without disturbing the headings, fields and notes around it.
QVBoxLayout* setupRowList(QVBoxLayout& column)
{
    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    column.addLayout(rows);
    return rows;
}

} // namespace

NotebookSetupSettingsView::NotebookSetupSettingsView(std::shared_ptr<APIClient> client, NotebookSetupStore& store,
                                                     std::shared_ptr<CodebasePicking> picker,
                                                     CodebaseDesignController* codebase, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , picker_(picker ? std::move(picker) : std::make_shared<OpenPanelPicker>(this))
{
    // The content has to be built before the calls further down: rebuildLists(), syncAddButtons()
    // and setProblem() use the row layouts, fields and label it creates, which are null until
    // then.
    page_ = new MacSettingsPage(QStringLiteral("Setup"), buildContent(std::move(client), codebase), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    // This connection is what makes added and removed entries show, because those handlers change
    // the store and leave the lists alone.
    connect(&store_, &NotebookSetupStore::setupChanged, this, &NotebookSetupSettingsView::rebuildLists);
    rebuildLists();
    syncAddButtons();
    setProblem(std::nullopt);
}

NotebookSetupSettingsView::~NotebookSetupSettingsView() = default;

QWidget* NotebookSetupSettingsView::buildContent(std::shared_ptr<APIClient> client, CodebaseDesignController* codebase)
{
    // No parent is given because the page that receives this widget is constructed from it and
    // does not exist yet.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new CodebaseSettingsView(ManagedCodebaseService::shared(), codebase, content));
    column->addWidget(setupSmallText(
        QStringLiteral("notebook-setup.intro"),
        QStringLiteral("Every notebook gets everything below: the same folders, packages and access, with nothing to "
                       "choose per notebook. Changes apply the next time a notebook's Python starts."),
        content));
    column->addWidget(buildFoldersCard(content));
    column->addWidget(buildPackagesCard(content));
    column->addWidget(buildAccessCard(content));
    budget_ = new NotebookAgentBudgetCard(std::move(client), content);
    column->addWidget(budget_);
    // One label serves the package, host and tunnel adds, so a new failure replaces the last
    // sentence and any later success among the three clears it.
    problem_ = PaletteWidgets::text(QStringLiteral("notebook-setup.problem"), Fonts::system(12), &Palette::accent, content);
    problem_->setWordWrap(true);
    column->addWidget(problem_);
    return content;
}

QWidget* NotebookSetupSettingsView::buildFoldersCard(QWidget* parent)
{
    auto* card = new MacSettingsCard(QStringLiteral("FOLDERS"), parent);
    card->setObjectName(QStringLiteral("notebook-setup.folders"));
    folderRows_ = setupRowList(card->content());
    noFolders_ = setupSmallText(QStringLiteral("notebook-setup.folders.none"), QStringLiteral("None yet."), card);
    card->content().addWidget(noFolders_);
    addFolder_ = setupButton(QStringLiteral("notebook-setup.folders.add"), QStringLiteral("Add Folder\u2026"), card);
    card->content().addWidget(addFolder_, 0, Qt::AlignLeft);
    card->content().addWidget(setupSmallText(
        QStringLiteral("notebook-setup.folders.note"),
        PlatformWords::local(QStringLiteral("Each folder is read-only in every notebook at /data/<name>; a notebook can never change it. "
                       "Their locations stay on this Mac.")),
        card));
    connect(addFolder_, &QPushButton::clicked, this, &NotebookSetupSettingsView::chooseFolder);
    return card;
}

QWidget* NotebookSetupSettingsView::buildPackagesCard(QWidget* parent)
{
    auto* card = new MacSettingsCard(QStringLiteral("PACKAGES"), parent);
    card->setObjectName(QStringLiteral("notebook-setup.packages"));
    packageRows_ = setupRowList(card->content());
    packageField_ = setupField(QStringLiteral("notebook-setup.packages.field"),
                               QStringLiteral("polars, statsmodels>=0.14"), card);
    addPackage_ = setupButton(QStringLiteral("notebook-setup.packages.add"), QStringLiteral("Add"), card);
    card->content().addWidget(entryRow(packageField_, addPackage_, card));
    card->content().addWidget(setupSmallText(
        QStringLiteral("notebook-setup.packages.note"),
        PlatformWords::local(QStringLiteral("Installed in every notebook when its Python starts, downloaded once for this Mac. Versions "
                       "aren't pinned unless you type one.")),
        card));
    // Button and Return share one handler. Return does not depend on the button being enabled, so
    // blank text can reach the store this way and its check decides.
    const auto add = [this] { addText(*packageField_, &NotebookSetupStore::addPackage); };
    connect(addPackage_, &QPushButton::clicked, this, add);
    connect(packageField_, &QLineEdit::returnPressed, this, add);
    return card;
}

QWidget* NotebookSetupSettingsView::buildAccessCard(QWidget* parent)
{
    auto* card = new MacSettingsCard(QStringLiteral("ACCESS"), parent);
    card->setObjectName(QStringLiteral("notebook-setup.access"));
    QVBoxLayout& column = card->content();
    column.addWidget(setupHeading(QStringLiteral("notebook-setup.hosts.heading"), QStringLiteral("Hosts"), card));
    hostRows_ = setupRowList(column);
    hostField_ = setupField(QStringLiteral("notebook-setup.hosts.field"),
                            QStringLiteral("data.example.org or *.example.org"), card);
    addHost_ = setupButton(QStringLiteral("notebook-setup.hosts.add"), QStringLiteral("Add"), card);
    column.addWidget(entryRow(hostField_, addHost_, card));
    column.addWidget(setupSmallText(QStringLiteral("notebook-setup.hosts.note"),
                                    QStringLiteral("Reached over HTTPS, as well as PyPI. Nothing else is reachable."), card));
    column.addWidget(PaletteWidgets::divider(&Palette::faintHairline, card));
    column.addWidget(setupHeading(QStringLiteral("notebook-setup.tunnels.heading"), QStringLiteral("Tunnels"), card));
    tunnelRows_ = setupRowList(column);
    addTunnelEntry(column, card);
    column.addWidget(setupSmallText(QStringLiteral("notebook-setup.tunnels.note"),
                                    QStringLiteral("For databases and other services that don't go through a web proxy."),
                                    card));
    column.addWidget(setupSmallText(
        QStringLiteral("notebook-setup.access.note"),
        QStringLiteral("Every notebook, and the AI working in any notebook, can use every host and tunnel here. Keldra "
                       "stores no credentials: keep short-lived tokens in your own code or files."),
        card));
    const auto add = [this] { addText(*hostField_, &NotebookSetupStore::addHost); };
    connect(addHost_, &QPushButton::clicked, this, add);
    connect(hostField_, &QLineEdit::returnPressed, this, add);
    return card;
}

// Field and button arrive as children of the card, and adding them to this layout makes them
// children of the row.
QWidget* NotebookSetupSettingsView::entryRow(QLineEdit* field, QPushButton* add, QWidget* parent)
{
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = setupRowLayout(row);
    layout->addWidget(field, 1);
    layout->addWidget(add);
    // textChanged also fires when code changes the text, so clearing a field after a successful
    // add disables its button again. The slot reads the package, host and tunnel fields together,
    // so no field may have its text set until all of them are built.
    connect(field, &QLineEdit::textChanged, this, &NotebookSetupSettingsView::syncAddButtons);
    return row;
}

// The tunnel fields have no Return action: only the button adds.
void NotebookSetupSettingsView::addTunnelEntry(QVBoxLayout& column, QWidget* parent)
{
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = setupRowLayout(row);
    tunnelName_ = setupField(QStringLiteral("notebook-setup.tunnels.name"), QStringLiteral("Name"), row);
    tunnelName_->setFixedWidth(90);
    tunnelHost_ = setupField(QStringLiteral("notebook-setup.tunnels.host"), QStringLiteral("db.internal.example.com"), row);
    tunnelPort_ = setupField(QStringLiteral("notebook-setup.tunnels.port"), QStringLiteral("Port"), row);
    tunnelPort_->setFixedWidth(56);
    tunnelLocalPort_ = setupField(QStringLiteral("notebook-setup.tunnels.local"), QStringLiteral("Local"), row);
    tunnelLocalPort_->setFixedWidth(56);
    addTunnel_ = setupButton(QStringLiteral("notebook-setup.tunnels.add"), QStringLiteral("Add"), row);
    for (QLineEdit* field : {tunnelName_, tunnelHost_, tunnelPort_, tunnelLocalPort_}) {
        // The host field takes the spare width, and the other three keep their fixed widths.
        layout->addWidget(field, field == tunnelHost_ ? 1 : 0);
        connect(field, &QLineEdit::textChanged, this, &NotebookSetupSettingsView::syncAddButtons);
    }
    layout->addWidget(addTunnel_);
    connect(addTunnel_, &QPushButton::clicked, this, &NotebookSetupSettingsView::addTunnelFromFields);
    column.addWidget(row);
}

// Rows are made afresh from the store each time, so nothing may hold on to a row across a call.
// Anything a row must remember, such as a half-typed folder name, has to be kept in a member.
void NotebookSetupSettingsView::rebuildLists()
{
    const NotebookSetup& setup = store_.setup();
    for (QVBoxLayout* rows : {folderRows_, packageRows_, hostRows_, tunnelRows_})
        discardLayoutItems(*rows);
    for (const NotebookSetup::Folder& folder : setup.folders) {
        folderRows_->addWidget(folderRow(folder, folderRows_->parentWidget()));
        // The last folder gets a divider too, which sets the list off from the Add Folder button
        // below it.
        folderRows_->addWidget(PaletteWidgets::divider(&Palette::faintHairline, folderRows_->parentWidget()));
    }
    noFolders_->setVisible(setup.folders.isEmpty());
    // Packages and hosts are removed by their text, whereas folders and tunnels are removed by id.
    const auto removePackage = [this](const QString& package) { store_.removePackage(package); };
    for (const QString& package : setup.packages)
        packageRows_->addWidget(
            textRow(QStringLiteral("notebook-setup.package"), package, removePackage, packageRows_->parentWidget()));
    const auto removeHost = [this](const QString& host) { store_.removeHost(host); };
    for (const QString& host : setup.hosts)
        hostRows_->addWidget(textRow(QStringLiteral("notebook-setup.host"), host, removeHost, hostRows_->parentWidget()));
    for (const NotebookSetup::Tunnel& tunnel : setup.tunnels)
        tunnelRows_->addWidget(tunnelRow(tunnel, tunnelRows_->parentWidget()));
}

QWidget* NotebookSetupSettingsView::folderRow(const NotebookSetup::Folder& folder, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("notebook-setup.folder"));
    QHBoxLayout* layout = setupRowLayout(row);
    QWidget* name = nullptr;
    // An empty renaming_ equals no id, so with no rename under way every folder takes the plain
    // branch.
    if (renaming_ == folder.id) {
        auto* field = setupField(QStringLiteral("notebook-setup.folder.rename"), QStringLiteral("Name"), row);
        // The field starts from renameText_ and writes each keystroke back to it. If another
        // change rebuilds the lists in the middle of a rename, the new field therefore opens with
        // what was typed so far rather than the stored name.
        field->setText(renameText_);
        connect(field, &QLineEdit::textEdited, this, [this](const QString& text) { renameText_ = text; });
        connect(field, &QLineEdit::returnPressed, this, &NotebookSetupSettingsView::commitRename);
        name = field;
    } else {
        name = setupValue(QStringLiteral("notebook-setup.folder.name"), QStringLiteral("/data/") + folder.name, row);
    }
    // Whether the folder can be found is looked up while the row is built, so the line tells the
    // state at the last rebuild.
    QLabel* location = setupSmallText(
        QStringLiteral("notebook-setup.folder.location"),
        locationLine(folder.path, QDir::homePath(), NotebookSetupStore::resolvedURL(folder).has_value()), row);
    layout->addLayout(setupLines(name, location), 1);
    QPushButton* rename = setupButton(QStringLiteral("notebook-setup.folder.renameButton"), QStringLiteral("Rename"), row);
    QPushButton* remove = setupButton(QStringLiteral("notebook-setup.folder.remove"), QStringLiteral("Remove"), row);
    layout->addWidget(rename, 0, Qt::AlignTop);
    layout->addWidget(remove, 0, Qt::AlignTop);
    // The closure keeps its own copy of the folder, since the reference points into the store's
    // list, which may change before the click.
    connect(rename, &QPushButton::clicked, this, [this, folder] { startRename(folder); });
    connect(remove, &QPushButton::clicked, this, [this, id = folder.id] { store_.removeFolder(id); });
    return row;
}

// The object name is also the stem for the row's parts: "notebook-setup.host" gives
// "notebook-setup.host.text" and "notebook-setup.host.remove". The text is copied into the click
// handler, so the removal names the entry as it was when the row was drawn.
QWidget* NotebookSetupSettingsView::textRow(const QString& objectName, const QString& text,
                                            std::function<void(const QString&)> remove, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    QHBoxLayout* layout = setupRowLayout(row);
    layout->addWidget(setupValue(objectName + QStringLiteral(".text"), text, row), 1);
    QPushButton* removeButton = setupButton(objectName + QStringLiteral(".remove"), QStringLiteral("Remove"), row);
    layout->addWidget(removeButton);
    connect(removeButton, &QPushButton::clicked, this, [remove = std::move(remove), text] { remove(text); });
    return row;
}

QWidget* NotebookSetupSettingsView::tunnelRow(const NotebookSetup::Tunnel& tunnel, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("notebook-setup.tunnel"));
    QHBoxLayout* layout = setupRowLayout(row);
    layout->addLayout(setupLines(setupHeading(QStringLiteral("notebook-setup.tunnel.name"), tunnel.name, row),
                                 setupSmallText(QStringLiteral("notebook-setup.tunnel.description"), tunnelLine(tunnel), row)),
                      1);
    QPushButton* remove = setupButton(QStringLiteral("notebook-setup.tunnel.remove"), QStringLiteral("Remove"), row);
    layout->addWidget(remove);
    // The id is captured by value because the tunnel reference need not outlive this call.
    connect(remove, &QPushButton::clicked, this, [this, id = tunnel.id] { store_.removeTunnel(id); });
    return row;
}

void NotebookSetupSettingsView::chooseFolder()
{
    const std::optional<QString> picked =
        picker_->chooseFolder(QStringLiteral("Choose a folder every notebook can read at /data"));
    // No value means no folder was chosen, and the setup stays as it is.
    if (picked)
        store_.addFolder(*picked);
}

// Only one folder is edited at a time: another folder's edit is dropped unapplied.
void NotebookSetupSettingsView::startRename(const NotebookSetup::Folder& folder)
{
    // Both members are set before the rebuild, because folderRow() reads them to decide which row
    // gets the field and what it holds. Copying them first matters as well: the folder passed in
    // belongs to the click handler of a button that the rebuild discards.
    renameText_ = folder.name;
    renaming_ = folder.id;
    rebuildLists();
    // The field exists only after the rebuild, hence the search by name. It finds nothing if the
    // folder is no longer in the store.
    if (auto* field = findChild<QLineEdit*>(QStringLiteral("notebook-setup.folder.rename")))
        field->setFocus(Qt::OtherFocusReason);
}

void NotebookSetupSettingsView::commitRename()
{
    if (!renaming_)
        return;
    // The rename is ended before the store is told, so a rebuild set off by the store's change
    // signal already draws the plain name. A second Return then stops at the check above.
    const QUuid id = *std::exchange(renaming_, std::nullopt);
    store_.renameFolder(id, renameText_);
    // Rebuilding here removes the edit field even when the store reports no change, for example if
    // the name is the same as before.
    rebuildLists();
}

// The member pointer selects the store's add function, so packages and hosts share one path. On a
// NotebookSetupError the typed text stays in the field to be corrected; on success the old problem
// is hidden and the field is emptied.
void NotebookSetupSettingsView::addText(QLineEdit& field, void (NotebookSetupStore::*add)(const QString&))
{
    try {
        (store_.*add)(field.text());
    } catch (const NotebookSetupError& error) {
        setProblem(error.errorDescription());
        return;
    }
    setProblem(std::nullopt);
    field.clear();
}

void NotebookSetupSettingsView::addTunnelFromFields()
{
    // A port that is not a whole number is passed on as 0.
    const qint64 port = wholeNumber(tunnelPort_->text()).value_or(0);
    // Without a usable local port the remote one is used for both ends: port 5432 with Local blank
    // gives 5432 and 5432, while Local 5433 gives 5432 and 5433.
    const qint64 localPort = wholeNumber(tunnelLocalPort_->text()).value_or(port);
    try {
        store_.addTunnel(tunnelName_->text(), tunnelHost_->text(), port, localPort);
    } catch (const NotebookSetupError& error) {
        setProblem(error.errorDescription());
        return;
    }
    setProblem(std::nullopt);
    // Clearing the fields also runs syncAddButtons() through textChanged, which leaves the tunnel
    // button disabled for the next entry.
    for (QLineEdit* field : {tunnelName_, tunnelHost_, tunnelPort_, tunnelLocalPort_})
        field->clear();
}

void NotebookSetupSettingsView::syncAddButtons()
{
    addPackage_->setEnabled(!trimmedSpacesAndTabs(packageField_->text()).isEmpty());
    addHost_->setEnabled(!trimmedSpacesAndTabs(hostField_->text()).isEmpty());
    // Only the form of the port is tested here, not its range: 70000 enables the button and goes
    // to the store as typed. The name and the local port have no say, so both may be blank.
    addTunnel_->setEnabled(!tunnelHost_->text().isEmpty() && wholeNumber(tunnelPort_->text()).has_value());
}

void NotebookSetupSettingsView::setProblem(std::optional<QString> problem)
{
    problemText_ = std::move(problem);
    problem_->setText(problemText_.value_or(QString()));
    // Hiding the label, rather than just emptying it, keeps it from taking up space in the column.
    problem_->setVisible(problemText_.has_value());
}

// Only a whole path component is shortened: "/home/me" does not stand for "/home/meow".
QString NotebookSetupSettingsView::locationLine(const QString& path, const QString& home, bool found)
{
    // An empty home would make the prefix "/" and match every absolute path, and a home of "/"
    // would turn the root itself into "~", so both leave the path unshortened.
    const bool inHome = !home.isEmpty() && home != QStringLiteral("/")
        && (path == home || path.startsWith(home + QLatin1Char('/')));
    // With home "/home/me", eight characters long, "/home/me/Lab Data" keeps "/Lab Data" and
    // becomes "~/Lab Data"; the home folder itself becomes "~".
    const QString shown = inHome ? QStringLiteral("~") + path.mid(home.size()) : path;
    return found ? shown : shown + QStringLiteral(" \u00B7 Folder not found");
}

QString NotebookSetupSettingsView::tunnelLine(const NotebookSetup::Tunnel& tunnel)
{
    // The notebook's end comes first and uses the local port; the target after the arrow uses the
    // remote port.
    return QStringLiteral("127.0.0.1:") + QString::number(tunnel.localPort) + QStringLiteral(" in the notebook \u2192 ")
        + tunnel.host + QLatin1Char(':') + QString::number(tunnel.port) + PlatformWords::local(QStringLiteral(" from this Mac"));
}

std::optional<qint64> NotebookSetupSettingsView::wholeNumber(const QString& text)
{
    const qsizetype start = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Covers both empty text and a sign with no digits after it.
    if (text.size() <= start)
        return std::nullopt;
    // The digits are checked by hand because toLongLong() ignores surrounding white space, so "
    // 5432" would otherwise pass.
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // A plus is cut off and a minus is kept: "+5432" gives 5432 and "-1" gives -1. Digits beyond
    // 64 bits, such as 9223372036854775808, clear ok and yield no value.
    const qint64 number = text.mid(start == 1 && text[0] == QLatin1Char('+') ? 1 : 0).toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace keldra
