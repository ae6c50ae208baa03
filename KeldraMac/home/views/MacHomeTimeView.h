#pragma once

#include <QPointer>

#include <vector>

#include "app/MacViewEnvironment.h"
#include "home/HomeTime.h"
#include "home/UserCalendar.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace keldra {

class MacSectionHeader;

class Bound;
class Clock;
class HomeTimeModel;
class LineLimitedLabel;
class ProgressSpinner;

// The home screen's day or week view: a header that moves between days or weeks, back to today and
// out to the web calendar, over the window's Threads, tasks, memories and calendar events. A row
// opens its item in the active tab, or an event's page in the browser. Each view keeps its own
// anchor, starting now; the home screen builds a fresh one per grain.
class MacHomeTimeView : public QWidget {
    Q_OBJECT

public:
    MacHomeTimeView(HomeTimeGrain grain, const MacViewEnvironment& env, const Clock& clock, UserCalendar calendar,
                    QWidget* parent = nullptr);

    HomeTimeGrain grain() const { return grain_; }
    Timestamp anchor() const { return anchor_; }
    QDate anchorDay() const { return calendar_.day(anchor_); }
    // The first and last day shown.
    QDate firstDay() const;
    QDate lastDay() const;
    QString title() const;
    // The day's text, with "Today · " in front on today.
    QString dayTitle(Timestamp day) const;
    // Names one load: a change of the shown day, the other-events setting or the services loads anew.
    QString loadKey() const;
    const HomeTimeModel& model() const { return *model_; }

    void showPrevious();
    void showToday();
    void showNext();
    void openCalendarWeb() const;
    void open(const HomeTimeItem& item) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    void setAnchor(Timestamp anchor);
    void step(int days);
    void reloadIfKeyChanged();
    void reload();
    QCoro::Task<void> load(Bound bound);
    void rebuildList();
    // Builds the next days' headers and rows, a batch at a time, while the list's end is near the
    // bottom of the view: a week of thousands of items builds only what is scrolled to.
    void buildNearEnd();
    void addEntry(QWidget* entry);
    void addNextEntry();
    // The week's day header that has scrolled past the top stays there, pushed up by the next one.
    void pinHeader();

    HomeTimeGrain grain_;
    MacViewEnvironment env_;
    const Clock& clock_;
    UserCalendar calendar_;
    Timestamp anchor_;
    HomeTimeModel* model_;
    LineLimitedLabel* title_;
    ProgressSpinner* spinner_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    // The week's day headers built so far, in order, and the copy pinned at the view's top.
    std::vector<QPointer<MacSectionHeader>> headers_;
    MacSectionHeader* pinned_ = nullptr;
    // Where building stopped: the day, and within it the next item (-1 for the day's header).
    std::size_t builtDays_ = 0;
    int builtItems_ = -1;
    QString loadedKey_;
    std::uint64_t run_ = 0;
};

} // namespace keldra
