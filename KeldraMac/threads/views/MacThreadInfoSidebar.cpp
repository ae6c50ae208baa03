/*
 * Fills a fixed-width scrolling pane with a briefing card that stays for the pane's life and,
 * below it, groups of Thread facts that are thrown away and built again on every refresh. A
 * refresh first takes a snapshot of the model into shown_; the group builders then read that
 * snapshot, so it has to be replaced before they run. Two model signals and a change of time zone
 * or locale lead to a refresh. A click on a source row goes to an external address or to the
 * callback given at construction.
 */
#include "threads/views/MacThreadInfoSidebar.h"

#include "platform/DateFormatter.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/views/MacThreadBriefingCard.h"
#include "ui/ExternalLinks.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace keldra {

namespace {

constexpr int avatarSide = 24;

QLabel* text(const QString& objectName, const QString& value, const QFont& font, PaletteWidgets::Role colour,
             QWidget* parent)
{
    // An empty value is fine here: sourcesGroup makes its label that way, so that it can measure
    // with the label's font before setting the text.
    QLabel* label = PaletteWidgets::text(objectName, font, colour, parent);
    label->setText(value);
    return label;
}

// Label at the leading edge, value at the trailing edge.
QWidget* valueRow(const QString& objectName, const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(objectName);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(text({}, label, Fonts::system(12), Palette::faintInk, row));
    line->addStretch();
    // The value label's name is derived from the row's, so "thread-info-emails" holds
    // "thread-info-emails-value".
    line->addWidget(text(objectName + QStringLiteral("-value"), value, Fonts::system(12, QFont::Medium),
                         Palette::bodyInk, row));
    return row;
}

// Returns a widget with a margin-free vertical layout and hands that layout back through the out
// parameter. The widget owns the layout. With a null parent the caller must see that the widget
// gets one, which addGroup does for the group bodies.
QWidget* stack(QWidget* parent, int spacing, QVBoxLayout** layout)
{
    auto* body = new QWidget(parent);
    *layout = new QVBoxLayout(body);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return body;
}

// The round avatar with the initials of a participant.
class Avatar : public QWidget {
public:
    Avatar(QColor fill, QString initials, QWidget* parent)
        : QWidget(parent), fill_(std::move(fill)), initials_(std::move(initials))
    {
        setFixedSize(avatarSide, avatarSide);
    }

protected:
    // The disc is filled without a pen so that it has no outline; the pen must then be set again,
    // because text is drawn with the pen. The fixed square size is what makes the ellipse a
    // circle.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawEllipse(rect());
        painter.setPen(Qt::white);
        painter.setFont(Fonts::system(9, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, initials_);
    }

private:
    QColor fill_;
    QString initials_;
};

QWidget* participantRow(const ThreadInfoSidebar::Participant& participant, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("thread-participant"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The colour depends on the email alone, so it stays the same when a participant's name
    // changes. The initials come from the name if there is one, otherwise from the email.
    line->addWidget(new Avatar(ThreadInfoSidebar::avatarColor(participant.email),
                               ThreadInfoSidebar::initials(participant.name.value_or(participant.email)), row));
    QVBoxLayout* names = nullptr;
    QWidget* column = stack(row, 1, &names);
    if (participant.name && !participant.name->isEmpty())
        names->addWidget(text(QStringLiteral("thread-participant-name"), *participant.name,
                              Fonts::system(12, QFont::Medium), Palette::bodyInk, column));
    names->addWidget(text(QStringLiteral("thread-participant-email"), participant.email, Fonts::system(10),
                          Palette::faintInk, column));
    line->addWidget(column, 1);
    return row;
}

} // namespace

MacThreadInfoSidebar::MacThreadInfoSidebar(ThreadDetailViewModel& model, ThreadsPlayerState& playerState,
                                           OpenMemory openMemory, QWidget* parent)
    : QScrollArea(parent)
    , model_(&model)
    , openMemory_(std::move(openMemory))
    , briefingCard_(new MacThreadBriefingCard(playerState))
{
    setObjectName(QStringLiteral("thread-info-sidebar"));
    setFixedWidth(columnWidth);
    // The content follows the viewport's width, which matters because the horizontal scroll bar is
    // switched off.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* content = new QWidget;
    PaletteWidgets::followBackground(*content, Palette::panelBackground);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(24);
    column_->addWidget(briefingCard_);
    // The stretch keeps the card and groups at the top when they are shorter than the pane. It
    // must stay last, and the card first, since refresh inserts the groups at index 1.
    column_->addStretch();
    setWidget(content);

    connect(&model, &ThreadDetailViewModel::lastResponseChanged, this, &MacThreadInfoSidebar::refresh);
    connect(&model, &ThreadDetailViewModel::evidenceStateChanged, this, &MacThreadInfoSidebar::refresh);
    // Comes last because refresh needs both column_ and the content widget to be in place.
    refresh();
}

// Dates are turned into text while the rows are built, so a new zone or locale needs a full
// rebuild. An instant at 23:30 UTC, for example, falls on the next day in a zone one hour ahead.
void MacThreadInfoSidebar::setCalendar(QTimeZone zone, QLocale locale)
{
    zone_ = std::move(zone);
    locale_ = std::move(locale);
    refresh();
}

void MacThreadInfoSidebar::refresh()
{
    // A model its tab has dropped leaves the pane as it was.
    if (!model_)
        return;
    shown_ = ThreadInfoSidebar::of(*model_);
    // Later, not now: a source row's click may be what led here.
    if (groups_) {
        // The old groups remain in the column until the event loop deletes them. Hiding them frees
        // their space at once, so they don't show beside the new ones.
        groups_->hide();
        groups_->deleteLater();
    }
    QVBoxLayout* groups = nullptr;
    groups_ = stack(widget(), 24, &groups);
    // This divider is the first item in the groups' layout, and addGroup counts on it being there.
    groups->addWidget(PaletteWidgets::divider(Palette::border, groups_));
    addGroup(QStringLiteral("info.circle"), QStringLiteral("THREAD INFO"), infoGroup(), QStringLiteral("thread-info"));
    // Unlike the info group, the groups from here on are left out when they have nothing to show,
    // so no header stands over an empty body.
    if (shown_.createdAt || shown_.latest)
        addGroup(QStringLiteral("calendar"), QStringLiteral("DATES"), datesGroup(), QStringLiteral("thread-dates"));
    if (!shown_.participants.empty())
        addGroup(QStringLiteral("person.2"), QStringLiteral("PARTICIPANTS"), participantsGroup(),
                 QStringLiteral("thread-participants"));
    if (!shown_.sources.empty())
        addGroup(QStringLiteral("doc.text"), QStringLiteral("SOURCES"), sourcesGroup(), QStringLiteral("thread-sources"));
    column_->insertWidget(1, groups_);
}

void MacThreadInfoSidebar::addGroup(const QString& symbol, const QString& title, QWidget* body,
                                    const QString& objectName)
{
    auto* layout = static_cast<QVBoxLayout*>(groups_->layout());
    // A count of 1 means that only the leading divider is there, so the first group adds none of
    // its own. With info and dates the order becomes divider, info, divider, dates.
    if (layout->count() > 1)
        layout->addWidget(PaletteWidgets::divider(Palette::border, groups_));
    QVBoxLayout* rows = nullptr;
    QWidget* group = stack(groups_, 10, &rows);
    group->setObjectName(objectName);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(PaletteWidgets::symbol(symbol, 11, Palette::faintInk, group));
    QFont font = Fonts::system(11, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    header->addWidget(text(objectName + QStringLiteral("-title"), title, font, Palette::mutedInk, group));
    header->addStretch();
    rows->addLayout(header);
    // The group builders return a body without a parent; from here the group owns it, and it goes
    // when groups_ is deleted.
    body->setParent(group);
    rows->addWidget(body);
    layout->addWidget(group);
}

QWidget* MacThreadInfoSidebar::infoGroup() const
{
    QVBoxLayout* rows = nullptr;
    QWidget* body = stack(nullptr, 6, &rows);
    const auto count = [](qsizetype n) { return QString::number(n); };
    // The sources row is shown even at 0, while emails and transcripts appear only above 0. Three
    // sources that are all emails give "Sources 3" and "Emails 3" with no transcripts row.
    rows->addWidget(valueRow(QStringLiteral("thread-info-sources"), QStringLiteral("Sources"),
                             count(static_cast<qsizetype>(shown_.sources.size())), body));
    if (shown_.emailCount() > 0)
        rows->addWidget(valueRow(QStringLiteral("thread-info-emails"), QStringLiteral("Emails"),
                                 count(shown_.emailCount()), body));
    if (shown_.transcriptCount() > 0)
        rows->addWidget(valueRow(QStringLiteral("thread-info-transcripts"), QStringLiteral("Transcripts"),
                                 count(shown_.transcriptCount()), body));
    return body;
}

QWidget* MacThreadInfoSidebar::datesGroup() const
{
    QVBoxLayout* rows = nullptr;
    QWidget* body = stack(nullptr, 6, &rows);
    const auto date = [this](Timestamp instant) { return date_formatter::abbreviatedDate(instant, zone_, locale_); };
    if (shown_.createdAt)
        rows->addWidget(valueRow(QStringLiteral("thread-dates-created"), QStringLiteral("Created"),
                                 date(*shown_.createdAt), body));
    if (shown_.latest)
        rows->addWidget(valueRow(QStringLiteral("thread-dates-latest"), QStringLiteral("Latest"),
                                 date(*shown_.latest), body));
    return body;
}

QWidget* MacThreadInfoSidebar::participantsGroup() const
{
    QVBoxLayout* rows = nullptr;
    QWidget* body = stack(nullptr, 10, &rows);
    for (const ThreadInfoSidebar::Participant& participant : shown_.participants)
        rows->addWidget(participantRow(participant, body));
    return body;
}

QWidget* MacThreadInfoSidebar::sourcesGroup()
{
    QVBoxLayout* rows = nullptr;
    QWidget* body = stack(nullptr, 10, &rows);
    for (const ThreadTimelineBuilder::Source& source : shown_.sources) {
        // Every type other than "email" gets the waveform symbol and the purple colour.
        const bool isEmail = source.type == u"email";
        auto* button = new QPushButton(body);
        button->setObjectName(QStringLiteral("thread-source"));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(source.title);
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(0, 3, 0, 3);
        line->setSpacing(8);
        QLabel* symbol = PaletteWidgets::symbol(isEmail ? QStringLiteral("envelope") : QStringLiteral("waveform"), 11,
                                                isEmail ? Palette::strongBlue : Palette::purple, button);
        symbol->setFixedWidth(16);
        line->addWidget(symbol);
        QLabel* title = text(QStringLiteral("thread-source-title"), {}, Fonts::system(11), Palette::bodyInk, button);
        // The title is cut once, to a width taken from columnWidth, which works because the pane's
        // width is fixed. The button's accessible name keeps the full title.
        title->setText(title->fontMetrics().elidedText(source.title, Qt::ElideRight, columnWidth - 90));
        line->addWidget(title, 1);
        line->addWidget(PaletteWidgets::symbol(QStringLiteral("arrow.right"), 9, Palette::faintInk, button));
        // A push button takes its size hint from its own text and icon, not from a layout inside
        // it. This one has neither, so the row's height has to be set from the layout.
        button->setMinimumHeight(line->sizeHint().height());
        // The source is captured by value because a refresh replaces shown_ while the old button
        // still waits to be deleted.
        connect(button, &QPushButton::clicked, this, [this, source] { openSource(source); });
        rows->addWidget(button);
    }
    return body;
}

// An external address wins over a memory tab. When the source yields neither, or no callback was
// given for the tab, the click does nothing.
void MacThreadInfoSidebar::openSource(const ThreadTimelineBuilder::Source& source)
{
    if (const auto address = ThreadInfoSidebar::gmailAddress(source)) {
        ExternalLinks::open(*address);
        return;
    }
    if (const auto tab = ThreadInfoSidebar::memoryTab(source); tab && openMemory_)
        openMemory_(*tab);
}

} // namespace keldra
