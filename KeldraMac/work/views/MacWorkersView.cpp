/*
 * Shows the state of a PipelineMonitor as a header, a filter bar and one content widget below
 * them. User input goes to the monitor: the search text, the chosen pill, a reload or the retry of
 * one job. When the monitor reports a change, refresh restyles the fixed parts and replaces the
 * content with a spinner, an error, an empty state or a list of cards. A change of appearance
 * takes the same path, so new colours reach the content by rebuilding it. The constructor has to
 * create the header and the filter bar before its first refresh, which uses their widgets.
 */
#include "work/views/MacWorkersView.h"

#include "app/AppState.h"
#include "app/Navigation.h"
#include "core/Clock.h"
#include "platform/DateFormatter.h"
#include "ui/AccessibleHeading.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"
#include "work/PipelineMonitor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace keldra {

namespace {

// Plain text format matters because job types, titles and error messages pass through here: a
// "<b>" in one is shown as typed, not rendered as markup. The accessible name is set once, so code
// that calls setText later has to set the name again, as refresh does for the count.
QLabel* workersLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAccessibleName(text);
    return label;
}

// The colour is drawn into the pixmap, so a later palette change does not reach an existing label;
// a new one has to be made.
QLabel* symbolLabel(const QString& name, int size, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::icon(name, size, colour).pixmap(size, size));
    label->setAccessibleName(QString());
    return label;
}

// A text button without a frame: the links and the filter pills.
QPushButton* linkButton(const QString& text, const QFont& font, const QColor& ink, const QColor& fill,
                        const QString& padding, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(font);
    // HexArgb keeps the alpha channel in the style sheet. A plain name() would drop it and turn a
    // transparent or 10 % fill into an opaque one.
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; background: %2; padding: %3;"
                                         " border-radius: 9px; }")
                              .arg(ink.name(QColor::HexArgb), fill.name(QColor::HexArgb), padding));
    return button;
}

// The colour is taken by value, so the caller's copy keeps its alpha. The given alpha replaces the
// old one and is not multiplied with it.
QColor tinted(QColor colour, double alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// The order here is the order of the pills in the bar, and nullopt stands for "All". makeFilterBar
// and styleFilterPills both walk this list, so they agree on which pills exist. A status added
// here needs a pillTitle, because makeFilterBar dereferences it without a check.
const std::vector<std::optional<JobStatus>> pillStatuses{std::nullopt, JobStatus::running, JobStatus::completed,
                                                         JobStatus::failed};

// A header's icon button: the symbol at 12 points centred in a 28-point square on the track colour.
QPushButton* iconButton(const QString& symbol, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(Symbols::icon(symbol, 12, Palette::faintInk()), QString(), parent);
    button->setIconSize(QSize(12, 12));
    button->setFixedSize(28, 28);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: %1; border-radius: 6px; }")
                              .arg(Palette::mutedSurface().name(QColor::HexArgb)));
    return button;
}

