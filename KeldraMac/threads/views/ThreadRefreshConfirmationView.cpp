/*
 * Lays out two kinds of refresh as checkable rows, with either a notice or a grid of four figures
 * below them. A click on a row goes through setChoice() to applyChoice(), which brings the marks
 * and the figures in line with choice_. Continue hands the current choice_ to its callback. Labels
 * are made by addLabel(), which stores each with a colour function so that recolor() can colour
 * them again when the appearance changes. The refresh details and the running state are fixed at
 * construction.
 */
#include "threads/views/ThreadRefreshConfirmationView.h"

#include "threads/ThreadRefreshFigures.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int markSize = 16;

// One kind of run as a row pressed as a whole: a radio mark, the kind's title and description, and
// an outline that shows the chosen row.
class OptionRow final : public QAbstractButton {
public:
    explicit OptionRow(QWidget* parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // The vertical policy is fixed, so spare height in the view does not stretch the row
        // beyond what its texts need.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        // An empty widget that only reserves space in the layout; the row's paintEvent() draws the
        // circle at its geometry. Being transparent to the mouse, it lets presses reach the row.
        mark_ = new QWidget(this);
        mark_->setFixedSize(markSize, markSize);
        mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(mark_, 0, Qt::AlignTop);
        texts_ = new QVBoxLayout;
        texts_->setSpacing(2);
        row->addLayout(texts_, 1);
    }

