#pragma once

#include <QAbstractListModel>
#include <QUuid>

namespace keldra {

class RecordingViewModel;

// The rows of the live transcript list: the session's lines in order, then, while it records, two
// placeholder rows for the speech still being transcribed. It follows the session row by row: a
// line added at the end inserts one row and touches the line before it (no longer the live one),
// so a long recording's list does not lay itself out anew for every line.
class LiveTranscriptModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        TimeTextRole,
        // "mic" or "sys"; none when the line has no speaker.
        SpeakerRole,
        IsLiveRole,
        // 0 or 1 for the placeholder rows.
        PlaceholderRole,
    };
    enum class Kind { line, placeholder };
    static constexpr int placeholderCount = 2;

    explicit LiveTranscriptModel(RecordingViewModel& viewModel, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int lineCount() const { return lineCount_; }
    bool showsPlaceholders() const { return showsPlaceholders_; }
    // The row of the live line: the last line while recording; -1 when none is live.
    int liveRow() const;

private:
    void linesChanged();
    void recordingChanged();
    // The session's lines are this model's rows plus rows added at the end.
    bool onlyAppended() const;
    void touchRow(int row);

    RecordingViewModel& viewModel_;
    int lineCount_ = 0;
    bool showsPlaceholders_ = false;
    QUuid firstId_;
    QUuid lastId_;
};

} // namespace keldra
