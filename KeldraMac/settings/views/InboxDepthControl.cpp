/*
 * Shows the inbox depth on a slider and sends the user's choice to the backend. While dragging_
 * holds a value, the control shows that position rounded to a depth; otherwise it shows the
 * setting's depth. Letting go empties dragging_ and hands the depth to the setting, whose signals
 * bring the control back to render(), the one place that fills in the changing texts and the
 * colours.
 */
#include "settings/views/InboxDepthControl.h"

#include "core/Detached.h"
#include "settings/InboxDepthSetting.h"
#include "ui/Appearance.h"
#include "ui/EqualDigits.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace keldra {

namespace {

constexpr int headMinimumGap = 8;

} // namespace

InboxDepthControl::InboxDepthControl(InboxDepthSetting& setting, std::shared_ptr<APIClient> client, QWidget* parent)
    : QWidget(parent)
    , setting_(setting)
    , client_(std::move(client))
    , title_(Labels::plainText(QString(), Fonts::named(QStringLiteral("Charter-Bold"), 15), this))
    , value_(new EqualDigitsLabel(QStringLiteral("inbox-depth-value"), Fonts::system(13, QFont::DemiBold), this))
    , slider_(new QSlider(Qt::Horizontal, this))
    , explanation_(Labels::plainText(QString(), Fonts::named(QStringLiteral("Charter-Roman"), 13), this))
    , error_(Labels::plainText(QString(), Fonts::system(12), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    title_->setText(QStringLiteral("Inbox depth"));
    column->addLayout(headRow());
    slider_->setObjectName(QStringLiteral("inbox-depth-slider"));
    slider_->setAccessibleName(QStringLiteral("Inbox depth"));
    // The same limits as depthForSliderValue(). A drag can still stop between thousands, which is
    // why positions are rounded before use.
    slider_->setRange(1000, 10000);
    slider_->setSingleStep(1000);
    slider_->setPageStep(1000);
    column->addWidget(slider_);
    explanation_->setText(QStringLiteral("How many of your newest emails Keldra indexes so search can find them. A deeper "
                                         "inbox takes longer to index. A change applies from the next sync."));
    explanation_->setWordWrap(true);
    column->addWidget(explanation_);
    column->addWidget(error_);
    // Connected after setRange(), which lifts the slider's value from 0 to 1000 and would
    // otherwise count as a move by the user. Keys and clicks on the groove change the value
    // without holding the handle down, so they are released at once; a drag waits for
    // sliderReleased.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        dragging_ = value;
        render();
        if (!slider_->isSliderDown())
            release();
    });
    connect(slider_, &QSlider::sliderReleased, this, &InboxDepthControl::release);
    connect(&setting_, &InboxDepthSetting::depthChanged, this, &InboxDepthControl::render);
    connect(&setting_, &InboxDepthSetting::errorMessageChanged, this, &InboxDepthControl::render);
    connect(&Appearance::shared(), &Appearance::changed, this, &InboxDepthControl::render);
    render();
}

// The title and the value share their first baseline, at least 8 points apart: both sit at the
// top and the one of the smaller ascent drops by the difference.
QHBoxLayout* InboxDepthControl::headRow()
{
    auto* head = new QHBoxLayout;
    head->setSpacing(0);
    const int titleAscent = QFontMetrics(title_->font()).ascent();
    const int valueAscent = QFontMetrics(value_->font()).ascent();
    // With ascents of 15 for the title and 12 for the value, the value gets a top margin of 3 and
    // the title none.
    title_->setContentsMargins(0, std::max(0, valueAscent - titleAscent), 0, 0);
    value_->setContentsMargins(0, std::max(0, titleAscent - valueAscent), 0, 0);
    head->addWidget(title_, 0, Qt::AlignTop);
    head->addSpacerItem(new QSpacerItem(headMinimumGap, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    head->addWidget(value_, 0, Qt::AlignTop);
    return head;
}

int InboxDepthControl::shownDepth() const
{
    return dragging_ ? InboxDepthSetting::depthForSliderValue(*dragging_) : setting_.depth();
}

QString InboxDepthControl::valueText() const
{
    return QLocale().toString(shownDepth()) + QStringLiteral(" emails");
}

void InboxDepthControl::release()
{
    // Nothing was moved, as when the handle is pressed and let go in place.
    if (!dragging_)
        return;
    // dragging_ is emptied first so that render() puts the slider back on the setting's depth.
    // This matters when the depth doesn't change: from 3000, a drag to 3200 rounds to 3000, the
    // setting emits nothing, and the handle would stay at 3200.
    const int depth = InboxDepthSetting::depthForSliderValue(*std::exchange(dragging_, std::nullopt));
    render();
    if (!client_)
        return;
    // The lambda holds its own share of the client and refers to the setting rather than to this
    // widget. The setting must outlive the send.
    detach([&setting = setting_, client = client_, depth]() { return setting.setDepth(depth, *client); },
           QStringLiteral("InboxDepth"));
}

void InboxDepthControl::render()
{
    Labels::setTextColor(*title_, Palette::ink());
    Labels::setTextColor(*value_, Palette::mutedInk());
    Labels::setTextColor(*explanation_, Palette::mutedInk());
    Labels::setTextColor(*error_, Palette::red());
    QPalette tint = slider_->palette();
    tint.setColor(QPalette::Highlight, Palette::accent());
    slider_->setPalette(tint);
    value_->setText(valueText());
    slider_->setAccessibleDescription(valueText());
    // The slider is left alone during a drag, or a reply arriving then would pull the handle away.
    // The blocker keeps setValue() from being taken for a user's move, which would send the depth
    // again.
    if (!dragging_) {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(setting_.depth());
    }
    error_->setText(setting_.errorMessage().value_or(QString()));
    error_->setVisible(setting_.errorMessage().has_value());
}

} // namespace keldra
