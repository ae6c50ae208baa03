#pragma once

#include "api/models/MemoryCalendarEventInfo.h"
#include "api/models/MemoryCalendarLinkTarget.h"
#include "api/models/MemoryCalendarSuggestion.h"
#include "core/Timestamp.h"

#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;

namespace keldra {

class Clock;
class MemoryCalendarEventMenuButton;
class MemoryCalendarEventPicker;
class MemoryCalendarLinking;

// A saved memory's calendar event in its header: the linked event's title and time, or an offer
// to link the first suggestion or choose an event. Its menu opens the event in the browser, changes
// or unlinks it. It links and unlinks through the client itself and shows the result at once,
// ahead of the memory being read again; without a client its actions do nothing.
class MemoryCalendarEventRow : public QWidget {
    Q_OBJECT

public:
    MemoryCalendarEventRow(QString memoryId, std::optional<Timestamp> recordedAt,
                           std::optional<MemoryCalendarEventInfo> event,
                           std::vector<MemoryCalendarSuggestion> suggestions,
                           std::shared_ptr<MemoryCalendarLinking> client, QWidget* parent = nullptr,
                           const Clock* clock = nullptr);
    ~MemoryCalendarEventRow() override;

    // The memory as read again; a link or unlink made here keeps showing over it.
    void setLink(std::optional<MemoryCalendarEventInfo> event, std::vector<MemoryCalendarSuggestion> suggestions);

    // The user's last link or unlink here when there was one, else the memory's event.
    std::optional<MemoryCalendarEventInfo> resolvedEvent() const;
    QString labelText() const;
    std::optional<QString> errorMessage() const { return errorMessage_; }

    QCoro::Task<void> link(MemoryCalendarLinkTarget target);
    QCoro::Task<void> unlink();

    // The menu's entries as they stand now.
    void fillMenu(QMenu& menu);
    MemoryCalendarEventMenuButton* menuButton() const { return button_; }
    // Opens the picker as a sheet over the window; the picker while it is up.
    void showPicker();
    MemoryCalendarEventPicker* picker() const { return picker_; }

private:
    // Runs a link or unlink through the client: on success its outcome shows from then on, on failure
    // the message does.
    QCoro::Task<void> change(std::function<QCoro::Task<void>(MemoryCalendarLinking&)> call, QString failureMessage,
                             std::optional<MemoryCalendarEventInfo> outcome);
    void refresh();
    void setErrorMessage(std::optional<QString> message);
    void closePicker();

    QString memoryId_;
    std::optional<Timestamp> recordedAt_;
    std::optional<MemoryCalendarEventInfo> event_;
    std::vector<MemoryCalendarSuggestion> suggestions_;
    std::shared_ptr<MemoryCalendarLinking> client_;
    const Clock& clock_;
    // Set by a successful link (to the event) or unlink (to none); wins over event_ from then on.
    std::optional<std::optional<MemoryCalendarEventInfo>> override_;
    std::optional<QString> errorMessage_;

    MemoryCalendarEventMenuButton* button_ = nullptr;
    QLabel* error_ = nullptr;
    QPointer<MemoryCalendarEventPicker> picker_;
};

} // namespace keldra
