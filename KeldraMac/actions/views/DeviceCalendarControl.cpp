/*
 * Offers to copy an invitation's event into the device's calendar and reports how that went. Model
 * signals run refresh, which picks the buttons and notes to show and refills or closes an open
 * sheet. The add button only opens the sheet through setPreviewing; confirming there leads to
 * confirmAdd, which closes it and starts the write on the model in a task of its own. The dialog
 * is made at first use and reused, while the preview inside it is replaced at each fill.
 */
#include "actions/views/DeviceCalendarControl.h"

#include "actions/views/DeviceCalendarPreview.h"
#include "core/Detached.h"
#include "core/PlatformWords.h"
#include "platform/CalendarStore.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/Symbols.h"

#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

using CalendarKind = ActionSurfaceViewModel::DeviceCalendarState::Kind;

const QString calendarNotInvitedLine = QStringLiteral("Saves a copy to this device's calendar. Nobody is invited.");

// A bordered button with a symbol that follows the appearance.
QPushButton* calendarButton(const QString& identifier, const QString& symbol, const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(identifier);
    button->setFont(Fonts::system(13));
    // In a dialog, an auto-default button could answer the Return key pressed in another field.
    button->setAutoDefault(false);
    // Run now and again at each appearance change, because the icon is drawn in the label colour
    // of the moment. The button is the connection's context, so the connection ends with it.
    const auto paint = [button, symbol] { button->setIcon(Symbols::icon(symbol, 13, Palette::label())); };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, button, paint);
    return button;
}

QLabel* calendarNote(const QString& identifier, QWidget* parent)
{
    QLabel* label = PaletteWidgets::text(identifier, Fonts::system(12), &Palette::secondaryLabel, parent);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

} // namespace

