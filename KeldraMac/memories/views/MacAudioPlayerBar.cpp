/*
 * Draws the playback bar and keeps it in step with one MacMemoryAudioPlayer. A click, a scrub or a
 * speed choice only calls the player; the new state comes back through the player's signals. The
 * constructor ties five of these and the appearance signal to refresh(), which reads the whole
 * state again and writes it into the widgets. The player is held through a QPointer, so the code
 * that uses it later checks first that it still exists.
 */
#include "memories/views/MacAudioPlayerBar.h"

#include "memories/MacMemoryAudioPlayer.h"
#include "ui/Appearance.h"
#include "ui/EqualDigits.h"
#include "ui/Fade.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/MacPlayerScrubber.h"
#include "ui/Palette.h"
#include "ui/ProgressSpinner.h"
#include "ui/Symbols.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <cmath>

namespace keldra {

namespace {

using Availability = MacMemoryAudioPlayer::Availability;

// Seconds added or taken by the two skip buttons. Their symbol names and tooltips spell out 10 on
// their own, so a new value has to be put there too.
constexpr double skip = 10;
constexpr int timeLabelWidth = 34;
constexpr double dimmedOpacity = 0.6;

// Seconds as a whole number for the labels: clamped into range before the conversion, so an
// out-of-range or non-finite time never reaches it.
long long labelSeconds(double seconds)
{
    // Cuts only the upper end; playerTimeLabel() turns away zero, negative and non-finite times
    // before it calls. A long long reaches about 9.2e18, so 1e15 leaves the cast well in range.
    constexpr double limit = 1e15;
    return static_cast<long long>(std::min(seconds, limit));
}

// The round accent button: play or pause glyph, or a spinner while the audio loads.
class PlayButton : public QAbstractButton {
public:
    explicit PlayButton(QWidget* parent)
        : QAbstractButton(parent)
        , spinner_(new ProgressSpinner(Qt::white, this, 14))
    {
        setObjectName(QStringLiteral("player-play"));
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
        // The spinner is in no layout, so it is centred by hand. This needs the fixed size set
        // above, as width() and height() are read here.
        spinner_->move((width() - spinner_->sizeHint().width()) / 2, (height() - spinner_->sizeHint().height()) / 2);
        spinner_->hide();
    }

    void setState(bool isPlaying, bool isLoading)
    {
        isPlaying_ = isPlaying;
        spinner_->setVisible(isLoading);
        update();
    }

