/*
 * Maps the session's transcript lines and its recording flag onto list rows, and turns each change
 * signal into the smallest row operation that keeps views in step. Line contents are read from the
 * session on demand; cached here are the row count, the placeholder flag and the first and last
 * line ids. linesChanged compares those with the session to choose between an insert at the end
 * and a reset, while recordingChanged adds or removes the placeholders. Cached counts must change
 * only between the matching begin and end calls, since rowCount answers from them.
 */
#include "recording/LiveTranscriptModel.h"

#include "recording/RecordingViewModel.h"

namespace keldra {

LiveTranscriptModel::LiveTranscriptModel(RecordingViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent)
    , viewModel_(viewModel)
    , lineCount_(int(viewModel.transcriptLines().size()))
    , showsPlaceholders_(viewModel.isRecording())
{
    if (lineCount_ > 0) {
        firstId_ = viewModel.transcriptLines().front().id;
        lastId_ = viewModel.transcriptLines().back().id;
    }
    connect(&viewModel_, &RecordingViewModel::transcriptLinesChanged, this, &LiveTranscriptModel::linesChanged);
    connect(&viewModel_, &RecordingViewModel::isRecordingChanged, this, &LiveTranscriptModel::recordingChanged);
}

int LiveTranscriptModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : lineCount_ + (showsPlaceholders_ ? placeholderCount : 0);
}

int LiveTranscriptModel::liveRow() const
{
    return showsPlaceholders_ && lineCount_ > 0 ? lineCount_ - 1 : -1;
}

QVariant LiveTranscriptModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    // With 5 lines while recording, rows 5 and 6 are the placeholders and answer PlaceholderRole
    // with 0 and 1.
    if (row >= lineCount_) {
        if (role == KindRole)
            return int(Kind::placeholder);
        if (role == PlaceholderRole)
            return row - lineCount_;
        return {};
    }
    const RecordingViewModel::LiveTranscriptLine& line = viewModel_.transcriptLines()[std::size_t(row)];
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case KindRole:
        return int(Kind::line);
    case TimeTextRole:
        return line.timeText();
    case SpeakerRole:
        return line.speaker ? QVariant(source_speaker::toRaw(*line.speaker)) : QVariant();
    case IsLiveRole:
        return row == liveRow();
    default:
        return {};
    }
}

bool LiveTranscriptModel::onlyAppended() const
{
    const auto& lines = viewModel_.transcriptLines();
    // An equal count fails too, so a line whose text changed in place leads to a reset.
    if (int(lines.size()) <= lineCount_)
        return false;
    // With 3 known lines and 5 now, the line at index 2 must still carry lastId_; a line merged in
    // before it would have shifted it.
    return lineCount_ == 0
        || (lines.front().id == firstId_ && lines[std::size_t(lineCount_ - 1)].id == lastId_);
}

void LiveTranscriptModel::linesChanged()
{
    const auto& lines = viewModel_.transcriptLines();
    if (!onlyAppended()) {
        // Lines merged into the middle, replaced or cleared: the rows are read again.
        beginResetModel();
        lineCount_ = int(lines.size());
        firstId_ = lines.empty() ? QUuid() : lines.front().id;
        lastId_ = lines.empty() ? QUuid() : lines.back().id;
        endResetModel();
        return;
    }
    // Taken before lineCount_ grows, as liveRow() afterwards names the new last line.
    const int previousLive = liveRow();
    beginInsertRows({}, lineCount_, int(lines.size()) - 1);
    lineCount_ = int(lines.size());
    firstId_ = lines.front().id;
    lastId_ = lines.back().id;
    endInsertRows();
    touchRow(previousLive);
}

void LiveTranscriptModel::recordingChanged()
{
    const bool recording = viewModel_.isRecording();
    // A repeated signal without a change would otherwise insert or remove the placeholders twice.
    if (recording == showsPlaceholders_)
        return;
    const int previousLive = liveRow();
    if (recording) {
        beginInsertRows({}, lineCount_, lineCount_ + placeholderCount - 1);
        showsPlaceholders_ = true;
        endInsertRows();
        touchRow(liveRow());
        return;
    }
    beginRemoveRows({}, lineCount_, lineCount_ + placeholderCount - 1);
    showsPlaceholders_ = false;
    endRemoveRows();
    touchRow(previousLive);
}

void LiveTranscriptModel::touchRow(int row)
{
    if (row < 0)
        return;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {IsLiveRole});
}

} // namespace keldra
