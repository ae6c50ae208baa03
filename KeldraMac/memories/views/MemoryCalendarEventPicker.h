#pragma once

#include "api/models/CalendarWindowEvent.h"
#include "api/models/MemoryCalendarLinkTarget.h"
#include "api/models/MemoryCalendarSuggestion.h"
#include "core/Timestamp.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace keldra {

class Clock;
class MemoryCalendarLinking;

// The sheet from which a memory's event is picked: the suggestions other than the linked event,
// then the timed events of the user's calendars within a day of the recording, nearest first. It
// loads the events once, when first shown. A pick goes to onChoose and the sheet stays up: its
// opener closes it.
class MemoryCalendarEventPicker : public QDialog {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 360;
    static constexpr int minimumHeight = 420;

    MemoryCalendarEventPicker(Timestamp recordedAt, std::vector<MemoryCalendarSuggestion> suggestions,
                              std::optional<QString> currentEventId, std::shared_ptr<MemoryCalendarLinking> client,
                              std::function<void(const MemoryCalendarLinkTarget&)> onChoose,
                              std::function<void()> onCancel, QWidget* parent = nullptr,
                              const Clock* clock = nullptr);
    ~MemoryCalendarEventPicker() override;

    // The loaded events less all-day ones, the linked event and every suggested one, nearest to the
    // recording first; an unreadable start sorts last.
    std::vector<CalendarWindowEvent> otherEvents() const;
    bool isLoading() const { return isLoading_; }
    bool failed() const { return failed_; }

    // What the sheet lists now, for a look from outside.
    std::vector<QAbstractButton*> suggestionRows() const { return suggestionRows_; }
    std::vector<QAbstractButton*> eventRows() const { return eventRows_; }
    // The text standing in for the events: while loading empty, else the failure or "nothing".
    QString statusText() const;
    QAbstractButton* cancelButton() const { return cancelButton_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    void rebuild();
    void choose(const std::optional<MemoryCalendarLinkTarget>& target);
    QAbstractButton* addRow(const QString& identifier, const QString& title, const QString& time);
    QLabel* addLabel(const QString& text, const QFont& font, const QString& identifier);

    Timestamp recordedAt_;
    std::vector<MemoryCalendarSuggestion> suggestions_;
    std::optional<QString> currentEventId_;
    std::shared_ptr<MemoryCalendarLinking> client_;
    std::function<void(const MemoryCalendarLinkTarget&)> onChoose_;
    std::function<void()> onCancel_;
    const Clock& clock_;
    std::vector<CalendarWindowEvent> events_;
    bool isLoading_ = true;
    bool failed_ = false;
    bool loadStarted_ = false;

    QAbstractButton* cancelButton_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<QAbstractButton*> suggestionRows_;
    std::vector<QAbstractButton*> eventRows_;
};

} // namespace keldra
