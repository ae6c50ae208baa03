/*
 * Shows the state of a DailyDigestPlayer that it does not own and passes clicks on to it. With no
 * tracks queued, the play button runs the play callback; once there are tracks, it toggles
 * playback. The player's changed signal and setValues both end in refresh, which sets every
 * changing part again from the player and the last values, so the click handlers never touch the
 * display themselves.
 */
#include "home/views/DailyDigestPlayerSection.h"

#include "home/DailyDigestPlayer.h"
#include "home/views/DigestCardSurface.h"
#include "ui/Color.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

// The progress of the current track; a drag anywhere on it seeks there.
class SeekBar : public QWidget {
public:
    explicit SeekBar(DailyDigestPlayer& player, QWidget* parent) : QWidget(parent), player_(player)
    {
        // The widget is taller than the line it paints, which gives the pointer a larger target:
        // the line fills only 4 to 8 of the 12.
        setFixedHeight(12);
        setObjectName(QStringLiteral("digest-progress"));
        setAccessibleName(QStringLiteral("Progress"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(0, 4, width(), 4);
        painter.setBrush(Palette::border());
        painter.drawRoundedRect(track, 2, 2);
        painter.setBrush(Palette::accent());
        // The filled part is the same fraction of the width as the progress: 0.25 of a bar 400
        // wide fills 100. The lower bound keeps a negative progress from giving a rectangle of
        // negative width.
        painter.drawRoundedRect(QRectF(0, 4, std::max(0.0, width() * player_.progress()), 4), 2, 2);
    }
    void mousePressEvent(QMouseEvent* event) override { seek(*event); }
    // Mouse tracking is off by default in Qt, so moves arrive only while a button is held; passing
    // over the bar does not seek.
    void mouseMoveEvent(QMouseEvent* event) override { seek(*event); }

private:
    void seek(const QMouseEvent& event)
    {
        // Without tracks there is nothing to seek in, and a width of zero would divide by zero.
        if (!player_.tracks().empty() && width() > 0)
            player_.seek(event.position().x() / width());
    }

    DailyDigestPlayer& player_;
};

QPushButton* roundPlayButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("digest-play"));
    button->setFixedSize(44, 44);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(16, 16));
    // The mask cuts the square button to a circle, so the accent fill that refresh gives it looks
    // round and clicks in the corners miss it.
    button->setMask(QRegion(0, 0, 44, 44, QRegion::Ellipse));
    return button;
}

// The labels share one object name; callers that need to find a label by name set their own
// afterwards.
QLabel* small(const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = Labels::plainText(QStringLiteral("digest-player-text"), font, parent);
    Labels::setTextColor(*label, color);
    return label;
}

// "Open this Thread" and an arrow 4 apart, starting 4 points in like the note it replaces: laid out
// as labels, since a push button centres its title inside the style's margins.
QPushButton* threadLinkButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("digest-open-thread"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QString title = QStringLiteral("Open this Thread");
    button->setAccessibleName(title);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(4);
    QLabel* text = small(Fonts::system(13, QFont::Medium), Palette::accent(), button);
    text->setObjectName(QStringLiteral("digest-open-thread-title"));
    text->setText(title);
    row->addWidget(text);
    auto* arrow = new QLabel(button);
    arrow->setObjectName(QStringLiteral("digest-open-thread-arrow"));
    arrow->setPixmap(Symbols::pixmap(QStringLiteral("arrow.right"), 13, Palette::accent(), button->devicePixelRatioF()));
    row->addWidget(arrow);
    // A push button works out its size from its own text and icon and not from a layout inside it.
    // Without this minimum the two labels could be cut off.
    button->setMinimumSize(row->sizeHint());
    return button;
}

} // namespace

