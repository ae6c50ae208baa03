/*
 * Shows the player's briefing as a card with a play button, a progress bar and two times, and
 * sends presses and scrubs back to the player. The card keeps no playback state of its own: input
 * calls the player, whose change signals run refresh, and refresh reads everything anew. Before a
 * track is current, the first one in the list stands in when deciding whether audio is being
 * prepared.
 */
#include "threads/views/MacThreadBriefingCard.h"

#include "threads/ThreadsPlayerState.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace keldra {

namespace {

// Sizes the button and also centres the spinner within it, so both follow a change here.
constexpr int playSide = 36;
constexpr int barHeight = 4;

// The accent disc with the play or pause symbol.
class PlayFace : public QAbstractButton {
public:
    explicit PlayFace(QWidget* parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("thread-briefing-play"));
        setFixedSize(playSide, playSide);
        setCursor(Qt::PointingHandCursor);
    }

    void setSymbol(QString symbol, bool showsSymbol)
    {
        symbol_ = std::move(symbol);
        showsSymbol_ = showsSymbol;
        // The symbol shows the action a press would take, and the spoken name follows it: the
        // pause symbol means audio is playing.
        setAccessibleName(symbol_ == u"pause.fill" ? QStringLiteral("Pause") : QStringLiteral("Play"));
        update();
    }
    const QString& symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent());
        painter.drawEllipse(rect());
        // The disc stays while the symbol is hidden, as the ground for the white spinner.
        if (!showsSymbol_)
            return;
        const QPixmap glyph = Symbols::pixmap(symbol_, 13, Qt::white, devicePixelRatioF());
        // Centring needs the size in logical units, not pixels: a glyph 26 pixels wide at ratio 2
        // counts as 13, which puts it at (36 - 13) / 2 = 11.5.
        const QSizeF size = glyph.deviceIndependentSize();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), glyph);
    }

private:
    QString symbol_ = QStringLiteral("play.fill");
    bool showsSymbol_ = true;
};

