/*
 * Places the window's columns by hand and puts the settings overlay, the import sheet and the
 * import notice over them. Two values drive the geometry, the reveal fraction (0 collapsed, 1
 * open) and the split width; the animation, a drag and a resize all end in layoutColumns, which
 * reads both. The detail pane lives as long as the view, while the leading columns are deleted
 * after a collapse and built anew on expansion. Settings and imports follow the change signals of
 * the navigation and the import coordinator.
 */
#include "window/views/MacMainView.h"

#include "app/AccountState.h"
#include "app/MacWindowDefaults.h"
#include "auth/AuthState.h"
#include "codebase/BundledCLIAccounts.h"
#include "codebase/CodebaseDesignController.h"
#include "codebase/RemoteCodebaseDesigns.h"
#include "packets/APIPacketFetcher.h"
#include "codebase/views/CodebaseViews.h"
#include "app/Navigation.h"
#include "core/Defaults.h"
#include "home/HomeViewModel.h"
#include "imports/ImportCoordinator.h"
#include "imports/views/ImportOpenPanel.h"
#include "platform/MediaPlayerLibrary.h"
#include "imports/views/ImportSheetView.h"
#include "settings/views/MacSettingsOverlay.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fade.h"
#include "ui/MacShellColors.h"
#include "ui/MotionPreference.h"
#include "ui/ScreenRegistry.h"
#include "window/views/ColumnResizeHandle.h"
#include "window/views/InertWhileSettingsOpen.h"
#include "window/views/MacColumnGutter.h"
#include "window/views/MacDetailPaneView.h"
#include "window/views/MacListPaneView.h"
#include "window/views/MacSidebarView.h"
#include "work/MacWorkListFeed.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <utility>

namespace keldra {

namespace {

constexpr int sidebarMilliseconds = 200;

} // namespace

MacMainView::MacMainView(const MacViewEnvironment& env, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , revealAnimation_(new QVariantAnimation(this))
    , detailPane_(new MacDetailPaneView(env_, this))
    , feed_(new MacWorkListFeed(env_, this))
{
    // The step rows and file dialogs of the codebase host are widgets, made here.
    if (auto* codebase = dynamic_cast<CodebaseDesignController*>(env.codebase))
        CodebaseViews::install(*codebase, this, [auth = QPointer<AuthState>(&env.authState)]() -> std::optional<QString> {
            // The guarded pointer turns null with the auth state, so a late call yields no account
            // key instead of reading a destroyed object.
            return auth ? BundledCLIAccounts::currentAccountKey(*auth) : std::nullopt;
        });
    else if (auto* remote = dynamic_cast<RemoteCodebaseDesigns*>(env.codebase); remote && env.apiClient())
        CodebaseViews::installRemote(*remote, std::make_shared<APIPacketFetcher>(env.apiClient()));
    setObjectName(QStringLiteral("main-view"));
    setMinimumSize(800, 500);
    // The view takes no click focus: Qt would hand it every click on a control that takes none (a
    // formatting button), taking the keyboard from the editor the control works on. The keyboard
    // comes here instead when its holder goes.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Queued so that a focus move still under way can settle; keepKeyboardInside then leaves
        // the keyboard alone if the window has a new holder.
        if (!now)
            QMetaObject::invokeMethod(this, &MacMainView::keepKeyboardInside, Qt::QueuedConnection);
    });
    // The list pane gets the same treatment in buildLeadingColumns, since each expansion makes a
    // new one.
    InertWhileSettingsOpen::apply(env_.navigation, detailPane_);