    // Asks isHidden() rather than isVisible(), since a child of a window not yet on screen is
    // never visible; this way the answer follows the last setState() even then.
    bool spinnerShown() const { return !spinner_->isHidden(); }
    bool showsPause() const { return isPlaying_; }

protected:
    // Limits clicks to the painted circle, whose radius is half the 32-point side. A click at (1,
    // 1) is about 21 points from the centre (16, 16) and misses; one at (16, 1) is 15 away and
    // counts.
    bool hitButton(const QPoint& position) const override
    {
        const QPointF offset = QPointF(position) - QRectF(rect()).center();
        return std::hypot(offset.x(), offset.y()) <= 16;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accent());
        painter.drawEllipse(QRectF(rect()));
        // While loading only the disc is painted; the spinner is a child widget and draws itself
        // on top.
        if (spinnerShown())
            return;
        const QPixmap glyph = Symbols::pixmap(isPlaying_ ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"), 13,
            Qt::white, devicePixelRatioF());
        const QPointF shift(isPlaying_ ? 0 : 1, 0);
        painter.drawPixmap(QRectF(QRectF(rect()).center() - QPointF(6.5, 6.5) + shift, QSizeF(13, 13)), glyph, glyph.rect());
    }

private:
    ProgressSpinner* spinner_;
    bool isPlaying_ = false;
};

// A 26-point square with one glyph; the whole square is the hit area.
class SkipButton : public QAbstractButton {
public:
    SkipButton(QString symbol, QWidget* parent)
        : QAbstractButton(parent)
        , symbol_(std::move(symbol))
    {
        setFixedSize(26, 26);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPixmap glyph = Symbols::pixmap(symbol_, 15, Palette::controlGlyph(), devicePixelRatioF());
        painter.drawPixmap(QRectF(QRectF(rect()).center() - QPointF(7.5, 7.5), QSizeF(15, 15)), glyph, glyph.rect());
    }

private:
    QString symbol_;
};

// The speed menu's face: the rate on a capsule, with no menu indicator.
class SpeedButton : public QToolButton {
public:
    explicit SpeedButton(QWidget* parent)
        : QToolButton(parent)
    {
        setObjectName(QStringLiteral("player-speed"));
        setPopupMode(QToolButton::InstantPopup);
        setCursor(Qt::PointingHandCursor);
        setFont(Fonts::system(11, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Leaves 8 points on each side of the text and 4 above and below, rounded up. With the Fixed
    // size policy the layout gives the button exactly this size.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text()) + 16)), int(std::ceil(metrics.height() + 8))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::mutedSurface());
        const QRectF capsule = rect();
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setPen(Palette::controlGlyph());
        painter.drawText(capsule, Qt::AlignCenter, text());
    }
};

QLabel* timeLabel(const QString& name, Qt::Alignment alignment, QWidget* parent)
{
    // Digits of one width, so the times do not jitter as they change.
    QLabel* label = new EqualDigitsLabel(name, Fonts::system(11), parent);
    label->setMinimumWidth(timeLabelWidth);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

// Fractions are dropped, not rounded: 59.9 reads 0:59. From 3600 on the hour form applies: 3725
// gives 1 hour, 3725 / 60 % 60 = 2 minutes and 5 seconds, so 1:02:05.
QString playerTimeLabel(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return QStringLiteral("0:00");
    const long long whole = labelSeconds(seconds);
    if (whole < 3600)
        return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
    return QString::asprintf("%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
}

// The 1e15 bound keeps the cast to long long in range; fractional, larger and non-finite rates
// take the %g path, which prints no trailing zeros.
QString playbackRateLabel(double rate)
{
    static const QChar times(0x00D7);
    if (std::isfinite(rate) && std::abs(rate) < 1e15 && rate == std::floor(rate))
        return QString::number(static_cast<long long>(rate)) + times;
    return QString::asprintf("%g", rate) + times;
}

// Builds the row from left to right, connects, then calls refresh() once, because until then the
// labels and the speed button have no text. The player is not owned and may be destroyed before
// the bar.
MacAudioPlayerBar::MacAudioPlayerBar(MacMemoryAudioPlayer& player, QWidget* parent)
    : QWidget(parent)
    , player_(&player)
{
    setObjectName(QStringLiteral("audio-player-bar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(12);

    auto* play = new PlayButton(this);
    playButton_ = play;
    connect(play, &QAbstractButton::clicked, this, [this] {
        if (!player_)
            return;
        if (player_->isPlaying())
            player_->pause();
        else
            player_->play();
    });
    layout->addWidget(play);

    auto* skips = new QHBoxLayout;
    skips->setSpacing(2);
    backButton_ = new SkipButton(QStringLiteral("gobackward.10"), this);
    backButton_->setObjectName(QStringLiteral("player-back"));
    backButton_->setToolTip(tr("Back 10 seconds"));
    backButton_->setAccessibleName(tr("Back 10 seconds"));
    forwardButton_ = new SkipButton(QStringLiteral("goforward.10"), this);
    forwardButton_->setObjectName(QStringLiteral("player-forward"));
    forwardButton_->setToolTip(tr("Forward 10 seconds"));
    forwardButton_->setAccessibleName(tr("Forward 10 seconds"));
    // The target is passed on without a clamp: at 4 seconds this asks the player for -6.
    connect(backButton_, &QAbstractButton::clicked, this, [this] {
        if (player_)
            player_->seek(player_->currentTime() - skip);
    });
    connect(forwardButton_, &QAbstractButton::clicked, this, [this] {
        if (player_)
            player_->seek(player_->currentTime() + skip);
    });
    skips->addWidget(backButton_);
    skips->addWidget(forwardButton_);
    layout->addLayout(skips);

    elapsed_ = timeLabel(QStringLiteral("player-elapsed"), Qt::AlignRight, this);
    layout->addWidget(elapsed_);
    scrubber_ = new MacPlayerScrubber(player.currentTime(), player.duration(), false, [this](double seconds) {
        if (player_)
            player_->seek(seconds);
    }, this);
    layout->addWidget(scrubber_, 1);
    total_ = timeLabel(QStringLiteral("player-total"), Qt::AlignLeft, this);
    layout->addWidget(total_);

    speed_ = new SpeedButton(this);
    speed_->setToolTip(tr("Playback speed"));
    auto* menu = new QMenu(speed_);
    // Refilled at each opening, so the tick follows the rate of that moment. buildSpeedMenu() only
    // appends, hence the clear().
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        buildSpeedMenu(*menu);
    });
    speed_->setMenu(menu);
    layout->addWidget(speed_);

    // The list compiles only while these signals share one signature; a signal with other
    // parameters needs its own connect().
    for (auto signal : {&MacMemoryAudioPlayer::availabilityChanged, &MacMemoryAudioPlayer::isPlayingChanged,
             &MacMemoryAudioPlayer::currentTimeChanged, &MacMemoryAudioPlayer::durationChanged,
             &MacMemoryAudioPlayer::playbackRateChanged})
        connect(&player, signal, this, &MacAudioPlayerBar::refresh);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacAudioPlayerBar::refresh);
    refresh();
}

// Loading counts as full opacity although the controls are disabled then; a bar whose player is
// gone is dimmed.
double MacAudioPlayerBar::barOpacity() const
{
    if (!player_)
        return dimmedOpacity;
    const Availability availability = player_->availability();
    return availability == Availability::ready || availability == Availability::loading ? 1.0 : dimmedOpacity;
}

bool MacAudioPlayerBar::showsSpinner() const
{
    // The cast holds because the constructor puts a PlayButton, and nothing else, in playButton_.
    return static_cast<PlayButton*>(playButton_)->spinnerShown();
}

// Runs on each time change too, so it has to stay cheap and give the same result when repeated.
// Once the player is gone it returns early and the bar keeps its last contents.
void MacAudioPlayerBar::refresh()
{
    if (!player_)
        return;
    const bool ready = player_->availability() == Availability::ready;
    const bool playing = player_->isPlaying();
    static_cast<PlayButton*>(playButton_)->setState(playing, player_->availability() == Availability::loading);
    playButton_->setEnabled(ready);
    playButton_->setToolTip(playing ? tr("Pause") : tr("Play"));
    playButton_->setAccessibleName(playing ? tr("Pause") : tr("Play"));
    backButton_->setEnabled(ready);
    forwardButton_->setEnabled(ready);
    elapsed_->setText(playerTimeLabel(player_->currentTime()));
    total_->setText(playerTimeLabel(player_->duration()));
    Labels::setTextColor(*elapsed_, Palette::mutedInk());
    Labels::setTextColor(*total_, Palette::faintInk());
    scrubber_->setValue(player_->currentTime());
    scrubber_->setTotal(player_->duration());
    scrubber_->setSeekEnabled(ready);
    speed_->setText(playbackRateLabel(player_->playbackRate()));
    speed_->setEnabled(ready);
    // The text sets the button's width, so going from 1× to 1.25× needs a new layout pass.
    speed_->updateGeometry();
    fade::set(this, barOpacity());
    update();
}

void MacAudioPlayerBar::buildSpeedMenu(QMenu& menu)
{
    if (!player_)
        return;
    const QIcon tick = Symbols::icon(QStringLiteral("checkmark"), 14, Palette::label());
    for (const double rate : playbackRates) {
        // Exact comparison is enough, as all five rates are exact in binary. A player rate outside
        // the list leaves every item without a tick.
        QAction* item = menu.addAction(rate == player_->playbackRate() ? tick : QIcon(), playbackRateLabel(rate));
        // Asked for explicitly, because an application can hide icons in menus, and the tick is an
        // icon.
        item->setIconVisibleInMenu(true);
        item->setData(rate);
        connect(item, &QAction::triggered, this, [this, rate] {
            if (player_)
                player_->setPlaybackRate(rate);
        });
    }
}

void MacAudioPlayerBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen width, so the 1-point line lies inside the widget instead of being
    // half cut off; the radius drops from 16 to 15.5 to stay parallel to the filled edge.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(surface, Palette::cardBackground());
    painter.setPen(QPen(Palette::cardBorder(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, 15.5, 15.5);
}

} // namespace keldra
