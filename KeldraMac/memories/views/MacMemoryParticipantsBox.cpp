#include "memories/views/MacMemoryParticipantsBox.h"

#include "core/Detached.h"
#include "memories/ParticipantNames.h"
#include "recording/MemoryParticipantsEditing.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace keldra {

const DefaultsKey<bool>& MacMemoryParticipantsBox::collapsedKey()
{
    static const DefaultsKey<bool> key{QStringLiteral("memoryParticipantsCollapsed"), false};
    return key;
}

MacMemoryParticipantsBox::MacMemoryParticipantsBox(MemoryParticipantsEditing& viewModel, bool isNote,
                                                   Defaults& defaults, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , isNote_(isNote)
    , defaults_(defaults)
    , header_(new QPushButton(this))
    , body_(new QWidget(this))
    , names_(Labels::plainText(QStringLiteral("participants-names"), Fonts::system(13), body_))
    , error_(Labels::plainText(QStringLiteral("participants-error"), Fonts::system(11), body_))
    , query_(new QLineEdit(body_))
    , invitees_(new QPushButton(tr("+ Invitees"), body_))
{
    setObjectName(QStringLiteral("memory-participants-box"));
    header_->setObjectName(QStringLiteral("participants-toggle"));
    header_->setFlat(true);
    header_->setFont(Fonts::system(11, QFont::Bold));
    header_->setCursor(Qt::PointingHandCursor);
    names_->setWordWrap(true);
    query_->setObjectName(QStringLiteral("participants-add"));
    query_->setPlaceholderText(isNote_ ? tr("Add a person") : tr("Add participant"));
    query_->setFont(Fonts::system(13));
    invitees_->setObjectName(QStringLiteral("participants-add-invitees"));
    invitees_->setFlat(true);
    invitees_->setFont(Fonts::system(11, QFont::DemiBold));
    invitees_->setCursor(Qt::PointingHandCursor);
    invitees_->setAccessibleName(tr("Add all invitees"));
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(0, 4, 0, 0);
    bodyColumn->setSpacing(6);
    bodyColumn->addWidget(names_);
    bodyColumn->addWidget(error_);
    bodyColumn->addWidget(query_);
    bodyColumn->addWidget(invitees_, 0, Qt::AlignLeft);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header_, 0, Qt::AlignLeft);
    column->addWidget(body_);
    connect(header_, &QPushButton::clicked, this, [this] { setCollapsed(!collapsed()); });
    connect(query_, &QLineEdit::returnPressed, this, &MacMemoryParticipantsBox::addTypedName);
    connect(invitees_, &QPushButton::clicked, this, &MacMemoryParticipantsBox::addAllInvitees);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacMemoryParticipantsBox::applyColors);
    applyColors();
    refresh();
}

bool MacMemoryParticipantsBox::collapsed() const
{
    return collapsedKey().read(defaults_);
}

void MacMemoryParticipantsBox::setCollapsed(bool collapsed)
{
    collapsedKey().write(defaults_, collapsed);
    refresh();
}

void MacMemoryParticipantsBox::refresh()
{
    const QStringList names = viewModel_.participants();
    const bool folded = collapsed();
    header_->setText(Labels::menuText(QStringLiteral("%1 PARTICIPANTS  %2").arg(QChar(folded ? u'▸' : u'▾')).arg(names.size())));
    body_->setVisible(!folded);
    QStringList shown;
    for (const QString& entry : names)
        shown.append(participantDisplayName(entry));
    names_->setText(shown.join(QStringLiteral(", ")));
    names_->setVisible(!names.isEmpty());
    const std::optional<QString> error = viewModel_.participantsSaveError();
    error_->setText(error.value_or(QString()));
    error_->setVisible(error.has_value());
    const QStringList missing = missingInvitees(viewModel_.calendarInvitees(), names, {});
    QStringList missingNames;
    for (const QString& entry : missing)
        missingNames.append(participantDisplayName(entry));
    // Names from the calendar: escaped, so that a tooltip never reads them as markup.
    invitees_->setToolTip(Qt::convertFromPlainText(tr("Add all invitees: %1").arg(missingNames.join(QStringLiteral(", ")))));
    invitees_->setVisible(!missing.isEmpty());
}

void MacMemoryParticipantsBox::addTypedName()
{
    const std::optional<QString> entry = participantEntry(query_->text(), {});
    if (!entry)
        return;
    query_->clear();
    const QStringList names = viewModel_.participants();
    const QStringList added = appendingParticipant(*entry, names);
    if (added != names)
        save(added);
}

void MacMemoryParticipantsBox::addAllInvitees()
{
    const QStringList names = viewModel_.participants();
    const QStringList missing = missingInvitees(viewModel_.calendarInvitees(), names, {});
    if (!missing.isEmpty())
        save(names + missing);
}

// The model shows the new list at once; the box refreshes again when the save has settled.
void MacMemoryParticipantsBox::save(QStringList names)
{
    QPointer<MacMemoryParticipantsBox> box(this);
    MemoryParticipantsEditing* model = &viewModel_;
    detach(this, [box, model, names = std::move(names)](Bound bound) -> QCoro::Task<void> {
        co_await bound(model->saveParticipants(names));
        box->refresh();
    }, QStringLiteral("MacMemoryParticipantsBox"));
    refresh();
}

void MacMemoryParticipantsBox::applyColors()
{
    Labels::setTextColor(*header_, Palette::secondaryText());
    Labels::setTextColor(*names_, Palette::primaryText());
    Labels::setTextColor(*error_, Palette::red());
    Labels::setTextColor(*invitees_, Palette::secondaryText());
}

} // namespace keldra