    revealAnimation_->setDuration(sidebarMilliseconds);
    revealAnimation_->setEasingCurve(Easing::easeInOut());
    connect(revealAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        reveal_ = value.toReal();
        layoutColumns();
    });
    // The columns may go only once the slide is over. The same animation also ends an expansion,
    // hence the look at the collapsed state. Stopping it midway emits no finished signal, so a
    // reversed collapse keeps its columns.
    connect(revealAnimation_, &QVariantAnimation::finished, this, [this] {
        if (env_.navigation.sidebarCollapsed())
            dropLeadingColumns();
    });

    // Has to come before the columns are built, because building them lays them out with this
    // width.
    restoreSplitWidth();
    adoptServices();
    if (env_.navigation.sidebarCollapsed())
        reveal_ = 0;
    else
        buildLeadingColumns();

    connect(&env_.navigation, &Navigation::sidebarCollapsedChanged, this, &MacMainView::sidebarCollapsedChanged);
    connect(&env_.navigation, &Navigation::settingsSectionChanged, this, &MacMainView::settingsSectionChanged);
    if (env_.imports) {
        connect(env_.imports, &ImportCoordinator::presentedIdsChanged, this, &MacMainView::presentedImportsChanged);
        connect(env_.imports, &ImportCoordinator::noticeChanged, this, &MacMainView::noticeChanged);
        env_.imports->makeAudioPlayer = MediaPlayerLibrary::installed().factory();
        // The coordinator keeps this callback and may call it after the view is gone; it then gets
        // an empty list, as if no file had been picked.
        env_.imports->presentOpenPanel = [window = QPointer<MacMainView>(this)](QStringList globs, QString message) {
            return window ? importOpenPanel(window, globs, message) : QList<QUrl>{};
        };
    }
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    // The signals connected above report only later changes, so each handler runs once by hand to
    // show settings, imports or a notice that are already there.
    settingsSectionChanged();
    presentedImportsChanged();
    noticeChanged();
}

