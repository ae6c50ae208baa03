/*
 * Builds the settings page for the global shortcuts, launching at login and the menu bar icon, and
 * keeps its switches in step with their models. The constructor creates the two recorders, lets
 * buildContent make the widgets, and only then connects them, because the connections use pointers
 * that buildContent fills in. Login state flows one way into the widgets, through
 * renderLaunchAtLogin, which runs after each model signal and each use of the switch. The page
 * reads the login item again when it is shown and when its window becomes active.
 */
#include "search/views/MacShortcutsSettingsView.h"

#include "search/GlobalShortcutStore.h"
#include "search/ShortcutRecorderModel.h"
#include "search/views/ShortcutRecorderRow.h"
#include "settings/LaunchAtLoginModel.h"
#include "settings/MenuBarVisibility.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/MacSettingsCard.h"
#include "ui/MacToggleRow.h"
#include "ui/Palette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

using PaletteColor = QColor (*)();

// Keeps the widget's colour the palette's as the appearance changes.
void tint(QWidget* widget, PaletteColor color)
{
    // The lambda asks the palette function for the colour on each run instead of keeping a colour,
    // so a later run picks up the new appearance.
    const auto apply = [widget, color] { widget->setStyleSheet(QStringLiteral("color: %1;").arg(color().name())); };
    apply();
    // The widget is the connection's context, so the connection ends with it and apply never
    // touches a deleted widget.
    QObject::connect(&Appearance::shared(), &Appearance::changed, widget, apply);
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    tint(line, &Palette::border);
    return line;
}

QLabel* smallText(const QString& text, PaletteColor color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(Fonts::system(11));
    tint(label, color);
    return label;
}

// A switch with its title and the line under it, as every settings page shows one.
MacToggleRow* switchRow(const QString& title, const QString& subtitle, QVBoxLayout& into, QWidget* parent)
{
    auto* row = new MacToggleRow(title, subtitle, parent);
    // Gives assistive technology the explaining line together with the switch itself.
    row->toggle().setAccessibleDescription(subtitle);
    into.addWidget(row);
    return row;
}

} // namespace

MacShortcutsSettingsView::MacShortcutsSettingsView(GlobalShortcutStore& store,
                                                   std::unique_ptr<LaunchAtLoginModel> launchAtLogin,
                                                   MenuBarVisibility& menuBar, QWidget* parent)
    : MacSettingsPage(QStringLiteral("Shortcuts"), new QWidget, parent),
      store_(store),
      launchAtLogin_(launchAtLogin ? std::move(launchAtLogin) : std::make_unique<LaunchAtLoginModel>()),
      menuBar_(menuBar),
      searchRecorder_(std::make_unique<ShortcutRecorderModel>(GlobalShortcutSlot::search, store)),
      createRecorder_(std::make_unique<ShortcutRecorderModel>(GlobalShortcutSlot::create, store))
{
    setObjectName(QStringLiteral("shortcuts-settings"));
    buildContent();
    connect(launchAtLogin_.get(), &LaunchAtLoginModel::statusChanged, this, &MacShortcutsSettingsView::renderLaunchAtLogin);
    connect(launchAtLogin_.get(), &LaunchAtLoginModel::errorMessageChanged, this,
            &MacShortcutsSettingsView::renderLaunchAtLogin);
    // The switch then shows what the service reports, also when the change failed.
    connect(launchSwitch_, &MacToggleRow::toggled, this, [this](bool on) {
        launchAtLogin_->setEnabled(on);
        renderLaunchAtLogin();
    });
    // The saved state is set before toggled is connected, so filling in the switch does not write
    // to the menu bar model. The two connections after it then carry changes both ways.
    menuBarSwitch_->setOn(menuBar_.isVisible());
    connect(menuBarSwitch_, &MacToggleRow::toggled, &menuBar_, &MenuBarVisibility::setVisible);
    connect(&menuBar_, &MenuBarVisibility::isVisibleChanged, menuBarSwitch_, &MacToggleRow::setOn);
    renderLaunchAtLogin();
}

// The rows stop their recorders as they hide, so they go before the recorders do.
MacShortcutsSettingsView::~MacShortcutsSettingsView()
{
    // Members are destroyed after this body but before the base class deletes the child widgets.
    // Left to the base class, the rows would outlive the recorders they refer to. Deleting a child
    // widget here also removes it from its parent, so it is not deleted twice.
    delete searchRow_;
    delete createRow_;
}

QString MacShortcutsSettingsView::shortcutCommand(const QString& name)
{
    // For a program at /usr/bin/keldra and the name search this gives "/usr/bin/keldra --shortcut
    // search".
    return QCoreApplication::applicationFilePath() + QStringLiteral(" --shortcut ") + name;
}