// A job's status: a dot and the status word in its colour, on that colour at 10 % in a capsule.
class StatusBadge : public QWidget {
public:
    StatusBadge(const QString& text, const QColor& colour, QWidget* parent)
        : QWidget(parent)
        , text_(text)
        , colour_(colour)
    {
        setObjectName(QStringLiteral("pipeline-badge"));
        setAccessibleName(text);
        // The font is set on the widget so that sizeHint measures with the same font that
        // paintEvent draws with. The fixed size policy below then holds the badge at that size in
        // its row.
        setFont(Fonts::system(10, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    const QString& text() const { return text_; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // From the left: 8 of padding, the dot, a gap of 4, the text, and 8 of padding. A text 40
        // wide gives 8 + 7 + 4 + 40 + 8 = 67. paintEvent repeats the same offsets, so change both
        // together.
        return {8 + dotSide + 4 + metrics.horizontalAdvance(text_) + 8, metrics.height() + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor wash = colour_;
        wash.setAlphaF(0.1);
        painter.setBrush(wash);
        // A radius of half the height makes the ends full semicircles at whatever height the font
        // gives.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setBrush(colour_);
        // The dot is centred in floating point: a height of 20 puts its top at (20 - 7) / 2 = 6.5,
        // which antialiasing can draw.
        painter.drawEllipse(QRectF(8, (height() - dotSide) / 2.0, dotSide, dotSide));
        painter.setPen(colour_);
        painter.setFont(font());
        painter.drawText(QRect(8 + dotSide + 4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    static constexpr int dotSide = 7;
    QString text_;
    QColor colour_;
};

// Turns the optional status into a key for pills_, with -1 for "All". This relies on no status
// having the value -1.
int pillKey(std::optional<JobStatus> status)
{
    return status ? int(*status) : -1;
}

} // namespace

JobProgressBar::JobProgressBar(double progress, QWidget* parent) : QWidget(parent), progress_(progress)
{
    setObjectName(QStringLiteral("job-progress"));
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The width is worked out from the current size on each call, so the fill follows a resize. At 200
// wide, a progress of 0.25 fills 50.
double JobProgressBar::fillWidth() const
{
    return width() * progressFraction(progress_);
}

void JobProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::mutedSurface());
    // The radius of 2 is half the fixed height of 4, which rounds the ends of the track
    // completely.
    painter.drawRoundedRect(QRectF(rect()), 2, 2);
    painter.setBrush(Palette::accent());
    painter.drawRoundedRect(QRectF(0, 0, fillWidth(), height()), 2, 2);
}

// The clock is kept by reference and read again for each card, so it has to outlive the view. The
// monitor is a child of the view and is deleted with it.
MacWorkersView::MacWorkersView(const MacViewEnvironment& env, std::shared_ptr<APIClient> client, bool embedded,
                               const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , env_(env)
    , embedded_(embedded)
    , clock_(clock)
    , monitor_(new PipelineMonitor(std::move(client), clock, this))
{
    setObjectName(QStringLiteral("pipeline-monitor"));
    if (!embedded_) {
        setFixedSize(560, 500);
        // The background fill uses the Window colour that refresh puts in the palette. An embedded
        // view does not turn the fill on here, and its size is left to the layout around it.
        setAutoFillBackground(true);
    }
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(makeHeader());
    addDivider();
    column_->addWidget(makeFilterBar());
    addDivider();
    connect(monitor_, &PipelineMonitor::changed, this, &MacWorkersView::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacWorkersView::refresh);
    refresh();
}

// Adds a one-pixel line at the current end of the column, so the place of the call decides where
// it appears. The line gets its colour in refresh, which finds it through dividers_.
void MacWorkersView::addDivider()
{
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    dividers_.push_back(divider);
    column_->addWidget(divider);
}

void MacWorkersView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the view comes back into sight, so the flag limits the
    // automatic load to the first one. Later loads come from the Refresh and Retry buttons.
    if (loaded_)
        return;
    loaded_ = true;
    monitor_->startLoad();
}

QWidget* MacWorkersView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, embedded_ ? 56 : 16, 16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    const QString title = embedded_ ? tr("Activity") : tr("Workers & Pipelines");
    auto* heading = workersLabel(title, Fonts::named(QStringLiteral("Charter-Bold"), 20), Palette::ink(), header);
    heading->setObjectName(QStringLiteral("pipeline-title"));
    accessibility::markHeading(heading);
    titles->addWidget(heading);
    count_ = workersLabel(QString(), Fonts::system(13), Palette::faintInk(), header);
    count_->setObjectName(QStringLiteral("pipeline-count"));
    titles->addWidget(count_);
    row->addLayout(titles);
    row->addStretch();
    auto* refreshButton = iconButton(QStringLiteral("arrow.clockwise"), tr("Refresh"), header);
    refreshButton->setObjectName(QStringLiteral("pipeline-refresh"));
    // Runs the same startLoad as the first show and the error state's Retry; the view changes when
    // the monitor signals.
    connect(refreshButton, &QPushButton::clicked, monitor_, &PipelineMonitor::startLoad);
    row->addWidget(refreshButton, 0, Qt::AlignTop);
    if (!embedded_) {
        auto* close = iconButton(QStringLiteral("xmark"), tr("Close"), header);
        close->setObjectName(QStringLiteral("pipeline-close"));
        connect(close, &QPushButton::clicked, this, [this] { env_.navigation.setSettingsSection(std::nullopt); });
        row->addWidget(close, 0, Qt::AlignTop);
    }
    return header;
}

QWidget* MacWorkersView::makeFilterBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    auto* field = new QWidget(bar);
    field->setObjectName(QStringLiteral("pipeline-search-field"));
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(8, 6, 8, 6);
    fieldRow->setSpacing(6);
    fieldRow->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), 12, Palette::faintInk(), field));
    search_ = new QLineEdit(field);
    search_->setObjectName(QStringLiteral("pipeline-search"));
    search_->setPlaceholderText(tr("Filter jobs..."));
    search_->setAccessibleName(tr("Filter jobs..."));
    search_->setFrame(false);
    search_->setFont(Fonts::system(13));
    // The text goes straight to the monitor, which does the filtering. The field is made once and
    // is not part of the rebuilt content, so typing keeps its focus and cursor while the list
    // below is replaced.
    connect(search_, &QLineEdit::textChanged, monitor_, &PipelineMonitor::setSearchText);
    fieldRow->addWidget(search_);
    row->addWidget(field, 1);
    for (const std::optional<JobStatus>& status : pillStatuses) {
        const QString title = status ? *job_status::pillTitle(*status) : tr("All");
        auto* pill = linkButton(title, Fonts::system(11), Palette::mutedInk(), Qt::transparent, QStringLiteral("4px 8px"), bar);
        pill->setObjectName(QStringLiteral("pipeline-pill-") + (status ? job_status::rawValue(*status) : QStringLiteral("all")));
        // The click only changes the monitor's filter. The pill's look follows in
        // styleFilterPills, which reads the filter back from the monitor, so a filter set by other
        // code is shown as well.
        connect(pill, &QPushButton::clicked, monitor_, [this, status] { monitor_->selectFilter(status); });
        pills_[pillKey(status)] = pill;
        row->addWidget(pill);
    }
    return bar;
}