MacMainView::~MacMainView()
{
    // Focus moves while QWidget's destructor deletes the children, after this class is gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// Null once a collapse has finished. A pointer kept across a collapse and an expansion goes stale,
// as the columns are then different objects; this holds for the list pane, gutter and handle too.
MacSidebarView* MacMainView::sidebar() const
{
    return sidebar_;
}

MacListPaneView* MacMainView::listPane() const
{
    return listPane_;
}

MacColumnGutter* MacMainView::gutter() const
{
    return gutter_;
}

ColumnResizeHandle* MacMainView::resizeHandle() const
{
    return handle_;
}

MacSettingsOverlay* MacMainView::settingsOverlay() const
{
    return settingsOverlay_;
}

QDialog* MacMainView::importSheet() const
{
    return importSheet_;
}

QMessageBox* MacMainView::noticeAlert() const
{
    return noticeAlert_;
}

// Taken as stored: a width outside the drag limits stays until the first drag.
void MacMainView::restoreSplitWidth()
{
    splitWidth_ = mac_window_defaults::splitWidth.read(env_.defaults);
}

void MacMainView::adoptServices()
{
    env_.account.setAssetsService(env_.assetsService());
    env_.account.setTasksService(env_.tasksService());
}

// Call only while the columns do not exist: a second call would replace the pointers and leave the
// first set behind as visible children. The constructor calls it at start-up,
// sidebarCollapsedChanged only after finding no sidebar.
void MacMainView::buildLeadingColumns()
{
    sidebar_ = new MacSidebarView(env_.appState, env_.authState, env_.launcher, this);
    listPane_ = new MacListPaneView(env_, this);
    InertWhileSettingsOpen::apply(env_.navigation, listPane_);
    gutter_ = new MacColumnGutter(this);
    handle_ = new ColumnResizeHandle(this);
    handle_->onHover = [this](bool inside) { handleHover(inside); };
    handle_->onDrag = [this](qreal dx) { handleDrag(dx); };
    handle_->onDragEnded = [this] { handleDragEnded(); };
    // Qt leaves a child hidden when it is added to a parent that is already visible, so columns
    // built on a later expansion need an explicit show.
    for (QWidget* column : {static_cast<QWidget*>(sidebar_), static_cast<QWidget*>(listPane_),
                            static_cast<QWidget*>(gutter_), static_cast<QWidget*>(handle_)})
        column->show();
    if (settingsOverlay_)
        settingsOverlay_->raise();
    layoutColumns();
}

// The flags are reset because the handle that would report the end of a hover or drag is deleted
// here; otherwise the next gutter could light up for a drag long over. The pointers have to read
// as null afterwards, since the other methods test them to learn whether the columns exist.
void MacMainView::dropLeadingColumns()
{
    isHandleHovered_ = false;
    isDragging_ = false;
    delete handle_;
    delete gutter_;
    delete listPane_;
    delete sidebar_;
}

void MacMainView::sidebarCollapsedChanged()
{
    const bool collapsed = env_.navigation.sidebarCollapsed();
    // A collapse that is still running has not dropped its columns yet; they are then reused.
    if (!collapsed && !sidebar_)
        buildLeadingColumns();
    revealAnimation_->stop();
    const qreal target = collapsed ? 0 : 1;
    // With reduced motion, or while nobody can see the view, the end state is set at once. The
    // finished handler does not run on this path, so the columns are dropped here.
    if (MotionPreference::shared().reduceMotion() || !isVisible()) {
        reveal_ = target;
        layoutColumns();
        if (collapsed)
            dropLeadingColumns();
        return;
    }
    // Starts from the current fraction, not from an end: a collapse reversed at 0.4 runs from 0.4
    // to 1 without a jump.
    revealAnimation_->setStartValue(reveal_);
    revealAnimation_->setEndValue(target);
    revealAnimation_->start();
}

// The sidebar fades where it stands while the list column slides in from the leading edge, over
// it; the detail column takes the rest of the row, never less than its minimum.
void MacMainView::layoutColumns()
{
    // The three leading widths move as one block. With a leadingWidth of 600 and a reveal of 0.5,
    // shown is 300 and x is -300: the list stands 300 left of its resting place, and the gutter
    // ends at 300, just where the detail pane begins.
    const int leadingWidth = sidebarWidth + qRound(splitWidth_) + MacColumnGutter::gutterWidth;
    const int shown = qRound(leadingWidth * reveal_);
    const int x = shown - leadingWidth;
    if (sidebar_) {
        sidebar_->setGeometry(0, 0, sidebarWidth, height());
        fade::set(sidebar_, reveal_);
        listPane_->setGeometry(x + sidebarWidth, 0, qRound(splitWidth_), height());
        const int gutterX = x + sidebarWidth + qRound(splitWidth_);
        gutter_->setGeometry(gutterX, 0, MacColumnGutter::gutterWidth, height());
        handle_->setGeometry(gutterX - handleLeadingShift, 0, handleWidth, height());
        handle_->raise();
    }
    // In a row too narrow for its minimum the pane keeps that width and runs past the right edge,
    // where it is clipped.
    detailPane_->setGeometry(shown, 0, std::max(minDetailWidth, width() - shown), height());
}

void MacMainView::handleHover(bool inside)
{
    isHandleHovered_ = inside;
    updateGutter();
}

// The width always follows the whole distance from the press, so the gutter and the pointer line up
// again once the pointer comes back within the limits.
void MacMainView::handleDrag(qreal dx)
{
    // dx counts from the press, so the starting width is fixed on the first move; adding dx to the
    // current width would count earlier moves again.
    if (!isDragging_) {
        isDragging_ = true;
        dragStartWidth_ = splitWidth_;
    }
    // With limits of 200 and 400, say, and a start of 300, a dx of 150 gives 400, and coming back
    // to 90 gives 390.
    splitWidth_ = std::max(minSplitWidth, std::min(dragStartWidth_ + dx, maxSplitWidth));
    updateGutter();
    layoutColumns();
}

// The stored width is written only here, never during a drag.
void MacMainView::handleDragEnded()
{
    isDragging_ = false;
    mac_window_defaults::splitWidth.write(env_.defaults, splitWidth_);
    updateGutter();
}

void MacMainView::updateGutter()
{
    // A drag keeps the highlight when the pointer slips off the handle.
    if (gutter_)
        gutter_->setHighlighted(isHandleHovered_ || isDragging_);
}

void MacMainView::settingsSectionChanged()
{
    const bool open = env_.navigation.settingsSection().has_value();
    if (open && !settingsOverlay_) {
        settingsOverlay_ = new MacSettingsOverlay(
            env_.navigation, true, ScreenRegistry::shared().settingsPageFactory(env_), this);
        settingsOverlay_->present();
    } else if (!open && settingsOverlay_) {
        // The member is cleared before the dismissal, so settings opened again in the meantime get
        // a new overlay.
        std::exchange(settingsOverlay_, nullptr)->dismiss();
    }
}

// The sheet shows while the coordinator presents imports. Only the user's closing tells the
// coordinator; the coordinator emptying its list closes the sheet quietly.
void MacMainView::presentedImportsChanged()
{
    // Without a coordinator nothing is ever presented, so the sheet's handlers can use it
    // unchecked.
    const bool present = env_.imports && !env_.imports->presentedIds().isEmpty();
    if (present && !importSheet_) {
        auto* sheet = new QDialog(this);
        sheet->setObjectName(QStringLiteral("import-sheet"));
        sheet->setWindowModality(Qt::WindowModal);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* content = new ImportSheetView(*env_.imports, HomeViewModel::shared(env_.appState).workspaces(), sheet);
        layout->addWidget(content);
        sheet->setFixedSize(content->sheetSize());
        connect(content, &ImportSheetView::sizeChanged, sheet, [sheet, content] { sheet->setFixedSize(content->sheetSize()); });
        connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
        // Reached only when the user closes the sheet, as closeImportSheet cuts this connection
        // first. The member is cleared before the coordinator is told: if that empties its list
        // and leads back to presentedImportsChanged, there is no sheet left to close twice.
        connect(sheet, &QDialog::finished, this, [this] {
            importSheet_ = nullptr;
            env_.imports->sheetDidClose();
        });
        // The sheet blocks the window's shortcuts, but quitting (an upload comes back at the next
        // start) stays one key away.
        for (QAction* action : window()->actions()) {
            if (action->objectName() == u"quit-keldra")
                sheet->addAction(action);
        }
        importSheet_ = sheet;
        sheet->open();
    } else if (!present && importSheet_) {
        closeImportSheet();
    }
}

// Forgotten at once: imports presented before the deferred deletion get a sheet of their own.
void MacMainView::closeImportSheet()
{
    QDialog* closing = std::exchange(importSheet_, nullptr);
    // Must precede close(), which emits finished and would otherwise report a closing by the user.
    // Only connections to this view are cut; the sheet's own deletion stays connected, and asking
    // for it twice is harmless.
    disconnect(closing, nullptr, this, nullptr);
    closing->close();
    closing->deleteLater();
}

// The alert's title is the notice; dismissing it in any way clears the notice.
void MacMainView::noticeChanged()
{
    const std::optional<QString> notice = env_.imports ? env_.imports->notice() : std::nullopt;
    if (!notice) {
        if (noticeAlert_) {
            // Cut before closing, so that the handler which clears the notice does not run for an
            // alert closed from here.
            disconnect(noticeAlert_, nullptr, this, nullptr);
            noticeAlert_->close();
            noticeAlert_->deleteLater();
        }
        return;
    }
    // A notice that arrives while an alert is up replaces its text instead of opening a second
    // one.
    if (!noticeAlert_) {
        auto* alert = new QMessageBox(this);
        alert->setObjectName(QStringLiteral("import-notice"));
        alert->setWindowModality(Qt::WindowModal);
        alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
        connect(alert, &QMessageBox::finished, alert, &QObject::deleteLater);
        connect(alert, &QMessageBox::finished, this, [this] { env_.imports->setNotice(std::nullopt); });
        noticeAlert_ = alert;
    }
    noticeAlert_->setText(*notice);
    noticeAlert_->setWindowTitle(*notice);
    noticeAlert_->open();
}

// Keys come here when nothing inside took them.
void MacMainView::keyPressEvent(QKeyEvent* event)
{
    // Other flags, such as the keypad one, are masked out because they would defeat the exact
    // comparisons below.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    Navigation& navigation = env_.navigation;
    // Changes only the navigation state; its signal brings sidebarCollapsedChanged, which does the
    // visible work.
    const auto toggleSidebar = [&] {
        navigation.setSidebarCollapsed(!navigation.sidebarCollapsed());
        event->accept();
    };
    // Backslash passes with further modifiers held, while B needs an exact match, so that adding
    // Shift reaches the doc chat branch instead.
    if (event->key() == Qt::Key_Backslash && modifiers.testFlag(Qt::ControlModifier))
        return toggleSidebar();
    if (event->key() == Qt::Key_B && modifiers == Qt::ControlModifier)
        return toggleSidebar();
    if (event->key() == Qt::Key_B && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        const auto& docChatOpen = mac_window_defaults::docChatOpen;
        // While settings are open the stored flag stays as it is, yet the key still counts as
        // handled and goes no further.
        if (!navigation.settingsSection())
            docChatOpen.write(env_.defaults, !docChatOpen.read(env_.defaults));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MacMainView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), MacShellColors::chromeBackground().current());
}

// Window-wide shortcuts need the keyboard somewhere inside.
void MacMainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    keepKeyboardInside();
}

void MacMainView::keepKeyboardInside()
{
    // The window remembers its focus widget even while another window is active, so switching
    // away, which also reports no focus holder, does not take the keyboard from an editor.
    if (isVisible() && !window()->focusWidget())
        setFocus(Qt::OtherFocusReason);
}

void MacMainView::resizeEvent(QResizeEvent*)
{
    layoutColumns();
}

} // namespace keldra
