/*
 * Builds a panel that tells why a chart is missing and offers its definition as selectable text,
 * and logs the reason when the panel comes on screen. The constructor stacks heading, reason,
 * toggle and definition, and hands the definition's label to Disclosure::toggle for folding. The
 * reason is kept in a member because showEvent needs it after construction.
 */
#include "notebooks/views/ChartUnavailableView.h"

#include "logging/RemoteLog.h"
#include "notebooks/views/Disclosure.h"
#include "ui/Fonts.h"
#include "ui/MarkdownStyle.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

QWidget* chartUnavailableHeading(QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(PaletteWidgets::symbol(QStringLiteral("chart.bar.xaxis"), 13, Palette::secondaryLabel, row));
    QLabel* title = PaletteWidgets::text(QStringLiteral("chartUnavailableTitle"), Fonts::system(13, QFont::Medium),
                                         Palette::secondaryLabel, row);
    title->setText(QObject::tr("Chart can't be shown"));
    layout->addWidget(title);
    layout->addStretch();
    return row;
}

} // namespace

ChartUnavailableView::ChartUnavailableView(QString json, QString reason, QWidget* parent)
    : RoundedPanel(Palette::warmPanelBackground, 1.0, parent), reason_(std::move(reason))
{
    setObjectName(QStringLiteral("chartUnavailable"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(chartUnavailableHeading(this));

    QLabel* why = PaletteWidgets::text(QStringLiteral("chartUnavailableReason"), Fonts::system(12), Palette::secondaryLabel, this);
    // Reads the member, since the parameter was already moved into it.
    why->setText(reason_);
    why->setWordWrap(true);
    layout->addWidget(why);

    spec_ = PaletteWidgets::text(QStringLiteral("chartSpecText"), monospacedFont(11), Palette::label, this);
    spec_->setText(json);
    spec_->setWordWrap(true);
    spec_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    spec_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    spec_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The label has to exist before its toggle, yet the toggle goes into the layout first so that
    // it sits above what it unfolds.
    toggle_ = Disclosure::toggle(QStringLiteral("chartSpecToggle"), tr("Chart spec"), Fonts::system(12), spec_, this);
    layout->addWidget(toggle_, 0, Qt::AlignLeft);
    layout->addWidget(spec_);
}

void ChartUnavailableView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Leaving here keeps them from logging the same reason again.
    if (event->spontaneous())
        return;
    // Without a current log the warning is dropped; the shared pointer keeps the log alive through
    // the call.
    if (const std::shared_ptr<RemoteLog> log = RemoteLog::current())
        log->logFields(RemoteLog::Level::warning, QStringLiteral("Chart could not be shown"), QStringLiteral("Scientific"),
                       {{QStringLiteral("reason"), reason_}});
}

} // namespace keldra
