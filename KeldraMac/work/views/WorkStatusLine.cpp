/*
 * Shows a status as a coloured dot with words beside it, both derived from the one stored result.
 * For WorkStatus::none the constructor stops early, leaving a hidden widget without layout,
 * children or colour updates.
 */
#include "work/views/WorkStatusLine.h"

#include "ui/AccessibilityHiding.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LineLimitedLabel.h"
#include "ui/StatusDot.h"

#include <QHBoxLayout>
#include <QLabel>

namespace keldra {

namespace {

// The dot's marks follow the first four statuses, in the same order.
StatusMark markOf(WorkStatus status)
{
    return StatusMark(int(status));
}

} // namespace

WorkStatusLine::WorkStatusLine(WorkStatusResult status, QWidget* parent)
    : QWidget(parent)
    , status_(std::move(status))
{
    setObjectName(QStringLiteral("work-status"));
    // Past this return dot_ and words_ stay null. applyColors() uses words_ unchecked, so it must
    // be neither called nor connected before this point.
    if (status_.status == WorkStatus::none) {
        setVisible(false);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    dot_ = dot(status_, 8, this);
    // One line, ended by an ellipsis when the card is narrower than the words.
    words_ = new LineLimitedLabel(1, this);
    words_->setObjectName(QStringLiteral("work-status-words"));
    words_->setFont(Fonts::system(11, QFont::Medium));
    words_->setFullText(shownText());
    accessibility::setHidden(words_, true);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addWidget(words_, 1, Qt::AlignVCenter);
    connect(&Appearance::shared(), &Appearance::changed, this, &WorkStatusLine::applyColors);
    applyColors();
}

QString WorkStatusLine::shownText() const
{
    // Only absent words fall back to the status word; words that are present but empty are shown
    // as they are.
    return status_.words.value_or(workStatusWord(status_.status));
}

StatusDot* WorkStatusLine::dot(const WorkStatusResult& status, qreal size, QWidget* parent)
{
    // Handled before markOf(), which has no mark for none and would cast it blindly.
    if (status.status == WorkStatus::none)
        return nullptr;
    return new StatusDot(markOf(status.status), status.text(), size, parent);
}

void WorkStatusLine::applyColors()
{
    Labels::setTextColor(*words_, status_mark::color(markOf(status_.status)).resolve(Appearance::shared().isDark()));
}

} // namespace keldra