// Looks up with at(), so a status without a pill, such as queued, throws std::out_of_range instead
// of adding a null entry.
QAbstractButton* MacWorkersView::pill(std::optional<JobStatus> status) const
{
    return pills_.at(pillKey(status));
}

QString MacWorkersView::countText() const
{
    // Counts the jobs left after the filter, the same set that makeContent lists, and not all the
    // jobs loaded.
    return tr("%1 jobs").arg(monitor_->filteredJobs().size());
}

QColor MacWorkersView::statusColor(JobStatus status)
{
    switch (status) {
    case JobStatus::running:
        return Palette::accent();
    case JobStatus::completed:
        return Palette::successGreen();
    case JobStatus::failed:
        return Palette::red();
    // Queued shares the final return with a value outside the enum. With no default case, a
    // compiler that checks switches can flag a new status.
    case JobStatus::queued:
        break;
    }
    return Palette::faintInk();
}

void MacWorkersView::styleFilterPills()
{
    for (const std::optional<JobStatus>& status : pillStatuses) {
        // Both sides are optionals, and two empty ones compare equal, so "All" is the chosen pill
        // when no filter is set.
        const bool chosen = monitor_->filterStatus() == status;
        // The cast holds because pills_ is filled only in makeFilterBar, with buttons from
        // linkButton.
        auto* pill = static_cast<QPushButton*>(pills_.at(pillKey(status)));
        const QColor ink = chosen ? Palette::accent() : Palette::mutedInk();
        pill->setFont(Fonts::system(11, chosen ? QFont::DemiBold : QFont::Normal));
        pill->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; background: %2; padding: 4px 8px;"
                                           " border-radius: 9px; }")
                                .arg(ink.name(QColor::HexArgb),
                                     (chosen ? tinted(Palette::accent(), 0.1) : QColor(Qt::transparent)).name(QColor::HexArgb)));
        pill->setChecked(chosen);
    }
}

// The content is made anew on every change of the state; the header and the search field stay.
void MacWorkersView::refresh()
{
    count_->setText(countText());
    count_->setAccessibleName(count_->text());
    styleFilterPills();
    QPalette colours = palette();
    // Colours are read from Palette again on each run, since a change of appearance also ends up
    // here.
    colours.setColor(QPalette::Window, Palette::panelBackground());
    setPalette(colours);
    for (QWidget* divider : dividers_) {
        QPalette line = divider->palette();
        line.setColor(QPalette::Window, Palette::separator());
        divider->setPalette(line);
    }
    // There is no content on the first run, from the constructor. Later the old widget leaves the
    // layout before the new one is added, so the column holds a single content widget.
    if (content_) {
        column_->removeWidget(content_);
        discardWidget(content_);
    }
    content_ = makeContent();
    // The content is appended after the second divider, and its stretch of 1 gives it the height
    // the header and the filter bar leave over.
    column_->addWidget(content_, 1);
}

