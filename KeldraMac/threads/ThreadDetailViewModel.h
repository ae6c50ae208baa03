#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <stop_token>

namespace keldra {

// The model of one thread, kept by a tab for reuse. Its loads and timeline arrive with the thread
// screen; what a tab needs of it now is the thread's id and a way to make its work stale.
class ThreadDetailViewModel : public QObject {
    Q_OBJECT

public:
    explicit ThreadDetailViewModel(QString threadId, QObject* parent = nullptr)
        : QObject(parent), threadId_(std::move(threadId))
    {
    }

    const QString& threadId() const { return threadId_; }

    // Loads that started under an older generation drop their results.
    int loadGeneration() const { return loadGeneration_; }
    void invalidateLoads() { ++loadGeneration_; }

    // The running build of the timeline, if any.
    bool hasTimelineBuild() const { return timelineBuild_ != nullptr; }
    void setTimelineBuild(std::shared_ptr<std::stop_source> build) { timelineBuild_ = std::move(build); }
    void cancelTimelineBuild()
    {
        if (timelineBuild_)
            timelineBuild_->request_stop();
        timelineBuild_.reset();
    }

private:
    QString threadId_;
    int loadGeneration_ = 0;
    std::shared_ptr<std::stop_source> timelineBuild_;
};

} // namespace keldra
