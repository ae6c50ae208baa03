/*
 * Builds the notes tab as one column and carries each edit onward: the editor's markdownChanged
 * reaches notesChanged, which stores the text, updates the word count and hands the text to the
 * view model. The toolbar and the editor share one command router, through which formatting
 * commands find the editor. Colours are kept apart from the layout in applyColors, which runs once
 * at construction and again whenever the appearance changes.
 */
#include "recording/views/MacRecordingNotesPane.h"

#include "documents/MacEditorCommandRouter.h"
#include "documents/views/MacMarkdownToolbar.h"
#include "documents/views/MacRichTextEditor.h"
#include "memories/views/MacMemoryParticipantsBox.h"
#include "recording/RecordingViewModel.h"
#include "recording/views/RecordingScreenStyle.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace keldra {

namespace {

// A plain QWidget draws nothing itself; with autoFillBackground Qt fills it with the palette's
// Window colour, the role that fillLine sets.
QWidget* dividerLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    return line;
}

MacRichTextEditor::Options recordingNotesEditorOptions(MacEditorCommandRouter& commands)
{
    MacRichTextEditor::Options options;
    // Read from the router, so that the editor starts in the same state; the pane creates the
    // router active.
    options.isActive = commands.isActive();
    options.commandRouter = &commands;
    options.topInset = 48;
    options.placeholder = QObject::tr("Take meeting notes…");
    options.accessibleName = QObject::tr("Meeting notes");
    return options;
}

void fillLine(QWidget& line, const QColor& color)
{
    QPalette palette = line.palette();
    palette.setColor(QPalette::Window, color);
    line.setPalette(palette);
}

} // namespace

// Members are initialised in the order the class declares them, not in the order of this list.
// commands_ has to stay declared before editor_, whose options dereference it.
MacRecordingNotesPane::MacRecordingNotesPane(RecordingViewModel& viewModel,
                                             MacMemoryParticipantsBox::Services participants, QWidget* parent)
    : QWidget(parent)
    , viewModel_(viewModel)
    , commands_(std::make_shared<MacEditorCommandRouter>(true))
    , column_(new QVBoxLayout(this))
    , toolbarDivider_(dividerLine(this))
    , badge_(new QLabel(this))
    , title_(Labels::plainText(QStringLiteral("recording-notes-title"), Fonts::system(11, QFont::Bold), this))
    , words_(Labels::plainText(QStringLiteral("recording-notes-word-count"), Fonts::system(11), this))
    , headerDivider_(dividerLine(this))
    , participants_(new MacMemoryParticipantsBox(viewModel, false, std::move(participants), this))
    , editor_(new MacRichTextEditor(QString(), recordingNotesEditorOptions(*commands_), this))
{
    setObjectName(QStringLiteral("recording-notes"));
    QFont tracked = title_->font();
    tracked.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    title_->setFont(tracked);
    title_->setText(tr("MEETING NOTES"));
    badge_->setFixedSize(22, 22);
    badge_->setAlignment(Qt::AlignCenter);
    editor_->setObjectName(QStringLiteral("recording-notes-editor"));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 8, 24, 8);
    header->setSpacing(8);
    header->addWidget(badge_);
    header->addWidget(title_);
    header->addStretch(1);
    header->addWidget(words_);
    auto* participantsRow = new QHBoxLayout;
    participantsRow->setContentsMargins(24, 12, 24, 8);
    participantsRow->addWidget(participants_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addWidget(toolbarDivider_);
    column_->addLayout(header);
    column_->addWidget(headerDivider_);
    column_->addLayout(participantsRow);
    // The only item with a stretch factor, so the editor takes the height the other rows leave.
    column_->addWidget(editor_, 1);
    addToolbar();

    connect(editor_, &MacRichTextEditor::markdownChanged, this, &MacRecordingNotesPane::notesChanged);
    connect(&Appearance::shared(), &Appearance::changed, this, &MacRecordingNotesPane::applyColors);
    applyColors();
    // No edit has arrived yet, so the label is filled here from the empty notes and reads "0
    // words".
    words_->setText(wordCountText(meetingNotes_));
}

MacRecordingNotesPane::~MacRecordingNotesPane() = default;

int MacRecordingNotesPane::wordCount(const QString& text)
{
    // "one  two" gives 2, since the empty piece between the two spaces is skipped; "one\ntwo
    // three" also gives 2, the pieces being "one\ntwo" and "three".
    return int(text.split(u' ', Qt::SkipEmptyParts).size());
}

QString MacRecordingNotesPane::wordCountText(const QString& text)
{
    return QString::number(wordCount(text)) + QStringLiteral(" words");
}

// The router and the editor are each told of the state, so both calls are needed to keep them in
// agreement.
void MacRecordingNotesPane::setIsActive(bool isActive)
{
    commands_->setIsActive(isActive);
    editor_->setActive(isActive);
}

// Receives the whole text, not a difference. It is stored before updateNotes runs, so whatever
// that call sets off already reads the new text from meetingNotes().
void MacRecordingNotesPane::notesChanged(const QString& markdown)
{
    meetingNotes_ = markdown;
    words_->setText(wordCountText(meetingNotes_));
    viewModel_.updateNotes(meetingNotes_);
}

void MacRecordingNotesPane::addToolbar()
{
    auto* toolbar = MacMarkdownToolbar::following(commands_, false, this);
    toolbar->setObjectName(QStringLiteral("recording-notes-toolbar"));
    // Index 0 puts the toolbar above its divider, although the column has been filled by then.
    column_->insertWidget(0, toolbar);
}

void MacRecordingNotesPane::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), recording_style::screenBackground().current());
}

void MacRecordingNotesPane::applyColors()
{
    fillLine(*toolbarDivider_, recording_style::toolbarDivider().current());
    fillLine(*headerDivider_, recording_style::notesHeaderDivider().current());
    Labels::setTextColor(*title_, recording_style::secondaryText().current());
    Labels::setTextColor(*words_, recording_style::tertiaryText().current());
    // Sized in device pixels but drawn in logical ones: at a ratio of 2 the pixmap is 44 by 44
    // pixels, while the painter below still works in a 22 by 22 square.
    QPixmap badge(QSize(22, 22) * devicePixelRatioF());
    badge.setDevicePixelRatio(devicePixelRatioF());
    badge.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&badge);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(recording_style::warningBackground().current());
        painter.drawRoundedRect(QRectF(0, 0, 22, 22), 6, 6);
        // Centres the 11-point symbol in the badge: (22 - 11) / 2 = 5.5 on each side.
        painter.drawPixmap(QPointF(5.5, 5.5),
                           Symbols::pixmap(QStringLiteral("pencil.line"), 11, recording_style::accent().current(),
                                           devicePixelRatioF()));
    }
    badge_->setPixmap(badge);
    // paintEvent reads the background colour afresh, so the pane itself needs a repaint too.
    update();
}

} // namespace keldra