    void addText(QLabel* label)
    {
        // A press on the words goes to the row itself, so the whole area acts as one button.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts_->addWidget(label);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    // The texts wrap, so a narrower row needs more height. Passing on the layout's answer keeps
    // the description from being cut off.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor outline = isChecked() ? Palette::accent() : Palette::faintHairline();
        painter.setPen(QPen(outline, 1));
        // A pen of width 1 is centred on its path, so the half-pixel inset keeps the line inside
        // the widget: in a row 300 wide the path runs from 0.5 to 299.5 and the line covers 0 to 1
        // and 299 to 300.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

        // The 16-point mark shrinks to a 14-point circle, which leaves room for the outer half of
        // the 1.5-point pen.
        const QRectF mark = QRectF(mark_->geometry()).adjusted(1, 1, -1, -1);
        const QColor markColor = isChecked() ? Palette::accent() : Palette::faintInk();
        painter.setPen(QPen(markColor, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(mark);
        if (isChecked()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(markColor);
            // A quarter of the width is used as the radius: 14 / 4 = 3.5, so the dot is 7 across,
            // half the size of the ring.
            painter.drawEllipse(mark.center(), mark.width() / 4, mark.height() / 4);
        }
    }

private:
    QWidget* mark_ = nullptr;
    QVBoxLayout* texts_ = nullptr;
};

} // namespace

// The order matters towards the end: recolor() needs proceed_, and applyChoice() needs the rows
// and, where there is one, the figure grid.
ThreadRefreshConfirmationView::ThreadRefreshConfirmationView(std::optional<ThreadRefreshInfo> info, bool isRunning,
                                                             std::function<void()> onCancel,
                                                             std::function<void(ThreadRefreshChoice)> onContinue,
                                                             ThreadTrackCalendar calendar, QWidget* parent)
    : QWidget(parent), info_(std::move(info)), isRunning_(isRunning), calendar_(std::move(calendar))
{
    setObjectName(QStringLiteral("thread-refresh-confirmation"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(addLabel(tr("Refresh Threads"), Fonts::named(QStringLiteral("Charter-Bold"), 20), &Palette::ink,
                                this));
    heading->addWidget(
        addLabel(tr("Choose what to refresh. Both run in the background, and you can keep using Keldra."),
                 Fonts::system(13), &Palette::mutedInk, this));
    layout->addLayout(heading);

    auto* options = new QVBoxLayout;
    options->setSpacing(8);
    for (ThreadRefreshChoice choice : {ThreadRefreshChoice::latest, ThreadRefreshChoice::historical})
        options->addWidget(makeOption(choice));
    layout->addLayout(options);

    // Notice and figures exclude each other. When a notice is shown, makeFigures() never runs and
    // figureValues_ stays null, which applyChoice() checks for.
    if (const QString text = notice(info_, isRunning_); !text.isEmpty()) {
        QLabel* label = addLabel(text, Fonts::system(13), isRunning_ ? &Palette::ink : &Palette::mutedInk, this);
        label->setObjectName(isRunning_ ? QStringLiteral("thread-refresh-running") : QString());
        layout->addWidget(label);
    } else {
        layout->addWidget(makeFigures());
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Return presses neither button: the rebuild costs, so it starts only when chosen.
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("thread-refresh-cancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [onCancel = std::move(onCancel)] { onCancel(); });
    auto* proceed = new QPushButton(tr("Continue"), this);
    proceed->setObjectName(QStringLiteral("thread-refresh-continue"));
    proceed->setAutoDefault(false);
    // Only Continue is blocked while a refresh runs; the rows can still be chosen and Cancel still
    // works.
    proceed->setEnabled(!isRunning_);
    proceed_ = proceed;
    // Reads choice_ at the moment of the click, so it passes the row chosen last and not the one
    // set when the view was built.
    connect(proceed, &QPushButton::clicked, this,
            [this, onContinue = std::move(onContinue)] { onContinue(choice_); });
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(proceed);
    layout->addLayout(buttons);

    connect(&Appearance::shared(), &Appearance::changed, this, &ThreadRefreshConfirmationView::recolor);
    recolor();
    // Marks the default row and fills in the figures, which makeFigures() leaves blank.
    applyChoice();
}

// Takes the colour as a function rather than a value so that recolor() can ask for it again later.
// colored_ keeps plain pointers, so a label made here has to live as long as the view; destroying
// one earlier would leave recolor() with a dangling pointer.
QLabel* ThreadRefreshConfirmationView::addLabel(const QString& text, const QFont& font, Role color, QWidget* parent)
{
    QLabel* label = Labels::plainText(QString(), font, parent);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Labels::setTextColor(*label, color());
    colored_.emplace_back(label, color);
    return label;
}

QAbstractButton* ThreadRefreshConfirmationView::makeOption(ThreadRefreshChoice choice)
{
    auto* row = new OptionRow(this);
    row->setObjectName(QStringLiteral("thread-refresh-choice-") + thread_refresh_choice::toRaw(choice));
    row->setAccessibleName(title(choice));
    row->addText(addLabel(title(choice), Fonts::named(QStringLiteral("Charter-Bold"), 15), &Palette::ink, row));
    row->addText(addLabel(description(choice), Fonts::system(12), &Palette::mutedInk, row));
    // A checkable button toggles itself before clicked() arrives, so pressing the chosen row
    // unchecks it for a moment. setChoice() runs even when the choice is unchanged, and
    // applyChoice() then checks that row again, which keeps exactly one row marked.
    connect(row, &QAbstractButton::clicked, this, [this, choice] { setChoice(choice); });
    options_.emplace_back(choice, row);
    return row;
}

QWidget* ThreadRefreshConfirmationView::makeFigures()
{
    auto* figures = new QWidget(this);
    figures->setObjectName(QStringLiteral("thread-refresh-figures"));
    auto* grid = new QGridLayout(figures);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    // The order is tied to figureValues_ and to the assignments in applyChoice(). Moving an entry
    // here means moving it there too, or a value ends up beside the wrong label.
    const QString labels[] = {tr("Last refreshed"), tr("Next scheduled"), tr("Estimated time"), tr("Estimated cost")};
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(addLabel(labels[row], Fonts::system(13), &Palette::mutedInk, figures), row, 0, Qt::AlignTop);
        figureValues_[row] = addLabel(QString(), Fonts::system(13), &Palette::ink, figures);
        grid->addWidget(figureValues_[row], row, 1, Qt::AlignTop);
    }
    // Extra width goes to the values, so the label column stays as narrow as its texts allow.
    grid->setColumnStretch(1, 1);
    return figures;
}

void ThreadRefreshConfirmationView::setChoice(ThreadRefreshChoice choice)
{
    choice_ = choice;
    applyChoice();
}

void ThreadRefreshConfirmationView::applyChoice()
{
    // setChecked() does not emit clicked(), so updating the rows here cannot lead back into
    // setChoice().
    for (const auto& [kind, button] : options_)
        button->setChecked(kind == choice_);
    // No grid was built because a notice took its place, so there is nothing to fill in.
    if (!figureValues_[0])
        return;
    // Past the check above, info_ holds a value, because the grid exists only when notice()
    // returned nothing. The time is read from the calendar's clock on every call, so each choice
    // is worked out against the present moment.
    const ThreadRefreshFigures figures(choice_, info_, calendar_.clock->now(), calendar_);
    figureValues_[0]->setText(figures.lastRefreshed);
    figureValues_[1]->setText(figures.nextScheduled + tr(" (if you have been active recently)"));
    figureValues_[2]->setText(figures.eta);
    figureValues_[3]->setText(figures.cost);
}

// Runs once at construction and again on each appearance change. The stored functions are called
// anew each time, which is how the labels pick up the new colours.
void ThreadRefreshConfirmationView::recolor()
{
    for (const auto& [label, color] : colored_)
        Labels::setTextColor(*label, color());
    // The prominent button: filled with the accent.
    QPalette palette = proceed_->palette();
    palette.setColor(QPalette::Button, Palette::accent());
    palette.setColor(QPalette::ButtonText, Qt::white);
    proceed_->setPalette(palette);
    // The option rows fetch their colours while painting and keep none, so a repaint is enough for
    // them.
    update();
}

// Serves the row, its accessible name and the running notice, so a run is called the same in all
// three.
QString ThreadRefreshConfirmationView::title(ThreadRefreshChoice choice)
{
    return choice == ThreadRefreshChoice::latest ? tr("Get latest threads") : tr("Enhance historical threads");
}

QString ThreadRefreshConfirmationView::description(ThreadRefreshChoice choice)
{
    return choice == ThreadRefreshChoice::latest
               ? tr("Add what is new since the last refresh.")
               : tr("Re-read older history and correct existing Threads. Slower and costs more.");
}

// A running refresh takes precedence over missing details. With "latest" known to be running, the
// text begins “Get latest threads” is already running; without a known kind it begins "A refresh
// is already running". An empty result tells the constructor to show the figures.
QString ThreadRefreshConfirmationView::notice(const std::optional<ThreadRefreshInfo>& info, bool isRunning)
{
    // Starts with a space because it is joined directly to a text ending in "is".
    const QString ending = tr(" already running. It will finish on its own; you can start another afterwards.");
    if (isRunning) {
        if (info && info->running)
            return u'\u201C' + title(*info->running) + u'\u201D' + tr(" is") + ending;
        return tr("A refresh is") + ending;
    }
    if (!info)
        return tr("Details are unavailable right now. You can still continue.");
    return {};
}

} // namespace keldra