QWidget* MacWorkersView::makeContent()
{
    // The order of the tests decides what is shown. The spinner needs an empty job list, so a
    // reload with jobs already present does not swap them for a spinner. An error then comes
    // before the jobs, even if some are held. The empty state is left for a finished or filtered
    // result with nothing in it.
    if (monitor_->isLoading() && monitor_->jobs().empty()) {
        auto* holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("pipeline-loading"));
        auto* centre = new QVBoxLayout(holder);
        auto* spinner = new ProgressSpinner(Palette::faintInk(), holder);
        spinner->setAccessibleName(tr("Loading"));
        centre->addWidget(spinner, 0, Qt::AlignCenter);
        return holder;
    }
    if (monitor_->error())
        return makeErrorState();
    const std::vector<PipelineJob> jobs = monitor_->filteredJobs();
    if (jobs.empty())
        return makeEmptyState();
    return makeList(jobs);
}

QWidget* MacWorkersView::makeErrorState()
{
    auto* state = new QWidget(this);
    state->setObjectName(QStringLiteral("pipeline-error"));
    auto* column = new QVBoxLayout(state);
    column->setSpacing(12);
    column->addStretch();
    column->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle"), 28, Palette::accent(), state), 0,
                      Qt::AlignHCenter);
    column->addWidget(workersLabel(tr("Failed to load jobs"), Fonts::named(QStringLiteral("Charter-Bold"), 15),
                                   Palette::headingInk(), state),
                      0, Qt::AlignHCenter);
    // The error is dereferenced without a check, so this method may only be called while the
    // monitor has one; makeContent tests that first.
    auto* message = workersLabel(*monitor_->error(), Fonts::system(13), Palette::faintInk(), state);
    message->setAlignment(Qt::AlignHCenter);
    message->setWordWrap(true);
    // Added without an alignment, unlike its neighbours, so the label gets the full width of the
    // column and wraps its text within that.
    column->addWidget(message);
    auto* retry = new QPushButton(tr("Retry"), state);
    retry->setObjectName(QStringLiteral("pipeline-error-retry"));
    retry->setAccessibleName(tr("Retry"));
    retry->setFont(Fonts::system(13, QFont::DemiBold));
    QPalette ink = retry->palette();
    ink.setColor(QPalette::ButtonText, Palette::accent());
    retry->setPalette(ink);
    connect(retry, &QPushButton::clicked, monitor_, &PipelineMonitor::startLoad);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch();
    return state;
}

QWidget* MacWorkersView::makeEmptyState()
{
    auto* state = new QWidget(this);
    state->setObjectName(QStringLiteral("pipeline-empty"));
    auto* column = new QVBoxLayout(state);
    column->setSpacing(12);
    column->addStretch();
    column->addWidget(symbolLabel(QStringLiteral("waveform.path.ecg"), 32, Palette::faintestInk(), state), 0,
                      Qt::AlignHCenter);
    const std::optional<JobStatus> status = monitor_->filterStatus();
    // With the failed filter on, the status's raw value goes into "No %1 jobs"; without a filter
    // the general text is used.
    const QString text = status ? tr("No %1 jobs").arg(job_status::rawValue(*status)) : tr("No pipeline jobs");
    auto* label = workersLabel(text, Fonts::named(QStringLiteral("Charter-Roman"), 15), Palette::faintInk(), state);
    label->setObjectName(QStringLiteral("pipeline-empty-text"));
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch();
    return state;
}

