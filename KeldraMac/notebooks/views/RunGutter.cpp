/*
 * Shows a code cell's run state in a narrow column and keeps it current. A new cell block goes
 * through setCell() to refresh(), which rewrites the labels, starts or stops the timer and adds or
 * removes the rows button. Between blocks the timer calls only refreshStatus(), which works out
 * the elapsed time from the clock. The texts come from static functions of their arguments, so
 * they hold no state of their own.
 */
#include "notebooks/views/RunGutter.h"

#include "charts/views/ResultGridSheet.h"
#include "core/Clock.h"
#include "platform/Pasteboard.h"
#include "ui/Appearance.h"
#include "ui/EqualDigits.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"
#include "ui/PlainButton.h"

#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

using RunState = CodeCellBlock::RunState;

// Past this many seconds (some thirty million years) a duration is shown as this many.
constexpr double longestDuration = 1e15;

QLabel* runGutterLabel(const QString& objectName, const QFont& font, QWidget* parent)
{
    QLabel* label = Labels::plainText(objectName, font, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

RunGutter::RunGutter(CodeCellBlock cell, std::optional<NotebookActions> actions, const Clock& clock, QWidget* parent)
    : QWidget(parent), cell_(std::move(cell)), actions_(std::move(actions)), clock_(clock)
{
    setObjectName(QStringLiteral("runGutter"));
    setMinimumWidth(columnWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignTop | Qt::AlignRight);
    execution_ = runGutterLabel(QStringLiteral("executionLabel"), monospacedFont(11), this);
    PaletteWidgets::followTextColour(*execution_, Palette::secondaryLabel);
    layout->addWidget(execution_, 0, Qt::AlignRight);
    // The system faces here draw every digit one width, so the elapsed time does not jitter.
    status_ = new EqualDigitsLabel(QStringLiteral("runStatus"), Fonts::system(10), this);
    status_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(status_, 0, Qt::AlignRight);
    timer_.setInterval(tick);
    connect(&timer_, &QTimer::timeout, this, &RunGutter::refreshStatus);
    // The status colour is set as a fixed colour that depends on the state, so it has to be
    // resolved again when the appearance changes; the other labels follow their palette role by
    // themselves.
    connect(&Appearance::shared(), &Appearance::changed, this, &RunGutter::refreshStatus);
    refresh();
}

RunGutter::~RunGutter() = default;

void RunGutter::setCell(CodeCellBlock cell)
{
    cell_ = std::move(cell);
    refresh();
    // An open grid gets the new results even when they are empty or the rows button has just gone;
    // the sheet belongs to the gutter, not to the button.
    if (sheet_)
        sheet_->setResults(cell_.results);
}

void RunGutter::refresh()
{
    execution_->setText(executionText(cell_.state));
    const bool counting = std::holds_alternative<RunState::Running>(cell_.state.value) && cell_.runningSince;
    // Starting a running timer would begin its interval again, so blocks arriving faster than the
    // tick would keep putting off the timeout.
    if (counting && !timer_.isActive())
        timer_.start();
    else if (!counting)
        timer_.stop();
    refreshStatus();
    refreshRows();
}

void RunGutter::refreshStatus()
{
    const Status shown = status(cell_, clock_.now());
    status_->setText(shown.text);
    status_->setVisible(!shown.text.isEmpty());
    Labels::setTextColor(*status_, shown.colour());
}

void RunGutter::refreshRows()
{
    // The text label is a child of the button and is deleted with it, so both pointers are cleared
    // together.
    if (!cell_.rowCount) {
        delete rows_;
        rows_ = nullptr;
        rowsText_ = nullptr;
        return;
    }
    if (!rows_) {
        rows_ = new PlainButton(this);
        rows_->setObjectName(QStringLiteral("rowsButton"));
        rows_->setToolTip(tr("Show the result in a grid"));
        QFont font = Fonts::system(10);
        font.setUnderline(true);
        rowsText_ = runGutterLabel(QStringLiteral("rowsText"), font, rows_);
        PaletteWidgets::followTextColour(*rowsText_, Palette::secondaryLabel);
        rows_->setContent(rowsText_);
        connect(rows_, &QAbstractButton::clicked, this, &RunGutter::showGrid);
        static_cast<QVBoxLayout*>(layout())->addWidget(rows_, 0, Qt::AlignRight);
    }
    rowsText_->setText(rowsText(*cell_.rowCount));
    rows_->setAccessibleName(rowsText_->text());
    // A row count can be known without any results to show; the count then stays readable but
    // can't be pressed.
    rows_->setEnabled(!cell_.results.empty());
}

void RunGutter::showGrid()
{
    // One grid at a time. The sheet deletes itself on closing, which clears the guarded pointer
    // and lets the next press open a new one.
    if (sheet_ || cell_.results.empty())
        return;
    sheet_ = new ResultGridSheet(cell_.cellId, cell_.results, actions_, Pasteboard::general(), this);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->open();
}

QString RunGutter::executionText(const RunState& state)
{
    if (std::holds_alternative<RunState::Queued>(state.value) || std::holds_alternative<RunState::Running>(state.value))
        return QStringLiteral("[*]");
    if (std::holds_alternative<RunState::NotRunnable>(state.value))
        return QString();
    if (const auto* finished = std::get_if<RunState::Finished>(&state.value); finished && finished->executionCount)
        return QStringLiteral("[") + QString::number(*finished->executionCount) + QStringLiteral("]");
    // Reached by a cell that has never run and by a finished one without an execution count.
    return QStringLiteral("[ ]");
}

RunGutter::Status RunGutter::status(const CodeCellBlock& cell, Timestamp now)
{
    const auto& state = cell.state.value;
    if (std::holds_alternative<RunState::NotRunnable>(state))
        return {tr("display"), Palette::secondaryLabel};
    if (std::holds_alternative<RunState::NeverRun>(state))
        return {QString(), Palette::secondaryLabel};
    if (std::holds_alternative<RunState::Queued>(state))
        return {tr("queued"), Palette::secondaryLabel};
    if (std::holds_alternative<RunState::Running>(state)) {
        if (!cell.runningSince)
            return {tr("running"), Palette::accent};
        return {durationText(std::chrono::duration<double>(now - *cell.runningSince).count()), Palette::accent};
    }
    // The branches above have returned for the other states, so the variant holds Finished here. A
    // state added to the variant needs its own branch before this line, or std::get throws.
    const QString& result = std::get<RunState::Finished>(state).status;
    if (result == QLatin1String("ok"))
        return {cell.duration ? durationText(*cell.duration) : tr("done"), Palette::secondaryLabel};
    if (result == QLatin1String("error"))
        return {tr("error"), Palette::red};
    if (result == QLatin1String("interrupted"))
        return {tr("interrupted"), Palette::orange};
    // A status not known here is shown in its own words.
    return {result, Palette::secondaryLabel};
}

// Examples: 0.25 gives "250 ms", 12.34 gives "12.3 s", and 125.4 rounds to 125 and gives "2 m 05
// s". A negative duration, as when the clock reads earlier than the start, gives "0 ms".
QString RunGutter::durationText(double seconds)
{
    // NaN fails both comparisons below and would reach llround, which has no defined result for
    // it.
    if (std::isnan(seconds))
        seconds = 0;
    if (seconds < 1) {
        const double milliseconds = std::round(seconds * 1000);
        return QString::number(milliseconds > 0 ? qint64(milliseconds) : 0) + QStringLiteral(" ms");
    }
    if (seconds < 60)
        return QString::asprintf("%.1f s", seconds);
    // The cap keeps the value within what llround can return in 64 bits; infinity ends up at the
    // cap as well.
    const qint64 whole = std::llround(std::min(seconds, longestDuration));
    return QString::asprintf("%lld m %02lld s", static_cast<long long>(whole / 60), static_cast<long long>(whole % 60));
}

QString RunGutter::rowsText(qint64 rows)
{
    return QLocale().toString(rows) + (rows == 1 ? tr(" row") : tr(" rows"));
}

} // namespace keldra
