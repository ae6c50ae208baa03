#pragma once

#include "actions/ActionSurfaceViewModel.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace keldra {

class DeviceCalendarPreview;

// Offers to copy a calendar invitation's event into the user's own calendar, inviting nobody. One
// button ("Add to my calendar", or "View in Calendar" in this platform's words once copied) or the
// reason there is nothing to add, and a status line. The button opens a sheet showing the event; only its "Add" writes, through
// the model. Everything but whether the sheet is open is read from the model.
class DeviceCalendarControl : public QWidget {
    Q_OBJECT

public:
    using OpenURL = std::function<void(const QUrl&)>;

    explicit DeviceCalendarControl(ActionSurfaceViewModel& viewModel, QWidget* parent = nullptr);
    ~DeviceCalendarControl() override;

    // The model has a writer, the action is a calendar invitation and it is not done.
    static bool offers(const ActionSurfaceViewModel& viewModel);
    // Why there is no event to add: the fields are on screen above, or nothing was found.
    static QString missingText(const ActionSurfaceViewModel& viewModel);
    // The line under the button for a state of the write.
    static QString statusText(const ActionSurfaceViewModel::DeviceCalendarState& state);
    // Opens a saved event's address; the calendar app's own ("ical://") starts the desktop's
    // calendar program.
    static void openAddress(const QUrl& address);

    // Tests watch what would be opened.
    void setOpenURL(OpenURL openURL) { openURL_ = std::move(openURL); }

    bool isPreviewing() const { return previewing_; }
    // The sheet; nullptr until it is first opened.
    QDialog* sheet() const { return sheet_; }
    // The sheet's content; nullptr while it is closed or there is no event to show.
    DeviceCalendarPreview* preview() const { return preview_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* viewButton() const { return view_; }

private:
    void refresh();
    void setPreviewing(bool previewing);
    void fillSheet();
    void confirmAdd();

    ActionSurfaceViewModel& viewModel_;
    OpenURL openURL_ = &DeviceCalendarControl::openAddress;
    bool previewing_ = false;
    QPushButton* view_;
    QLabel* missing_;
    QPushButton* add_;
    QLabel* message_;
    // A window of its own; the control's window may close it first.
    QPointer<QDialog> sheet_;
    QVBoxLayout* sheetLayout_ = nullptr;
    DeviceCalendarPreview* preview_ = nullptr;
};

} // namespace keldra
