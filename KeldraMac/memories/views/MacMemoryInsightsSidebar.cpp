/*
 * Builds a column of up to three cards from a memory's model: its tone with a gauge, its speakers
 * with bars, and its tags as chips. The work centres on rebuild(), which runs once on construction
 * and again on each detailChanged; it throws away the column's items and makes the cards afresh
 * from what the model says then, so no card is updated in place. Colours are mostly passed as
 * functions rather than values, so that text, tiles and bars can ask for them again when the
 * shared Appearance reports a change.
 */
#include "memories/views/MacMemoryInsightsSidebar.h"

#include "memories/MemoryDetailViewModel.h"
#include "memories/views/MemoryViewParts.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/LayoutItems.h"
#include "ui/MacFlowLayout.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

namespace keldra {

namespace {

using InsightsColourRole = QColor (*)();

// A fixed colour, 82, 121, 111 in 8-bit terms, that does not follow the appearance. It has the
// same shape as the Palette functions, so it can be passed wherever a colour role is expected.
QColor insightsSpeakerGreen()
{
    return QColor::fromRgbF(0.3215686274509804f, 0.4745098039215686f, 0.43529411764705883f);
}

QColor insightsTagAmber()
{
    return QColor::fromRgbF(0.9607843137254902f, 0.6196078431372549f, 0.043137254901960784f);
}

// The colour comes in by value, so the caller's own copy keeps its alpha.
QColor insightsTint(QColor colour)
{
    // The alpha is replaced, not scaled: a colour that is already half transparent also leaves
    // here at 0.14.
    colour.setAlphaF(0.14f);
    return colour;
}

// Takes the colour as a function because the label must ask for it again after an appearance
// change; a QColor stored here would keep the old theme's shade. The text is left for the caller
// to set.
QLabel* insightsText(const QString& objectName, const QFont& font, InsightsColourRole colour, QWidget* parent)
{
    QLabel* label = Labels::plainText(objectName, font, parent);
    const auto paint = [label, colour] { Labels::setTextColor(*label, colour()); };
    paint();
    // The label is the connection's context object, so the connection ends with the label. That is
    // what keeps the captured raw pointer valid although rebuild() discards labels again and
    // again.
    QObject::connect(&Appearance::shared(), &Appearance::changed, label, paint);
    return label;
}

// A rounded shape filled across a share of the widget's width: the sentiment gauge over its track,
// or a speaker's bar. The fraction is kept as the "fraction" property for assistive tools and tests.
class InsightsBar : public QWidget {
public:
    enum class Look { gauge, speaker };