// The player is kept by reference and must outlive the section. Inks are taken once here, so a new
// appearance needs a new section, which the detail view makes when it rebuilds its page.
DailyDigestPlayerSection::DailyDigestPlayerSection(DailyDigestPlayer& player, std::function<void()> onPlay,
                                                   std::function<void(QString, QString)> onOpenThread,
                                                   QWidget* parent)
    : QWidget(parent)
    , player_(player)
    , onPlay_(std::move(onPlay))
    , onOpenThread_(std::move(onOpenThread))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* card = new DigestCardSurface(this);
    card->setObjectName(QStringLiteral("digest-player"));
    card->setLook(Palette::mutedSurface(), Palette::border(), 16, false);
    card_ = card;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    play_ = roundPlayButton(card);
    // While the queue is gathered the button holds a white spinner in place of its symbol.
    spinner_ = new ProgressSpinner(Qt::white, play_, 16);
    spinner_->setObjectName(QStringLiteral("digest-play-spinner"));
    // Centres the spinner by hand, as the button has no layout: (44 - 16) / 2 = 14.
    spinner_->setGeometry(14, 14, 16, 16);
    spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(play_, &QPushButton::clicked, this, [this] {
        // The queue is checked at each click, so the same button first asks for the tracks and
        // later pauses and resumes them.
        if (!player_.tracks().empty())
            player_.togglePlayPause();
        else if (onPlay_)
            onPlay_();
    });
    row->addWidget(play_);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(6);
    title_ = small(Fonts::system(13, QFont::DemiBold), Palette::bodyInk(), card);
    middle->addWidget(title_);
    bar_ = new SeekBar(player_, card);
    middle->addWidget(bar_);
    auto* times = new QHBoxLayout;
    elapsed_ = small(Fonts::system(10), Palette::faintInk(), card);
    position_ = small(Fonts::system(10), Palette::faintInk(), card);
    total_ = small(Fonts::system(10), Palette::faintInk(), card);
    times->addWidget(elapsed_);
    times->addStretch();
    times->addWidget(position_);
    times->addStretch();
    times->addWidget(total_);
    middle->addLayout(times);
    // The middle column takes all the width the two buttons leave, so the seek bar grows with the
    // card.
    row->addLayout(middle, 1);
    next_ = new QPushButton(card);
    next_->setObjectName(QStringLiteral("digest-next"));
    next_->setAccessibleName(QStringLiteral("Next"));
    next_->setFlat(true);
    next_->setFixedSize(32, 32);
    // On the last track it is its symbol faded to 0.4, not the style's grey.
    QIcon nextIcon;
    const QString nextSymbol = QStringLiteral("forward.end.fill");
    nextIcon.addPixmap(Symbols::pixmap(nextSymbol, 14, Palette::mutedInk(), devicePixelRatioF()), QIcon::Normal);
    nextIcon.addPixmap(Symbols::pixmap(nextSymbol, 14, Color::withOpacity(Palette::mutedInk(), 0.4), devicePixelRatioF()),
                       QIcon::Disabled);
    next_->setIcon(nextIcon);
    connect(next_, &QPushButton::clicked, this, [this] { player_.next(); });
    row->addWidget(next_);
    layout->addWidget(card);

    threadLink_ = threadLinkButton(this);
    connect(threadLink_, &QPushButton::clicked, this, [this] {
        // The track is looked up at click time because playback may have moved on since the link
        // was shown. Nothing happens without a current track or a Thread behind it.
        if (const DailyDigestTrack* track = player_.current(); track && track->threadId && onOpenThread_)
            onOpenThread_(*track->threadId, track->title);
    });
    layout->addWidget(threadLink_, 0, Qt::AlignLeft);
    note_ = small(Fonts::system(12), Palette::faintInk(), this);
    note_->setObjectName(QStringLiteral("digest-note"));
    note_->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(note_);
    connect(&player_, &DailyDigestPlayer::changed, this, &DailyDigestPlayerSection::refresh);
    // Gives the widgets a first state from the default values; the owner's setValues call then
    // replaces it.
    refresh();
}

void DailyDigestPlayerSection::setValues(Values values)
{
    values_ = std::move(values);
    refresh();
}

// Reads everything afresh and keeps no state of its own, so it may be called at any time and in
// any order with setValues.
void DailyDigestPlayerSection::refresh()
{
    const DailyDigestTrack* track = player_.current();
    const bool playing = player_.isPlaying();
    // A press while the queue is being gathered would ask for it a second time, so the button is
    // off until that ends.
    play_->setEnabled(values_.isAvailable && !values_.isPreparing);
    play_->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    spinner_->setVisible(values_.isPreparing);
    // The symbol is removed while the spinner shows, because both occupy the middle of the button.
    play_->setIcon(values_.isPreparing ? QIcon()
                                       : Symbols::icon(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                                                       16, Qt::white));
    QPalette palette = play_->palette();
    palette.setColor(QPalette::Button, Palette::accent());
    play_->setPalette(palette);
    play_->setAutoFillBackground(true);
    // Before there is a current track, the title line carries the label given by the owner.
    title_->setText(track ? track->title : values_.label);
    elapsed_->setText(DailyDigestPlayer::timeText(player_.currentSeconds()));
    // The count is made signed so that count - 1 below is -1 for an empty queue and does not wrap
    // round to a huge number.
    const auto count = static_cast<int>(player_.tracks().size());
    position_->setVisible(count > 0);
    // The index starts at zero, so index 0 of five tracks reads "1 of 5". With no tracks the text
    // is still set, but the label is hidden.
    position_->setText(QStringLiteral("%1 of %2").arg(player_.index() + 1).arg(count));
    // Until the player knows a duration, dashes stand in for a misleading zero.
    total_->setText(player_.durationSeconds() > 0 ? DailyDigestPlayer::timeText(player_.durationSeconds())
                                                  : QStringLiteral("--:--"));
    next_->setVisible(count > 0);
    // With five tracks the button works up to index 3; at index 4 the test 4 < 4 fails and the
    // faded symbol shows.
    next_->setEnabled(player_.index() < count - 1);
    fade::set(card_, values_.isAvailable ? 1.0 : 0.5);
    // The link and the note share one place under the card, and the link wins when the current
    // track belongs to a Thread.
    const bool linksThread = track && track->threadId;
    threadLink_->setVisible(linksThread);
    note_->setVisible(!linksThread && values_.note);
    note_->setText(values_.note.value_or(QString()));
    // The bar reads its progress only when it paints and does not listen to the player, so it
    // would stand still without this.
    bar_->update();
}

} // namespace keldra
