/*
 * Builds the widgets for each phase once and then shows or hides them as the model's phase
 * changes. Both model signals lead to render(), which sets visibility and calls placeCards() to
 * bring the cards in line with the model's visible patterns. The cards are held twice: cards_
 * finds a card by pattern id, and cardColumn_ holds the order on screen. The model is watched
 * through a QPointer, and a destroyed model counts as the hidden phase.
 */
#include "profile/views/SuccessPatternsSection.h"

#include "profile/SuccessPatternsViewModel.h"
#include "profile/views/SuccessPatternCardView.h"
#include "profile/views/SuccessPatternText.h"
#include "ui/AccessibleHeading.h"
#include "ui/Fonts.h"
#include "ui/LayoutItems.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace text = success_pattern_text;

using Phase = SuccessPatternsViewModel::Phase;

SuccessPatternsSection::SuccessPatternsSection(SuccessPatternsViewModel& model, OpenThread onOpenThread,
                                               QWidget* parent)
    : QWidget(parent)
    , model_(&model)
    , onOpenThread_(std::move(onOpenThread))
    , title_(text::line(QStringLiteral("success-patterns-title"), QStringLiteral("Success Patterns"),
                        Fonts::named(QStringLiteral("Charter-Bold"), 16), &Palette::ink, this))
    , description_(text::line(QStringLiteral("success-patterns-description"),
                              QStringLiteral("What Keldra has learned from your own work about how it tends to go "
                                             "well. Keep the ones that fit and your agent will consider them; refine "
                                             "one to change how it approaches your work."),
                              Fonts::system(13), &Palette::mutedInk, this))
    , placeholder_(new RoundedFill(12, [] {
        QColor grey = Palette::faintFill();
        // Halves the fill's own alpha, so 0.2 would become 0.1.
        grey.setAlphaF(grey.alphaF() * 0.5f);
        return grey;
    }, this))
    , failedRow_(new QWidget(this))
    , empty_(text::line(QStringLiteral("success-patterns-empty"), QString(), Fonts::system(14), &Palette::mutedInk, this))
    , cardColumn_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("settings-success-patterns"));
    accessibility::markHeading(title_);
    placeholder_->setObjectName(QStringLiteral("success-patterns-loading"));
    placeholder_->setAccessibleName(QStringLiteral("Loading Success Patterns"));
    placeholder_->setFixedHeight(72);

    auto* failed = new QHBoxLayout(failedRow_);
    failed->setContentsMargins(0, 0, 0, 0);
    failed->addWidget(text::line(QStringLiteral("success-patterns-failed"),
                                 QStringLiteral("Could not load your Success Patterns."), Fonts::system(14),
                                 &Palette::mutedInk, failedRow_),
                      1);
    QPushButton* retry = PaletteWidgets::link(QStringLiteral("success-patterns-retry"), QStringLiteral("Retry"),
                                    Fonts::system(14, QFont::Medium), &Palette::accent, failedRow_);
    failed->addWidget(retry);
    connect(retry, &QPushButton::clicked, this, [this] {
        // The model can be destroyed before this section, which leaves the pointer null and the
        // click without effect.
        if (model_)
            model_->startLoad();
    });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (QWidget* widget : {static_cast<QWidget*>(title_), static_cast<QWidget*>(description_),
                            static_cast<QWidget*>(placeholder_), failedRow_, static_cast<QWidget*>(empty_)})
        column->addWidget(widget);
    cardColumn_->setContentsMargins(0, 0, 0, 0);
    cardColumn_->setSpacing(12);
    // cardColumn_ was created without a parent; adding it here gives it an owner and makes its
    // cards part of this widget's layout.
    column->addLayout(cardColumn_);

    connect(&model, &SuccessPatternsViewModel::phaseChanged, this, &SuccessPatternsSection::render);
    connect(&model, &SuccessPatternsViewModel::listChanged, this, &SuccessPatternsSection::render);
    // The signals report later changes only, so the phase the model is already in has to be drawn
    // here.
    render();
}

// Reads the layout rather than cards_, because the map is sorted by pattern id and not by the
// order on screen.
std::vector<SuccessPatternCardView*> SuccessPatternsSection::cards() const
{
    std::vector<SuccessPatternCardView*> shown;
    for (int i = 0; i < cardColumn_->count(); ++i)
        if (auto* card = qobject_cast<SuccessPatternCardView*>(cardColumn_->itemAt(i)->widget()))
            shown.push_back(card);
    return shown;
}

void SuccessPatternsSection::render()
{
    const Phase phase = model_ ? model_->phase() : Phase::hidden;
    // Showing a widget without a parent would open a window of its own.
    if (phase == Phase::hidden || parentWidget())
        setHidden(phase == Phase::hidden);
    placeholder_->setVisible(phase == Phase::loading);
    failedRow_->setVisible(phase == Phase::failed);
    // Has to run before cards_.empty() is read below, or the empty text would be decided from the
    // previous list.
    placeCards();
    const bool ready = phase == Phase::ready;
    const bool none = ready && cards_.empty();
    empty_->setVisible(none);
    if (none) {
        // none requires the ready phase, which a missing model never yields here, so model_ is not
        // null at this point.
        const std::optional<SuccessPatternList>& list = model_->list();
        // Without a list, or with any other refresh status, the text says that there are no
        // patterns yet instead of promising a search in progress.
        const bool looking = list
            && (list->refresh.status == QLatin1String("pending") || list->refresh.status == QLatin1String("running"));
        empty_->setText(looking ? lookingText : noPatternsText);
    }
}

// Reuses the card of each pattern that is still visible, creates cards for new ones, discards the
// rest and then lays them out again in the model's order.
void SuccessPatternsSection::placeCards()
{
    // Stays empty outside the ready phase, so leaving that phase discards the existing cards along
    // with any text being edited in them.
    std::vector<SuccessPatternSummary> visible;
    if (model_ && model_->phase() == Phase::ready)
        visible = model_->visiblePatterns();
    std::map<QString, QPointer<SuccessPatternCardView>> kept;
    for (const SuccessPatternSummary& summary : visible) {
        auto found = cards_.find(summary.id);
        // The entry may outlive its card, in which case the QPointer is null and a new card is
        // made.
        SuccessPatternCardView* card = found != cards_.end() ? found->second.data() : nullptr;
        // Updating the card in place is what preserves an open editor; a new card would start
        // afresh.
        if (card)
            card->setSummary(summary);
        else
            card = new SuccessPatternCardView(summary, *model_, onOpenThread_, this);
        kept.emplace(summary.id, card);
    }
    for (auto& [id, card] : cards_)
        if (card && !kept.contains(id))
            discardWidget(card); // its own control may be what changed the list
    // Deletes the layout items, not the cards: a card is a child of this widget and survives
    // losing its item. Emptying the column first lets the loop below set the order anew.
    while (cardColumn_->count() > 0)
        delete cardColumn_->takeAt(0);
    // Goes through visible, not kept: for patterns b then a, the map would give a then b.
    for (const SuccessPatternSummary& summary : visible)
        cardColumn_->addWidget(kept[summary.id]);
    cards_ = std::move(kept);
}

} // namespace keldra