QWidget* MacWorkersView::makeList(const std::vector<PipelineJob>& jobs)
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pipeline-list"));
    // The viewport sets the width of the cards' widget, so the cards follow the panel's width and
    // only the height scrolls. This goes with the horizontal scroll bar being off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cards = new QWidget(scroll);
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    for (const PipelineJob& job : jobs)
        column->addWidget(makeCard(job, cards));
    // The stretch takes the spare height, so a few cards stay at the top at their own height
    // instead of spreading out.
    column->addStretch();
    scroll->setWidget(cards);
    cards->setAutoFillBackground(false); // after setWidget, which turns it on
    // The viewport paints no background either, which lets the panel's colour show between the
    // cards.
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QWidget* MacWorkersView::makeCard(const PipelineJob& job, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("pipeline-job-") + job.id);
    // The rule names this one card because QLabel derives from QFrame: a bare QFrame selector
    // would also draw the border and background around each label inside the card.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(card->objectName(), Palette::cardBackground().name(QColor::HexArgb),
                                 Palette::cardBorder().name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    const QColor colour = statusColor(job.status);
    heading->addWidget(new StatusBadge(job_status::badgeText(job.status), colour, card));
    auto* type = workersLabel(job.type, Fonts::named(QStringLiteral("Charter-Bold"), 14), Palette::ink(), card);
    heading->addWidget(type);
    heading->addStretch();
    // The offset is negative for a date in the past: a job dated 90 seconds ago gives -90. The
    // cast drops fractions of a second. The text is made with the card and does not advance until
    // the next refresh.
    const auto offset = std::chrono::duration_cast<std::chrono::seconds>(job.date - clock_.now());
    heading->addWidget(workersLabel(date_formatter::relativeAbbreviated(offset, QLocale()), Fonts::system(11),
                                    Palette::faintInk(), card));
    column->addLayout(heading);
    if (job.title)
        column->addWidget(workersLabel(*job.title, Fonts::system(12), Palette::mutedInk(), card));
    // At most one of the two extra lines appears. A running job shows its bar only if it has a
    // progress, and a failed job its error only if it has one. Progress left on a failed job is
    // not drawn, and queued or completed jobs get neither line.
    if (job.status == JobStatus::running && job.progress)
        column->addWidget(new JobProgressBar(*job.progress, card));
    else if (job.status == JobStatus::failed && job.error)
        column->addWidget(makeFailureLine(job, card));
    if (job.memoryId) {
        auto* memory = linkButton(tr("View Memory"), Fonts::system(11, QFont::Medium), Palette::accent(), Qt::transparent,
                                  QStringLiteral("0px"), card);
        memory->setObjectName(QStringLiteral("pipeline-view-memory"));
        memory->setIcon(Symbols::icon(QStringLiteral("timelapse"), 10, Palette::accent()));
        // The id is copied into the handler because job refers to an element of a vector local to
        // makeContent, which is gone before a click can come.
        connect(memory, &QPushButton::clicked, this, [this, id = *job.memoryId] { openMemory(id); });
        column->addWidget(memory, 0, Qt::AlignLeft);
    }
    return card;
}

// Needs a job with an error, which it dereferences unchecked; makeCard calls it only after testing
// for one.
QWidget* MacWorkersView::makeFailureLine(const PipelineJob& job, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("pipeline-failure"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 10, Palette::red(), line), 0, Qt::AlignTop);
    auto* error = workersLabel(*job.error, Fonts::system(11), tinted(Palette::red(), 0.8), line);
    error->setWordWrap(true);
    // Limits the wrapped message to the height of two lines, so a long error cannot stretch its
    // card.
    error->setMaximumHeight(error->fontMetrics().lineSpacing() * 2);
    row->addWidget(error, 1);
    auto* retry = linkButton(tr("Retry"), Fonts::system(11, QFont::DemiBold), Palette::accent(), Qt::transparent,
                             QStringLiteral("0px"), line);
    retry->setObjectName(QStringLiteral("pipeline-retry"));
    // The handler holds its own copy of the whole job, since startRetry takes the job and the list
    // it came from does not outlive the building of the cards.
    connect(retry, &QPushButton::clicked, monitor_, [monitor = monitor_, job] { monitor->startRetry(job); });
    row->addWidget(retry, 0, Qt::AlignTop);
    return line;
}

// Works through the environment alone and changes nothing in the view. The memory opens with the
// default view hint.
void MacWorkersView::openMemory(const QString& memoryId) const
{
    env_.navigation.setSettingsSection(std::nullopt);
    env_.navigation.setSelectedSection(MacSection::memories);
    env_.appState.open(MacSection::memories, memoryId, std::nullopt, MacViewHint::default_);
}

} // namespace keldra
