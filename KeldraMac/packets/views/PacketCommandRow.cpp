/*
 * Shows one agent's command in a card and copies it on request. The constructor builds the label
 * and button, a click runs copy(), and setCopied() switches the button between its two looks.
 * copied_ and the button's text and icon change together there, so isCopied() agrees with what is
 * on screen.
 */
#include "packets/views/PacketCommandRow.h"

#include "packets/editing/PacketViewParts.h"
#include "ui/Fonts.h"
#include "ui/LineLimitedLabel.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/RoundedFill.h"
#include "ui/Symbols.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace keldra {

namespace {

constexpr int copiedForMs = 2000;

} // namespace

PacketCommandRow::PacketCommandRow(PacketAgent agent, QString command, QWidget* parent)
    : QWidget(parent)
    , agent_(agent)
    , command_(std::move(command))
{
    // The raw agent value goes into the object name, while the display name is what people read
    // and hear.
    setObjectName(QStringLiteral("packet-command-%1").arg(packet_agent::toRaw(agent)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QString name = packet_agent::displayName(agent);
    layout->addWidget(packet_views::label(QStringLiteral("packet-command-agent"), name, Fonts::system(13, QFont::DemiBold),
                                          Palette::secondaryText, this));
    RoundedFill* box = packet_views::card(10, 12, this);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* text = new LineLimitedLabel(2, box);
    text->setObjectName(QStringLiteral("packet-command-text"));
    text->setFont(packet_views::monospaced(14));
    PaletteWidgets::followTextColour(*text, Palette::bodyInk);
    // The label may cut the command after two lines, so the accessible name gets the full text and
    // copy() takes command_, not the label's text.
    text->setFullText(command_);
    text->setAccessibleName(command_);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text, 1);
    copyButton_ = PaletteWidgets::textButton(QStringLiteral("packet-command-copy"), tr("Copy"), Fonts::system(13, QFont::Medium),
                                           Palette::accent, box);
    copyButton_->setAccessibleName(tr("Copy the %1 command").arg(name));
    connect(copyButton_, &QPushButton::clicked, this, &PacketCommandRow::copy);
    row->addWidget(copyButton_);
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
    layout->addWidget(box);
    // Gives the button its first icon, so it has to come after copyButton_ is created.
    setCopied(false);
}

// With clicks at 0 and 1500 ms, the button reads "Copy" again at 2000 ms, and the second timer at
// 3500 ms changes nothing. The row is the timer's context, so a row destroyed earlier gets no late
// call.
void PacketCommandRow::copy()
{
    QGuiApplication::clipboard()->setText(command_);
    setCopied(true);
    // Each copy has its own timer: the first one ends the feedback two seconds after it.
    QTimer::singleShot(copiedForMs, this, [this] { setCopied(false); });
}

void PacketCommandRow::setCopied(bool copied)
{
    copied_ = copied;
    copyButton_->setText(copied ? tr("Copied") : tr("Copy"));
    copyButton_->setIcon(Symbols::icon(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), 13,
                                       Palette::accent()));
}

} // namespace keldra
