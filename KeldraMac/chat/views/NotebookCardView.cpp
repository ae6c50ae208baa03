/*
 * Builds the card's child widgets once, in the constructor, and afterwards only changes their text
 * and visibility. The setters store a new value and call refresh, which derives what is shown from
 * the stored card, progress and open action together. The static helpers isInProgress and
 * statusText decide on the spinner and the status line, and showsRun decides on the plan. The
 * rounded panel behind the children is painted by hand with colours fetched at each paint.
 */
#include "chat/views/NotebookCardView.h"

#include "chat/views/AgentProgressView.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int notebookCardPadding = 12;
constexpr int notebookCardSpacing = 8;
constexpr qreal notebookCardRadius = 12;
constexpr int notebookTitleLines = 2;
constexpr int notebookSpinnerSide = 10;

} // namespace

// The child pointers have no value until the body creates them, so refresh, which uses nearly all
// of them, has to stay the last step.
NotebookCardView::NotebookCardView(NotebookCard card, std::optional<AgentProgress> progress,
                                   std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent)
    , card_(std::move(card))
    , progress_(std::move(progress))
    , onOpen_(std::move(onOpen))
{
    setObjectName(QStringLiteral("notebook-card"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(notebookCardPadding, notebookCardPadding, notebookCardPadding, notebookCardPadding);
    stack->setSpacing(notebookCardSpacing);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeading);

    auto* header = new QHBoxLayout;
    header->setSpacing(notebookCardSpacing);
    header->addWidget(PaletteWidgets::symbol(QStringLiteral("chart.xyaxis.line"), 16, &Palette::selectionBlue, this),
        0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    title_ = new LineLimitedLabel(notebookTitleLines, this);
    title_->setObjectName(QStringLiteral("notebook-card-title"));
    title_->setFont(Fonts::system(17, QFont::DemiBold));
    PaletteWidgets::followTextColour(*title_, &Palette::label);
    names->addWidget(title_);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(4);
    spinner_ = PaletteWidgets::spinner(&Palette::secondaryLabel, notebookSpinnerSide, this);
    spinner_->setObjectName(QStringLiteral("notebook-card-spinner"));
    status_ = PaletteWidgets::text(QStringLiteral("notebook-card-status"), Fonts::system(12), &Palette::secondaryLabel, this);
    statusRow->addWidget(spinner_, 0, Qt::AlignVCenter);
    statusRow->addWidget(status_, 1, Qt::AlignVCenter);
    names->addLayout(statusRow);
    header->addLayout(names, 1);
    open_ = new QPushButton(QStringLiteral("Open"), this);
    open_->setObjectName(QStringLiteral("notebook-card-open"));
    open_->setFont(Fonts::system(11));
    // The action is looked up at the click, not when connecting, so setOnOpen can replace it
    // without a new connection.
    connect(open_, &QPushButton::clicked, this, [this] {
        if (onOpen_)
            onOpen_();
    });
    header->addWidget(open_, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    run_ = new AgentProgressView({}, this);
    stack->addWidget(run_);

    // A repaint is enough here: paintEvent fetches its colours anew, and the children were given
    // palette functions rather than fixed colours.
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    refresh();
}

bool NotebookCardView::isInProgress(const NotebookCard& card)
{
    // A state outside this list counts as ended, which stops the spinner and takes away the step
    // count and the plan.
    return !card.state || *card.state == QLatin1String("waiting") || *card.state == QLatin1String("running");
}

QString NotebookCardView::statusText(const NotebookCard& card, const std::optional<AgentProgress>& progress)
{
    QString text = card.stateLabel();
    // The numbers are filled into the suffix before it is appended, so a percent sign in the label
    // stays untouched. With 2 of 5 steps done the label gains " · 2 of 5 steps"; an empty plan
    // adds nothing, so "0 of 0" cannot appear.
    if (progress && !progress->plan.empty() && isInProgress(card))
        text += QStringLiteral(" \u00b7 %1 of %2 steps").arg(progress->doneCount()).arg(progress->plan.size());
    return text;
}

void NotebookCardView::setCard(NotebookCard card)
{
    if (card == card_)
        return;
    card_ = std::move(card);
    refresh();
}

void NotebookCardView::setProgress(std::optional<AgentProgress> progress)
{
    if (progress == progress_)
        return;
    progress_ = std::move(progress);
    refresh();
}

void NotebookCardView::setOnOpen(std::function<void()> onOpen)
{
    // Function objects cannot be compared with each other, so unlike the other setters this one
    // refreshes every time.
    onOpen_ = std::move(onOpen);
    refresh();
}

bool NotebookCardView::showsRun() const
{
    // The same condition as for the step count in statusText, so the count and the plan appear and
    // go together. It also guarantees that progress_ holds a value when refresh dereferences it.
    return progress_ && !progress_->plan.empty() && isInProgress(card_);
}

void NotebookCardView::refresh()
{
    title_->setFullText(card_.title);
    spinner_->setVisible(isInProgress(card_));
    status_->setText(statusText(card_, progress_));
    open_->setVisible(bool(onOpen_));
    // The plan is handed over only when it will be shown; at other times run_ is merely hidden.
    if (showsRun())
        run_->setProgress(*progress_);
    run_->setVisible(showsRun());
}

void NotebookCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke's centre runs half a point inside the edge, so all of it shows.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, notebookCardRadius, notebookCardRadius);
    painter.fillPath(shape, Palette::panelBackground());
    painter.setPen(QPen(Palette::border(), 1));
    painter.drawPath(shape);
}

} // namespace keldra