// The rule-coloured track with the accent fill; a press or drag anywhere on it scrubs.
class ProgressBar : public QWidget {
public:
    ProgressBar(std::function<void(double, double)> scrub, QWidget* parent)
        : QWidget(parent), scrub_(std::move(scrub))
    {
        setObjectName(QStringLiteral("thread-briefing-progress"));
        setFixedHeight(barHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setProgress(double progress)
    {
        progress_ = progress;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal radius = height() / 2.0;
        painter.setBrush(Palette::border());
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        const double product = width() * progress_;
        // Keeps the fill within the track. At width 200, progress 0.25 fills 50, 1.5 is cut to 200
        // and a negative value gives 0. NaN is tested by name because it compares false with
        // everything.
        const double filled = std::isnan(product) || product < 0 ? 0 : std::min<double>(product, width());
        painter.setBrush(Palette::accent());
        painter.drawRoundedRect(QRectF(0, 0, filled, height()), radius, radius);
    }
    void mousePressEvent(QMouseEvent* event) override { scrub_(event->position().x(), width()); }
    // Mouse tracking is off by default, so moves arrive only while a button is held. They go on
    // arriving when the pointer leaves the bar, so x can be negative or greater than the width.
    void mouseMoveEvent(QMouseEvent* event) override { scrub_(event->position().x(), width()); }

private:
    std::function<void(double, double)> scrub_;
    double progress_ = 0;
};

QLabel* timeLabel(const QString& objectName, QWidget* parent)
{
    QFont font = Fonts::system(10);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    QLabel* label = Labels::plainText(objectName, font, parent);
    PaletteWidgets::followTextColour(*label, Palette::faintInk);
    return label;
}

} // namespace

// controls_ is the parent of the button, the bar and the times, and the button is the parent of
// the spinner, so each parent must be initialised before its children.
MacThreadBriefingCard::MacThreadBriefingCard(ThreadsPlayerState& playerState, QWidget* parent)
    : QWidget(parent)
    , playerState_(playerState)
    , controls_(new QWidget(this))
    , playButton_(new PlayFace(controls_))
    , spinner_(new ProgressSpinner(Qt::white, playButton_, 14))
    , progressBar_(new ProgressBar([this](double x, double width) { scrub(x, width); }, controls_))
    , elapsed_(timeLabel(QStringLiteral("thread-briefing-elapsed"), controls_))
    , duration_(timeLabel(QStringLiteral("thread-briefing-duration"), controls_))
{
    setObjectName(QStringLiteral("thread-briefing-card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(PaletteWidgets::symbol(QStringLiteral("headphones"), 11, Palette::faintInk, this));
    QFont headerFont = Fonts::system(11, QFont::Bold);
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    QLabel* title = Labels::plainText(QStringLiteral("thread-briefing-title"), headerFont, this);
    title->setText(QStringLiteral("AUDIO BRIEFING"));
    PaletteWidgets::followTextColour(*title, Palette::mutedInk);
    header->addWidget(title);
    header->addStretch();
    column->addLayout(header);

    // The spinner sits on the button outside any layout, so it is centred by hand: a hint 14 wide
    // starts at (36 - 14) / 2 = 11.
    spinner_->move((playSide - spinner_->sizeHint().width()) / 2, (playSide - spinner_->sizeHint().height()) / 2);
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(playButton_);
    auto* bar = new QVBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(progressBar_);
    auto* times = new QHBoxLayout;
    times->addWidget(elapsed_);
    times->addStretch();
    times->addWidget(duration_);
    bar->addLayout(times);
    row->addLayout(bar, 1);
    // Set on controls_ alone, so the title row keeps its full strength when refresh dims the rest.
    // refresh casts this effect back to its type and needs it in place before its first run.
    controls_->setGraphicsEffect(new QGraphicsOpacityEffect(controls_));
    column->addWidget(controls_);

    connect(playButton_, &QAbstractButton::clicked, this, &MacThreadBriefingCard::togglePlayback);
    for (auto changed : {&ThreadsPlayerState::tracksChanged, &ThreadsPlayerState::currentTrackIdChanged,
             &ThreadsPlayerState::isPlayingChanged, &ThreadsPlayerState::progressChanged,
             &ThreadsPlayerState::isBufferingChanged, &ThreadsPlayerState::ttsLoadingTrackIdChanged})
        connect(&playerState_, changed, this, &MacThreadBriefingCard::refresh);
    // The signals report only later changes; this call fills the card with the player's present
    // state.
    refresh();
}

// The pointer leads into the player's own list, so use it at once and don't keep it across a
// change of tracks. Null when there is no index or it lies outside the list.
const ThreadTrack* MacThreadBriefingCard::currentTrack() const
{
    const auto index = playerState_.currentIndex();
    const auto& tracks = playerState_.tracks();
    if (!index || *index < 0 || *index >= static_cast<qsizetype>(tracks.size()))
        return nullptr;
    return &tracks[static_cast<std::size_t>(*index)];
}

std::optional<ThreadTrack> MacThreadBriefingCard::shownTrack() const
{
    if (const ThreadTrack* current = currentTrack())
        return *current;
    if (!playerState_.tracks().empty())
        return playerState_.tracks().front();
    return std::nullopt;
}

bool MacThreadBriefingCard::isPreparing() const
{
    const auto shown = shownTrack();
    if (!shown)
        return false;
    // Either cause is enough: speech being made for the shown track, or the player buffering.
    // Speech loading for a different track doesn't count.
    return playerState_.ttsLoadingTrackId() == shown->id || playerState_.isBuffering();
}

QString MacThreadBriefingCard::elapsedText() const
{
    return currentTrack() ? playerState_.elapsedText() : QStringLiteral("0:00");
}

QString MacThreadBriefingCard::durationText() const
{
    const ThreadTrack* current = currentTrack();
    // A current track whose length isn't above zero gets the dashes too, whatever its duration
    // text says.
    return current && current->durationSeconds > 0 ? current->duration : QStringLiteral("--:--");
}

void MacThreadBriefingCard::togglePlayback()
{
    // With nothing current there is nothing to resume, so the first press starts the list from its
    // first track.
    if (!currentTrack())
        playerState_.play(0);
    else
        playerState_.togglePlayPause();
}

void MacThreadBriefingCard::scrub(double x, double width)
{
    // Passes the position as a fraction: x 50 on a bar 200 wide seeks to 0.25. The width test
    // prevents a division by zero, and without a current track the press does nothing.
    if (currentTrack() && width > 0)
        playerState_.seek(x / width);
}

void MacThreadBriefingCard::refresh()
{
    const bool hasTracks = !playerState_.tracks().empty();
    const bool preparing = isPreparing();
    // A disabled button sends no clicks, so a press can't ask for track 0 of an empty list.
    playButton_->setEnabled(hasTracks);
    // The casts here hold because the constructor creates these members as exactly these types.
    // Symbol and spinner take opposite values of preparing, so one of them is on the disc at a
    // time.
    static_cast<PlayFace*>(playButton_)->setSymbol(
        playerState_.isPlaying() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), !preparing);
    spinner_->setVisible(preparing);
    static_cast<QGraphicsOpacityEffect*>(controls_->graphicsEffect())->setOpacity(hasTracks ? 1.0 : 0.5);
    static_cast<ProgressBar*>(progressBar_)->setProgress(playerState_.progress());
    elapsed_->setText(elapsedText());
    duration_->setText(durationText());
}

} // namespace keldra
