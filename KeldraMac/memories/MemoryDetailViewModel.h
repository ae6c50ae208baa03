#pragma once

#include <QObject>

namespace keldra {

// The model of one open memory, made by the memory screen and kept in its tab's session. Its loads,
// summarising and retranscribing arrive with the memory screen; the session only stops them.
class MemoryDetailViewModel : public QObject {
    Q_OBJECT

public:
    explicit MemoryDetailViewModel(QObject* parent = nullptr) : QObject(parent) {}

    // Increases with each deactivation, so that loads still in flight know they are stale.
    int loadGeneration() const { return loadGeneration_; }
    bool isSummarizing() const { return isSummarizing_; }
    bool isRetranscribing() const { return isRetranscribing_; }

    // Stops following the memory while its tab is hidden or moves on.
    void deactivate() { ++loadGeneration_; }
    void cancelSummarize() { setFlag(isSummarizing_, false, &MemoryDetailViewModel::isSummarizingChanged); }
    void cancelRetranscribe() { setFlag(isRetranscribing_, false, &MemoryDetailViewModel::isRetranscribingChanged); }

signals:
    void isSummarizingChanged();
    void isRetranscribingChanged();

private:
    void setFlag(bool& flag, bool value, void (MemoryDetailViewModel::*changed)())
    {
        if (flag == value)
            return;
        flag = value;
        emit(this->*changed)();
    }

    int loadGeneration_ = 0;
    bool isSummarizing_ = false;
    bool isRetranscribing_ = false;
};

} // namespace keldra