    // The fraction is a share of the width, with 1 for the full width. It is fixed for the bar's
    // life, so a new value needs a new bar, which rebuild() provides. The height depends on the
    // look, while the width follows the layout.
    InsightsBar(Look look, double fraction, QWidget* parent) : QWidget(parent), look_(look), fraction_(fraction)
    {
        setFixedHeight(look == Look::gauge ? 5 : 4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setProperty("fraction", fraction);
        // update() has several overloads, and qOverload<> picks the one without arguments. Colours
        // are read while painting, so a repaint is enough to pick up a new theme.
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

    // The filled width at the widget's width; a share is not clamped, so a bar may run past its room.
    qreal filledWidth() const { return std::isfinite(fraction_) ? std::max(0.0, width() * fraction_) : 0.0; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = look_ == Look::gauge ? 3 : 2.5;
        if (look_ == Look::gauge) {
            QPainterPath track;
            track.addRoundedRect(QRectF(rect()), radius, radius);
            painter.fillPath(track, Palette::faintFill());
        }
        // A zero, negative, infinite or not-a-number share gives 0 here and draws no bar, though
        // the gauge's track is already painted and stays. At a width of 208, a share of 0.25 fills
        // 52, while 1.2 asks for 249.6 and is cut at the widget's edge.
        const qreal filled = filledWidth();
        if (filled <= 0)
            return;
        QPainterPath bar;
        bar.addRoundedRect(QRectF(0, 0, filled, height()), radius, radius);
        if (look_ == Look::speaker) {
            painter.fillPath(bar, insightsSpeakerGreen());
            return;
        }
        // The gradient ends at the filled width, not at the widget's, so even a short gauge runs
        // through the whole blend from accent to light orange.
        QLinearGradient gradient(0, 0, filled, 0);
        gradient.setColorAt(0, Palette::accent());
        gradient.setColorAt(1, Palette::lightOrange());
        painter.fillPath(bar, gradient);
    }

private:
    Look look_;
    double fraction_;
};

// A rounded shape behind its content: a card header's tile, a tag's chip or a speaker's initial.
class InsightsFill : public QWidget {
public:
    // A negative radius asks for fully rounded ends, worked out from the height at each paint. The
    // colour function is also called at each paint, so it must stay callable for as long as the
    // widget lives.
    InsightsFill(std::function<QColor()> colour, qreal radius, QWidget* parent)
        : QWidget(parent), colour_(std::move(colour)), radius_(radius)
    {
        connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // With a radius of -1 and a height of 22 this gives 11, which turns the 22 by 22 speaker
        // tile into a circle. A radius of 6 is used as it is.
        const qreal radius = radius_ < 0 ? height() / 2.0 : radius_;
        shape.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(shape, colour_());
    }

private:
    std::function<QColor()> colour_;
    qreal radius_;
};

// The card's header: a tinted tile with the symbol, then the title in spaced capitals.
QWidget* insightsCardHeader(const QString& symbol, std::function<QColor()> colour, const QString& title, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The tint is computed inside the function, not beforehand, so the tile follows a theme change
    // together with its icon.
    auto* tile = new InsightsFill([colour] { return insightsTint(colour()); }, 6, header);
    tile->setFixedSize(24, 24);
    auto* tileLine = new QHBoxLayout(tile);
    tileLine->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(tile);
    icon->setAlignment(Qt::AlignCenter);
    tileLine->addWidget(icon);
    // A pixmap has its colour baked in, so a repaint alone would not recolour the symbol; it has
    // to be rendered again, at the pixel ratio the icon has at that moment.
    const auto paint = [icon, symbol, colour] {
        icon->setPixmap(Symbols::pixmap(symbol, 11, colour(), icon->devicePixelRatioF()));
    };
    paint();
    QObject::connect(&Appearance::shared(), &Appearance::changed, icon, paint);
    line->addWidget(tile);
    QFont font = Fonts::system(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    QLabel* label = insightsText(QStringLiteral("insights-card-title"), font, &Palette::mutedInk, header);
    label->setText(title);
    line->addWidget(label, 1);
    return header;
}

// Gives the card its column with the header already in it and returns the column, so that the
// caller adds its content below. The card owns the layout.
QVBoxLayout* insightsCard(QWidget* card, const QString& symbol, std::function<QColor()> colour, const QString& title)
{
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(insightsCardHeader(symbol, std::move(colour), title, card));
    return column;
}

} // namespace

// The sidebar keeps a reference to the model, so the model must outlive it. The first rebuild() is
// called directly because detailChanged reports only later changes.
MacMemoryInsightsSidebar::MacMemoryInsightsSidebar(MemoryDetailViewModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , cards_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("memory-insights-sidebar"));
    cards_->setContentsMargins(16, 16, 16, 16);
    cards_->setSpacing(24);
    cards_->setAlignment(Qt::AlignTop);
    connect(&model_, &MemoryDetailViewModel::detailChanged, this, &MacMemoryInsightsSidebar::rebuild);
    rebuild();
}

// Shows a card only when there is something to put in it, in the order sentiment, speakers, tags.
// Pointers to cards must not be kept outside, since the next call discards them.
void MacMemoryInsightsSidebar::rebuild()
{
    // The old items go first; otherwise each change of the model would add another set of cards
    // below the old ones.
    discardLayoutItems(*cards_);
    const auto& detail = model_.detail();
    if (detail && detail->summary.sentiment) {
        cards_->addWidget(makeSentimentCard());
        cards_->addWidget(memoryViewDivider(QStringLiteral("insights-divider"), &Palette::separator, this));
    }
    // This condition does not look at the detail, so speakers can be shown even while no detail is
    // there.
    if (!model_.speakerBreakdown().empty()) {
        cards_->addWidget(makeSpeakersCard());
        cards_->addWidget(memoryViewDivider(QStringLiteral("insights-divider"), &Palette::separator, this));
    }
    if (detail && !detail->tags.empty())
        cards_->addWidget(makeTagsCard());
}

// Called only once rebuild() has seen a sentiment in the detail. The texts and the score come
// ready-made from the model, and nothing is derived here.
QWidget* MacMemoryInsightsSidebar::makeSentimentCard()
{
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("memory-insights-sentiment"));
    QVBoxLayout* column = insightsCard(card, QStringLiteral("face.smiling"), &Palette::accent, QStringLiteral("SENTIMENT"));
    auto* body = new QVBoxLayout;
    body->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    QLabel* emoji = Labels::plainText(QStringLiteral("insights-sentiment-emoji"), Fonts::system(18), card);
    emoji->setText(model_.tone());
    row->addWidget(emoji);
    QLabel* label = insightsText(QStringLiteral("insights-sentiment-label"), Fonts::system(13, QFont::DemiBold),
                                 &Palette::primaryText, card);
    label->setText(model_.sentimentLabel());
    row->addWidget(label, 1);
    body->addLayout(row);
    QLabel* tone = insightsText(QStringLiteral("insights-tone-label"), Fonts::system(12), &Palette::faintInk, card);
    tone->setText(model_.toneLabel());
    body->addWidget(tone);
    auto* gauge = new InsightsBar(InsightsBar::Look::gauge, model_.toneScore(), card);
    gauge->setObjectName(QStringLiteral("insights-gauge"));
    body->addWidget(gauge);
    column->addLayout(body);
    return card;
}

// Makes one entry per share, in the model's order: the initial beside the name and percentage,
// with the bar below them.
QWidget* MacMemoryInsightsSidebar::makeSpeakersCard()
{
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("memory-insights-speakers"));
    QVBoxLayout* column = insightsCard(card, QStringLiteral("person.2"), &insightsSpeakerGreen, QStringLiteral("SPEAKERS"));
    for (const MemoryDetailViewModel::SpeakerShare& speaker : model_.speakerBreakdown()) {
        auto* entry = new QWidget(card);
        entry->setObjectName(QStringLiteral("insights-speaker"));
        auto* entryColumn = new QVBoxLayout(entry);
        entryColumn->setContentsMargins(0, 0, 0, 0);
        entryColumn->setSpacing(4);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* avatar = new InsightsFill(&insightsSpeakerGreen, -1, entry);
        avatar->setFixedSize(22, 22);
        auto* avatarLine = new QHBoxLayout(avatar);
        avatarLine->setContentsMargins(0, 0, 0, 0);
        QLabel* initial = Labels::plainText(QStringLiteral("insights-speaker-initial"), Fonts::system(10, QFont::DemiBold), avatar);
        initial->setAlignment(Qt::AlignCenter);
        // Takes the first character for the avatar. When the label starts with a high surrogate,
        // as an emoji does, two UTF-16 units are taken so the pair is not split. The isEmpty()
        // test comes first because at(0) needs a character; an empty label gives an empty initial.
        initial->setText(speaker.label.left(speaker.label.isEmpty() || !speaker.label.at(0).isHighSurrogate() ? 1 : 2));
        Labels::setTextColor(*initial, Qt::white);
        avatarLine->addWidget(initial);
        row->addWidget(avatar, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel* name = insightsText(QStringLiteral("insights-speaker-name"), Fonts::system(12, QFont::Medium), &Palette::primaryText, entry);
        name->setText(speaker.label);
        texts->addWidget(name);
        QLabel* share = insightsText(QStringLiteral("insights-speaker-share"), Fonts::system(11), &Palette::faintInk, entry);
        share->setText(QString::number(speaker.percent) + QStringLiteral("% of audio"));
        texts->addWidget(share);
        row->addLayout(texts, 1);
        entryColumn->addLayout(row);
        // The model counts in percent and the bar in shares of its width, so 25 becomes 0.25.
        // Dividing by 100.0 keeps the fraction, which dividing an integer by 100 would lose.
        auto* bar = new InsightsBar(InsightsBar::Look::speaker, speaker.percent / 100.0, entry);
        bar->setObjectName(QStringLiteral("insights-speaker-bar"));
        entryColumn->addWidget(bar);
        column->addWidget(entry);
    }
    return card;
}

// Reads the detail without checking it, so it may be called only while the model has one;
// rebuild() tests that just before.
QWidget* MacMemoryInsightsSidebar::makeTagsCard()
{
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("memory-insights-tags"));
    QVBoxLayout* column = insightsCard(card, QStringLiteral("tag"), &insightsTagAmber, QStringLiteral("TAGS"));
    auto* chips = new QWidget(card);
    auto* flow = new MacFlowLayout(6, chips);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& tag : model_.detail()->tags) {
        auto* chip = new InsightsFill(&Palette::quietFill, 6, chips);
        chip->setObjectName(QStringLiteral("insights-tag-chip"));
        auto* chipLine = new QHBoxLayout(chip);
        chipLine->setContentsMargins(8, 4, 8, 4);
        QLabel* text = insightsText(QStringLiteral("insights-tag-text"), Fonts::system(11, QFont::Medium), &Palette::mutedInk, chip);
        text->setText(tag);
        chipLine->addWidget(text);
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    return card;
}

} // namespace keldra
