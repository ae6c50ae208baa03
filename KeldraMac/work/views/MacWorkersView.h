#pragma once

#include "app/MacViewEnvironment.h"
#include "work/PipelineJob.h"

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace keldra {

class APIClient;
class Clock;
class PipelineMonitor;

// A running job's bar: a track, filled from the leading edge by the job's progress.
class JobProgressBar : public QWidget {
    Q_OBJECT

public:
    JobProgressBar(double progress, QWidget* parent = nullptr);

    // Outside [0, 1] the fill stops at the track's ends; NaN fills nothing.
    double fillWidth() const;
    QSize sizeHint() const override { return {120, 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double progress_;
};

// The pipeline monitor: the backend's latest jobs with their status, progress and failures, a
// search and status pills, Retry on a failed job and a link to a job's memory. Embedded, it fills
// the Activity page of the settings; alone it is a fixed panel with a close button. Each one loads
// once when first shown.
class MacWorkersView : public QWidget {
    Q_OBJECT

public:
    // Requests go through the account's client; without one nothing loads.
    MacWorkersView(const MacViewEnvironment& env, std::shared_ptr<APIClient> client, bool embedded, const Clock& clock,
                   QWidget* parent = nullptr);

    PipelineMonitor& monitor() const { return *monitor_; }
    // Closes the settings, goes to Memories and shows the memory in the active tab.
    void openMemory(const QString& memoryId) const;
    QString countText() const;
    QAbstractButton* pill(std::optional<JobStatus> status) const;
    static QColor statusColor(JobStatus status);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeFilterBar();
    void addDivider();
    void refresh();
    void styleFilterPills();
    QWidget* makeContent();
    QWidget* makeErrorState();
    QWidget* makeEmptyState();
    QWidget* makeList(const std::vector<PipelineJob>& jobs);
    QWidget* makeCard(const PipelineJob& job, QWidget* parent);
    QWidget* makeFailureLine(const PipelineJob& job, QWidget* parent);

    MacViewEnvironment env_;
    bool embedded_;
    const Clock& clock_;
    PipelineMonitor* monitor_;
    QLabel* count_ = nullptr;
    QLineEdit* search_ = nullptr;
    std::map<int, QAbstractButton*> pills_;
    std::vector<QWidget*> dividers_;
    QVBoxLayout* column_ = nullptr;
    QWidget* content_ = nullptr;
    bool loaded_ = false;
};

} // namespace keldra