void MacShortcutsSettingsView::buildContent()
{
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* anywhere = new MacSettingsCard(QStringLiteral("FROM ANYWHERE"), content());
    anywhere->content().setSpacing(8);
    // The row gets a reference to a recorder owned by this page, so the recorder has to exist
    // before buildContent runs and must outlive the row.
    searchRow_ = new ShortcutRecorderRow(*searchRecorder_, anywhere);
    createRow_ = new ShortcutRecorderRow(*createRecorder_, anywhere);
    anywhere->content().addWidget(searchRow_);
    anywhere->content().addWidget(divider(anywhere));
    anywhere->content().addWidget(createRow_);
    anywhere->content().addSpacing(4);
    anywhere->content().addWidget(smallText(
        QStringLiteral("In Keldra, Ctrl+K and Ctrl+F open Search, Ctrl+N opens Create New, Ctrl+1, Ctrl+2 and Ctrl+3 "
                       "show Home, Memories and Work, and Ctrl+Alt+Up goes from a plan's document to its plan."),
        &Palette::mutedInk, anywhere));
    // Both commands go into one arg call, which fills %1 and %2 in a single pass; with chained
    // calls, a "%2" inside the program's path would be replaced as well.
    auto* command = smallText(tr("Where Keldra can't take the keys itself, as on a Wayland desktop without the "
                                 "shortcuts portal, make a shortcut in the desktop's keyboard settings that runs "
                                 "%1 or %2.")
                                  .arg(shortcutCommand(QStringLiteral("search")),
                                       shortcutCommand(QStringLiteral("create"))),
                              &Palette::mutedInk, anywhere);
    command->setObjectName(QStringLiteral("shortcuts-command"));
    // Lets the user copy the command into the desktop's keyboard settings instead of typing it.
    command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    anywhere->content().addWidget(command);
    column->addWidget(anywhere);

    auto* startup = new MacSettingsCard(QStringLiteral("STARTUP"), content());
    startup->content().setSpacing(8);
    launchSwitch_ = switchRow(QStringLiteral("Launch Keldra at login"),
                              QStringLiteral("So the shortcuts work after a restart. Keldra starts without opening its "
                                             "window."),
                              startup->content(), startup);
    // The text and the button share one container, so renderLaunchAtLogin shows or hides them with
    // a single call.
    approval_ = new QWidget(startup);
    auto* approvalLine = new QHBoxLayout(approval_);
    approvalLine->setContentsMargins(0, 0, 0, 0);
    approvalLine->setSpacing(8);
    // The stretch of 1 gives the spare width to the text, which wraps, while the button stays at
    // its own size.
    approvalLine->addWidget(
        smallText(QStringLiteral("Allow Keldra in the desktop's startup settings to finish turning this on."), &Palette::accent, approval_),
        1);
    allow_ = new QPushButton(QStringLiteral("Open Startup Settings"), approval_);
    allow_->setAccessibleName(allow_->text());
    // The small control size: the button's face at the small controls' 11 points.
    allow_->setFont(Fonts::system(11));
    connect(allow_, &QPushButton::clicked, this, [this] { launchAtLogin_->openLoginItemsSettings(); });
    approvalLine->addWidget(allow_);
    startup->content().addWidget(approval_);
    // Starts empty; the renderLaunchAtLogin call at the end of the constructor decides whether it
    // is visible.
    launchError_ = smallText(QString(), &Palette::accent, startup);
    startup->content().addWidget(launchError_);
    startup->content().addWidget(divider(startup));
    menuBarSwitch_ = switchRow(QStringLiteral("Show Keldra in the menu bar"),
                               QStringLiteral("Hiding the icon keeps the shortcuts working."), startup->content(),
                               startup);
    column->addWidget(startup);
    // The stretch takes the spare height, so the cards stay together at the top of a tall page.
    column->addStretch();
}

void MacShortcutsSettingsView::renderLaunchAtLogin()
{
    using Status = LoginItemControlling::Status;
    const Status status = launchAtLogin_->status();
    // Waiting for approval counts as on, since the user has already asked for it; the approval
    // line then says what is left to do. Any other status shows the switch off.
    launchSwitch_->setOn(status == Status::enabled || status == Status::requiresApproval);
    approval_->setVisible(status == Status::requiresApproval);
    launchError_->setVisible(launchAtLogin_->errorMessage().has_value());
    // Without an error the text is emptied too, so an old message does not linger in the hidden
    // label.
    launchError_->setText(launchAtLogin_->errorMessage().value_or(QString()));
}

void MacShortcutsSettingsView::showEvent(QShowEvent* event)
{
    // The status can change outside the program while the page is hidden, so it is read again on
    // each show.
    launchAtLogin_->refresh();
    MacSettingsPage::showEvent(event);
}

// Coming back to the window, say from the desktop's settings, reads the login item again.
bool MacShortcutsSettingsView::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        launchAtLogin_->refresh();
    // The event is passed on in every case: the base class still has its own work to do for an
    // activation, and for all other events this is the only handling.
    return MacSettingsPage::event(event);
}

} // namespace keldra