DeviceCalendarControl::DeviceCalendarControl(ActionSurfaceViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , view_(calendarButton(QStringLiteral("view-device-calendar-event"), QStringLiteral("calendar"),
                           PlatformWords::local(QStringLiteral("View in Calendar")), this))
    , missing_(calendarNote(QStringLiteral("device-calendar-missing"), this))
    , add_(calendarButton(QStringLiteral("add-to-device-calendar"), QStringLiteral("calendar.badge.plus"),
                          QStringLiteral("Add to my calendar"), this))
    , message_(calendarNote(QStringLiteral("device-calendar-message"), this))
{
    setObjectName(QStringLiteral("device-calendar-control"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(view_, 0, Qt::AlignLeft);
    layout->addWidget(missing_);
    layout->addWidget(add_, 0, Qt::AlignLeft);
    layout->addWidget(message_);

    connect(view_, &QPushButton::clicked, this, [this] {
        // Read at the click and not when the button was shown; a saved event without an address
        // opens nothing.
        const ActionSurfaceViewModel::DeviceCalendarState& state = viewModel_.deviceCalendar();
        if (state.kind == CalendarKind::saved && state.url)
            openURL_(*state.url);
    });
    // Only opens the sheet: nothing is written before the user confirms there.
    connect(add_, &QPushButton::clicked, this, [this] { setPreviewing(true); });

    // Each of these can change what refresh reads: the status decides whether the control is
    // offered, the view and draft carry the event's fields, and the calendar state picks the
    // buttons and the note.
    connect(&viewModel_, &ActionSurfaceViewModel::statusChanged, this, &DeviceCalendarControl::refresh);
    connect(&viewModel_, &ActionSurfaceViewModel::viewChanged, this, &DeviceCalendarControl::refresh);
    connect(&viewModel_, &ActionSurfaceViewModel::draftChanged, this, &DeviceCalendarControl::refresh);
    connect(&viewModel_, &ActionSurfaceViewModel::deviceCalendarChanged, this, &DeviceCalendarControl::refresh);
    refresh();
}

// The sheet's parent is the window, so it would outlive this control if it were not deleted here.
// Deleting null does nothing, which covers a control whose sheet was never opened.
DeviceCalendarControl::~DeviceCalendarControl()
{
    delete sheet_.data();
}

bool DeviceCalendarControl::offers(const ActionSurfaceViewModel& viewModel)
{
    return viewModel.calendarWriter() && viewModel.isCalendarInvitation()
        && viewModel.status() != ActionSurfaceViewModel::Status::done;
}

QString DeviceCalendarControl::missingText(const ActionSurfaceViewModel& viewModel)
{
    const std::optional<ActionOperationalizationView>& view = viewModel.view();
    // Only a preview has fields above this control, so "above" is said only when there is one.
    if (view && view->presentation && view->presentation->preview)
        return QStringLiteral("Choose a date and time above to add this to your calendar.");
    return QStringLiteral("Keldra didn't find a date and time for this in your conversation, so there is nothing to add yet.");
}

QString DeviceCalendarControl::statusText(const ActionSurfaceViewModel::DeviceCalendarState& state)
{
    switch (state.kind) {
    case CalendarKind::idle:
    // Saving keeps the idle line; the add button's "Adding…" shows the progress.
    case CalendarKind::saving:
        return calendarNotInvitedLine;
    case CalendarKind::saved:
        return QStringLiteral("Added. Nobody was invited; the people you meant to invite are listed in the event's notes.");
    case CalendarKind::failed:
        return state.message;
    case CalendarKind::denied:
        return PlatformWords::local(
            QStringLiteral("Calendar access is off for Keldra. Turn it on in Settings under Privacy, then Calendars."));
    case CalendarKind::handedOver:
        // Not "Added.": the calendar program asks the user, and may never add it.
        return QStringLiteral("Handed to your calendar program, which asks whether to add it. Nobody is invited; the "
                              "people you meant to invite are listed in the event's notes.");
    }
    // The switch has no default, so a compiler can warn about a kind that has no text. This line
    // answers for such a value.
    return calendarNotInvitedLine;
}

void DeviceCalendarControl::openAddress(const QUrl& address)
{
    // The calendar app's own address: here, the program the desktop opens calendars with.
    if (address.scheme() == QLatin1String("ical")) {
        calendar_store::openCalendarProgram();
        return;
    }
    QDesktopServices::openUrl(address);
}

void DeviceCalendarControl::refresh()
{
    const bool shown = offers(viewModel_);
    setVisible(shown);
    if (shown) {
        const ActionSurfaceViewModel::DeviceCalendarState& state = viewModel_.deviceCalendar();
        const bool saved = state.kind == CalendarKind::saved;
        const bool saving = state.kind == CalendarKind::saving;
        const bool hasEvent = viewModel_.calendarEvent().has_value();
        // A saved event shows the view button. Otherwise an event with a date shows the add
        // button, and without one the missing note takes its place, so exactly one of the three is
        // visible.
        view_->setVisible(saved);
        missing_->setVisible(!saved && !hasEvent);
        missing_->setText(missingText(viewModel_));
        add_->setVisible(!saved && hasEvent);
        add_->setText(saving ? QStringLiteral("Adding…") : QStringLiteral("Add to my calendar"));
        add_->setEnabled(!saving);
        // Without an event and before any write the reason stands alone.
        message_->setVisible(hasEvent || state.kind != CalendarKind::idle);
        message_->setText(statusText(state));
    }
    if (previewing_ && !shown) {
        // The sheet goes with the control, for instance when the action is done.
        setPreviewing(false);
    } else if (previewing_) {
        // An open sheet is filled again on each refresh, so the user confirms the fields as they
        // stand and not as they were when it opened.
        fillSheet();
    }
}

void DeviceCalendarControl::setPreviewing(bool previewing)
{
    // Escape, the sheet's cancel callback and refresh can each ask to close. The flag is changed
    // before anything else happens, so a repeated call returns here.
    if (previewing_ == previewing)
        return;
    previewing_ = previewing;
    if (!previewing) {
        // Only hidden: the dialog and its layout are kept for the next time.
        if (sheet_)
            sheet_->hide();
        if (preview_) {
            // Discarded instead of deleted on the spot, because the preview's own button may have
            // made this call.
            discardWidget(preview_);
            preview_ = nullptr;
        }
        return;
    }
    if (!sheet_) {
        // The window is looked up at first use, since the control may not yet be in its final
        // window while it is being constructed.
        sheet_ = new QDialog(window());
        sheet_->setObjectName(QStringLiteral("device-calendar-sheet"));
        sheet_->setWindowTitle(DeviceCalendarPreview::title);
        sheet_->setWindowModality(Qt::WindowModal);
        sheet_->resize(420, 480);
        sheetLayout_ = new QVBoxLayout(sheet_);
        sheetLayout_->setContentsMargins(0, 0, 0, 0);
        // Escape or the window's close button: the sheet is gone, nothing is written.
        connect(sheet_, &QDialog::rejected, this, [this] { setPreviewing(false); });
    }
    fillSheet();
    // Returns at once, unlike exec: the answer comes later, through the preview's two callbacks or
    // the rejected signal.
    sheet_->open();
}

void DeviceCalendarControl::fillSheet()
{
    // Built from the fields as they are now, like the control itself.
    if (preview_) {
        discardWidget(preview_);
        preview_ = nullptr;
    }
    // A local value, so moving it into the preview takes nothing from the model.
    std::optional<DeviceCalendarEvent> event = viewModel_.calendarEvent();
    if (!event || !sheet_)
        return;
    preview_ = new DeviceCalendarPreview(
        std::move(*event), viewModel_.isPastEvent(), [this] { confirmAdd(); }, [this] { setPreviewing(false); }, sheet_);
    sheetLayout_->addWidget(preview_);
}

void DeviceCalendarControl::confirmAdd()
{
    // Closed before the write starts; progress and result then appear in the control itself,
    // through deviceCalendarChanged and refresh.
    setPreviewing(false);
    // The task holds this instead of the control, and a model destroyed before the task runs means
    // nothing is written.
    const QPointer<ActionSurfaceViewModel> model(&viewModel_);
    // Not tied to the control: the write ends even when the control goes away.
    detach(
        [model]() -> QCoro::Task<void> {
            if (!model)
                co_return;
            auto adding = model->addToDeviceCalendar();
            co_await std::move(adding);
        },
        QStringLiteral("DeviceCalendarControl"));
}

} // namespace keldra
