/*
 * Shows one packet file as rendered sections and, when it can be edited, swaps them for a Markdown
 * editor on the whole file. beginEditing copies the content into draft_ and its hash into
 * baseHash_; the editor keeps draft_ current, save sends both, and applySave either closes the
 * editor or keeps it open with a notice. State changes end in rebuild, which redraws the header,
 * notice, offer and sections from the fields but leaves the editor and the scroll area standing.
 * The constructor must make the sections before its first rebuild, which clears their layout.
 */
#include "packets/editing/PacketSectionsView.h"

#include "core/Detached.h"
#include "documents/MacEditorCommandRouter.h"
#include "documents/views/MacMarkdownToolbar.h"
#include "documents/views/MacRichTextEditor.h"
#include "packets/editing/PacketViewParts.h"
#include "ui/Fonts.h"
#include "ui/MarkdownText.h"
#include "ui/Palette.h"
#include "ui/PaletteWidgets.h"
#include "ui/ProgressSpinner.h"
#include "ui/RoundedFill.h"
#include "ui/ShortcutText.h"
#include "ui/Symbols.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>

namespace keldra {

namespace {

QVBoxLayout* column(int spacing)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A box on the subtle fill, as the notice and the heading offer are drawn.
RoundedFill* noticeBox(const QString& objectName, QWidget* parent)
{
    auto* box = new RoundedFill(8, &Palette::quietFill, parent);
    box->setObjectName(objectName);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    return box;
}

// Adding `inner` to the layout makes the new wrapper its parent, so deleting the wrapper deletes
// both. closeEditor relies on this.
QWidget* padded(QWidget* inner, int horizontal, int bottom = 0)
{
    auto* outer = new QWidget;
    auto* layout = new QVBoxLayout(outer);
    layout->setContentsMargins(horizontal, 0, horizontal, bottom);
    layout->addWidget(inner);
    return outer;
}

MarkdownText* sectionText(const QString& objectName, const QString& body, QWidget* parent)
{
    auto* text = new MarkdownText({.content = body, .useSerif = true, .lineSpacing = 4, .documentHeadings = true}, parent);
    text->setObjectName(objectName);
    return text;
}

QPushButton* borderedButton(const QString& objectName, const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    return button;
}

// The lines of the text, as the platform splits them, each with its offset.
std::vector<std::pair<int, QStringView>> textLines(const QString& text)
{
    std::vector<std::pair<int, QStringView>> lines;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r' && c != QChar(0x85) && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            continue;
        lines.emplace_back(start, QStringView(text).mid(start, i - start));
        // A carriage return and line feed are one break: "a\r\nb" gives "a" at 0 and "b" at 3,
        // with no empty line between them.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The rest after the last break is a line too, even when empty, so an empty text gives one
    // empty line at 0.
    lines.emplace_back(start, QStringView(text).mid(start));
    return lines;
}

QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.mid(from, to - from).toString();
}

} // namespace

PacketSectionsView::PacketSectionsView(PacketFileStructure structure, std::optional<PacketFile> file,
                                       std::optional<PacketEditingActions> editing, QWidget* parent)
    : QWidget(parent)
    , structure_(std::move(structure))
    , file_(std::move(file))
    , editing_(std::move(editing))
    , editorCommands_(new MacEditorCommandRouter(true, this))
{
    setObjectName(QStringLiteral("packet-sections"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    header_ = column(0);
    layout->addLayout(header_);
    auto* notice = noticeBox(QStringLiteral("packet-file-notice"), this);
    noticeText_ = packet_views::label(QStringLiteral("packet-file-notice-text"), QString(), Fonts::system(12),
                                      Palette::primaryText, notice, true);
    notice->layout()->addWidget(noticeText_);
    noticeRow_ = padded(notice, 24);
    layout->addWidget(noticeRow_);
    offer_ = column(0);
    layout->addLayout(offer_);
    content_ = column(0);
    layout->addLayout(content_, 1);
    sections_ = makeSections();
    content_->addWidget(sections_, 1);

    // Window-wide keys would reach another view's edit action; these answer within the file only.
    const auto addKey = [this](const QKeySequence& keys, std::function<void()> run) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, std::move(run));
        addAction(action);
    };
    // The shortcuts exist whether or not the matching buttons are on screen, so they repeat the
    // conditions under which the buttons can be used.
    addKey(QKeySequence(Qt::CTRL | Qt::Key_E), [this] {
        if (canEdit() && !isEditing_)
            beginEditing({PacketEditorTarget::Start{}}, std::nullopt);
    });
    addKey(QKeySequence(Qt::CTRL | Qt::Key_Return), [this] {
        if (isEditing_ && !isSaving_)
            save();
    });
    addKey(QKeySequence(Qt::Key_Escape), [this] {
        if (isEditing_ && !isSaving_)
            cancelEditing();
    });
    rebuild();
}

PacketSectionsView::~PacketSectionsView() = default;

// Reuses the current view while the path stays the same, so a draft, the caret and the scroll
// place survive a refreshed document. Another path deletes the old view, and its unsaved draft
// with it. The new view has no parent yet; the caller gives it a place.
PacketSectionsView* PacketSectionsView::forFile(QPointer<PacketSectionsView>& current, const PacketDocument& document,
                                                const PacketFileStructure& structure,
                                                std::optional<PacketEditingActions> editing)
{
    const auto file = std::find_if(document.files.begin(), document.files.end(),
                                   [&](const PacketFile& candidate) { return candidate.path == structure.path; });
    std::optional<PacketFile> shown = file == document.files.end() ? std::nullopt : std::optional(*file);
    // Without editing actions the view is for reading, so a file whose structure isn't editable
    // loses them here.
    if (!structure.editable)
        editing.reset();
    if (current && current->structure().path == structure.path) {
        current->setInputs(structure, std::move(shown), std::move(editing));
        return current;
    }
    delete current;
    current = new PacketSectionsView(structure, std::move(shown), std::move(editing));
    return current;
}

void PacketSectionsView::setInputs(PacketFileStructure structure, std::optional<PacketFile> file,
                                   std::optional<PacketEditingActions> editing)
{
    // Equal inputs skip the rebuild. The editing actions are compared by presence, not by content.
    if (structure == structure_ && file == file_ && editing.has_value() == editing_.has_value())
        return;
    // draft_ and baseHash_ are left alone. A file that arrives during an edit doesn't replace the
    // user's text, and the save still names the version the edit began from, so the backend can
    // tell that the file has changed since.
    structure_ = std::move(structure);
    file_ = std::move(file);
    editing_ = std::move(editing);
    rebuild();
}

void PacketSectionsView::beginEditing(PacketEditorTarget target, std::optional<QString> draft)
{
    if (!file_)
        return;
    // A given draft stands in for the content, as when a heading is added, but the hash is still
    // that of the file as it is now.
    draft_ = draft.value_or(file_->content);
    baseHash_ = file_->contentHash;
    target_ = std::move(target);
    notice_.reset();
    offersMissingHeadings_ = false;
    isEditing_ = true;
    ++opening_;
    // The order matters: openEditor puts draft_ into the editor, rebuild hides the sections, and
    // placeCaret then searches the editor's own text.
    openEditor();
    rebuild();
    placeCaret();
}

void PacketSectionsView::save()
{
    // What the call below dereferences is checked here. baseHash_ is set when an edit begins and
    // cleared when it ends, so a save outside an edit does nothing.
    if (!editing_ || !editing_->saveFile || !file_ || !baseHash_)
        return;
    // Set before the rebuild, so the buttons come back disabled with a spinner beside them and the
    // keys stop answering until applySave.
    isSaving_ = true;
    rebuild();
    // The call starts here, so it sends the draft as it is now.
    auto call = std::make_shared<QCoro::Task<PacketFileSave>>(editing_->saveFile(file_->path, draft_, *baseHash_));
    // A QCoro task can be moved but not copied, so the lambda holds it through a shared pointer
    // and moves it out when it runs.
    detach(
        this, [this, call](Bound bound) -> QCoro::Task<void> { applySave(co_await bound(std::move(*call))); },
        QStringLiteral("PacketSectionsView"));
}

void PacketSectionsView::applySave(const PacketFileSave& result)
{
    isSaving_ = false;
    if (const auto* conflict = std::get_if<PacketFileSave::Conflict>(&result.value)) {
        // The next save names the version found now. An edit begun at hash A that meets B keeps
        // its text and sends B next time, so it goes through unless the file changes once more.
        // When no hash is known, A stays and the check is made against it again.
        if (conflict->currentHash)
            baseHash_ = conflict->currentHash;
        notice_ = tr("This file changed while you were editing. Your text is kept; saving replaces what is there now.");
    } else if (const auto* failed = std::get_if<PacketFileSave::Failed>(&result.value)) {
        // The editor, the draft and the base hash all stay, so the user can save again as it is.
        notice_ = failed->message;
    } else {
        isEditing_ = false;
        draft_.clear();
        baseHash_.reset();
        notice_.reset();
        // Missing headings are offered after a successful save and withdrawn when the next edit
        // begins, so cancelling that edit doesn't bring the offer back.
        offersMissingHeadings_ = true;
        closeEditor();
    }
    rebuild();
}

void PacketSectionsView::cancelEditing()
{
    isEditing_ = false;
    draft_.clear();
    baseHash_.reset();
    isSaving_ = false;
    closeEditor();
    rebuild();
}

void PacketSectionsView::addHeading(const QString& heading)
{
    // Opens the editor on the file with the heading added at its end. Nothing is written until the
    // user saves, and cancelling drops the heading.
    if (file_)
        beginEditing({PacketEditorTarget::End{}}, appendingHeading(heading, file_->content));
}

void PacketSectionsView::dismissMissingHeadings()
{
    offersMissingHeadings_ = false;
    rebuild();
}

// Gives an offset in `text`. In "Intro\n## Goals" the title "Goals" is found on the second line,
// at 6. The first line that matches wins when a title occurs twice, and a title that isn't found
// puts the caret at the start.
int PacketSectionsView::caretLocation(const PacketEditorTarget& target, const QString& text)
{
    if (std::holds_alternative<PacketEditorTarget::Start>(target.value))
        return 0;
    if (std::holds_alternative<PacketEditorTarget::End>(target.value))
        return int(text.size());
    const QString wanted = normalizedHeading(std::get<PacketEditorTarget::Heading>(target.value).title);
    for (const auto& [offset, line] : textLines(text))
        if (normalizedHeading(line.toString()) == wanted)
            return offset;
    return 0;
}

QString PacketSectionsView::normalizedHeading(const QString& line)
{
    // Makes a title and its Markdown line comparable: "##  Goals " loses its outer blanks, then
    // both marks, then the blanks after them, and becomes "goals", just as the bare title does.
    QString text = trimmedSpacesAndTabs(line);
    qsizetype marks = 0;
    while (marks < text.size() && text[marks] == u'#')
        ++marks;
    return trimmedSpacesAndTabs(QStringView(text).mid(marks)).toLower();
}

QString PacketSectionsView::appendingHeading(const QString& heading, const QString& text)
{
    // Any Unicode white space, a no-break space among it.
    static const QRegularExpression trailingSpace(QStringLiteral("\\s+$"), QRegularExpression::UseUnicodePropertiesOption);
    // Trailing white space goes first, so there is exactly one blank line before the heading:
    // "Intro\n\n\n" with "Risks" gives "Intro\n\n## Risks\n". A blank file gives "## Risks\n" with
    // no empty lines above.
    QString result = text;
    result.remove(trailingSpace);
    result += result.isEmpty() ? QStringLiteral("## ") : QStringLiteral("\n\n## ");
    return result + heading + u'\n';
}

QString PacketSectionsView::missingHeadingsMessage(const std::vector<QString>& headings)
{
    QStringList quoted;
    for (const QString& heading : headings)
        quoted << QStringLiteral("\u201C%1\u201D").arg(heading);
    // value() gives an empty string for an empty list, where indexing would be out of range. Three
    // headings read: “A”, “B” and “C”.
    QString names = quoted.value(quoted.size() - 1);
    if (quoted.size() > 1)
        names = QStringList(quoted.mid(0, quoted.size() - 1)).join(QStringLiteral(", ")) + tr(" and ") + names;
    const bool one = headings.size() == 1;
    // One arg call with three values fills the places in a single pass, so a heading that itself
    // contains "%2" is left as written.
    return tr("Saved. This file has no %1 heading. Agents building it look for %2; add %3 if you like.")
        .arg(names, one ? tr("that heading") : tr("those headings"), one ? tr("it") : tr("them"));
}

std::vector<QString> PacketSectionsView::headingsOnOffer() const
{
    if (!offersMissingHeadings_ || isEditing_)
        return {};
    return structure_.missingHeadings.value_or(std::vector<QString>{});
}

void PacketSectionsView::openEditor()
{
    // An editor that is already open takes the new draft and is kept, so there is never a second
    // one beside it.
    if (editor_) {
        editor_->replaceText(draft_);
        return;
    }
    // Used for the placeholder; a path other than proposal.md reads as the design.
    const QString kind = structure_.path == QStringLiteral("proposal.md") ? tr("proposal") : tr("design");
    editorBlock_ = new RoundedFill(8, &Palette::cardBackground);
    static_cast<RoundedFill*>(editorBlock_)->setStroke(&Palette::border);
    editorBlock_->setObjectName(QStringLiteral("packet-file-editor"));
    auto* block = new QVBoxLayout(editorBlock_);
    block->setContentsMargins(1, 1, 1, 1);
    block->setSpacing(0);
    auto* toolbarRow = new QHBoxLayout;
    toolbarRow->setContentsMargins(8, 4, 8, 4);
    toolbarRow->addStretch(1);
    // The router lives with this view, which outlasts the toolbar.
    const std::shared_ptr<MacEditorCommandRouter> router(std::shared_ptr<void>(), editorCommands_);
    // The shared pointer is made from an empty one, so it points at the router without owning it
    // and never deletes it; the router's parent, this view, does that.
    toolbarRow->addWidget(MacMarkdownToolbar::following(router, true, editorBlock_));
    block->addLayout(toolbarRow);
    block->addWidget(PaletteWidgets::divider(&Palette::border, editorBlock_));
    editor_ = new MacRichTextEditor(draft_,
                                    {.isEditable = true, .isActive = true, .commandRouter = editorCommands_, .topInset = 12,
                                     .focusOnAppear = true, .placeholder = tr("Write the %1\u2026").arg(kind)},
                                    editorBlock_);
    editor_->setFrameShape(QFrame::NoFrame);
    // Keeps draft_ equal to what the editor reports, so save can read the field without asking the
    // editor.
    connect(editor_, &MacRichTextEditor::markdownChanged, this, [this](const QString& markdown) { draft_ = markdown; });
    block->addWidget(editor_, 1);
    content_->addWidget(padded(editorBlock_, 24, 16), 1);
}

void PacketSectionsView::closeEditor()
{
    if (!editorBlock_)
        return;
    // The wrapper made by padded. Deleting it takes the block, the toolbar and the editor along
    // and frees their place in content_; deleting the block alone would leave an empty padded
    // widget there.
    QWidget* outer = editorBlock_->parentWidget();
    // Cleared before the delete, so code that runs while the widgets go finds no editor.
    // openEditor also reads the null pointer as leave to make a new one.
    editor_ = nullptr;
    editorBlock_ = nullptr;
    delete outer;
}

// The editor takes its text when it is made, so the caret can go where it belongs at once.
void PacketSectionsView::placeCaret()
{
    if (!editor_)
        return;
    QTextCursor cursor(editor_->document());
    // Searches the document's plain text rather than draft_, because cursor positions count
    // characters of the document, and the Markdown source may be longer than what the editor
    // holds.
    cursor.setPosition(caretLocation(target_, editor_->document()->toPlainText()));
    editor_->setTextCursor(cursor);
    editor_->ensureCursorVisible();
}

void PacketSectionsView::rebuild()
{
    // The bar is made anew each time, so its buttons follow isEditing_ and isSaving_ without being
    // updated one by one.
    packet_views::clear(*header_);
    if (canEdit())
        header_->addWidget(makeHeaderBar());
    noticeText_->setText(notice_.value_or(QString()));
    noticeText_->setAccessibleName(noticeText_->text());
    noticeRow_->setVisible(notice_.has_value());
    packet_views::clear(*offer_);
    if (!headingsOnOffer().empty())
        offer_->addWidget(padded(makeOffer(), 24));
    // The editor stays through saves and new inputs; the reading view follows the structure. Its
    // scroll area stays too, so a rebuild or an edit leaves the file where the user had scrolled it.
    // Filled before it shows, since showing lays it out and an empty file would scroll to the top.
    packet_views::clear(*sectionStack_);
    if (!isEditing_)
        fillSections();
    sections_->setVisible(!isEditing_);
}

QWidget* PacketSectionsView::makeHeaderBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 8, 24, 0);
    row->setSpacing(8);
    row->addStretch(1);
    if (!isEditing_) {
        QPushButton* edit = borderedButton(QStringLiteral("packet-edit-file"), tr("Edit"), bar);
        edit->setIcon(Symbols::icon(QStringLiteral("pencil"), 12, Palette::primaryText()));
        edit->setToolTip(ShortcutText::hint(tr("Edit the whole %1 as markdown").arg(structure_.path), Qt::CTRL | Qt::Key_E));
        // Queued, so the button has finished with its click before rebuild clears the bar it sits
        // in. The other buttons that lead to a rebuild are connected the same way.
        connect(edit, &QPushButton::clicked, this, [this] { beginEditing({PacketEditorTarget::Start{}}, std::nullopt); },
                Qt::QueuedConnection);
        row->addWidget(edit);
        return bar;
    }
    if (isSaving_)
        row->addWidget(PaletteWidgets::spinner(&Palette::secondaryText, 14, bar));
    QPushButton* cancel = borderedButton(QStringLiteral("packet-file-cancel"), tr("Cancel"), bar);
    // Locked during a save, since cancelling would clear the draft and the base hash while the
    // answer is still on its way.
    cancel->setEnabled(!isSaving_);
    cancel->setToolTip(ShortcutText::hint(tr("Cancel"), QKeyCombination(Qt::Key_Escape)));
    connect(cancel, &QPushButton::clicked, this, &PacketSectionsView::cancelEditing, Qt::QueuedConnection);
    row->addWidget(cancel);
    QPushButton* save = borderedButton(QStringLiteral("packet-file-save"), tr("Save"), bar);
    save->setEnabled(!isSaving_);
    save->setToolTip(ShortcutText::hint(tr("Save"), Qt::CTRL | Qt::Key_Return));
    save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; padding: 3px 12px; }"
                                       "QPushButton:disabled { background: %2; }")
                            .arg(Palette::accent().name(), Palette::faintInk().name()));
    connect(save, &QPushButton::clicked, this, &PacketSectionsView::save, Qt::QueuedConnection);
    row->addWidget(save);
    return bar;
}

QWidget* PacketSectionsView::makeOffer()
{
    const std::vector<QString> headings = headingsOnOffer();
    RoundedFill* box = noticeBox(QStringLiteral("packet-missing-headings"), this);
    box->layout()->addWidget(packet_views::label(QStringLiteral("packet-missing-headings-text"),
                                                 missingHeadingsMessage(headings), Fonts::system(12), Palette::primaryText,
                                                 box, true));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (const QString& heading : headings) {
        QPushButton* add = borderedButton(QStringLiteral("packet-add-heading-") + heading, tr("Add %1").arg(heading), box);
        // The heading is captured by value: the list it comes from is local and gone by the time
        // of a click.
        connect(add, &QPushButton::clicked, this, [this, heading] { addHeading(heading); }, Qt::QueuedConnection);
        row->addWidget(add);
    }
    row->addStretch(1);
    QPushButton* dismiss = PaletteWidgets::textButton(QStringLiteral("packet-dismiss-headings"), tr("Dismiss"),
                                                    Fonts::system(11), Palette::secondaryText, box);
    connect(dismiss, &QPushButton::clicked, this, &PacketSectionsView::dismissMissingHeadings, Qt::QueuedConnection);
    row->addWidget(dismiss);
    // noticeBox gives the box a QVBoxLayout, so the cast holds; it is needed because QLayout
    // itself has no public addLayout.
    static_cast<QVBoxLayout*>(box->layout())->addLayout(row);
    return box;
}

QScrollArea* PacketSectionsView::makeSections()
{
    // The file scrolls within the view, under the header bar, the notice and the offer.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("packet-sections-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget takes the width of the viewport, so long text can wrap, which goes with
    // having no horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(scroll);
    // Kept as a field because rebuild clears and refills this layout while the scroll area and the
    // inner widget stay.
    sectionStack_ = new QVBoxLayout(inner);
    sectionStack_->setContentsMargins(24, 16, 24, 16);
    sectionStack_->setSpacing(16);
    scroll->setWidget(inner);
    return scroll;
}

void PacketSectionsView::fillSections()
{
    QWidget* inner = sections_->widget();
    QVBoxLayout* stack = sectionStack_;
    // An empty preamble adds nothing; an empty text would still take up the 16-pixel gap below it.
    if (!structure_.preamble.body.isEmpty())
        stack->addWidget(sectionText(QStringLiteral("packet-preamble"), structure_.preamble.body, inner));
    for (const PacketSection& section : structure_.sections) {
        auto* block = new QWidget(inner);
        block->setObjectName(QStringLiteral("packet-section-") + section.key);
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(8);
        const QFont titleFont = Fonts::system(16, QFont::DemiBold);
        // In an editable file the title is a button that opens the whole file with the caret at
        // that heading. The title is captured by value, since the structure may be replaced before
        // the click is handled.
        if (canEdit()) {
            QPushButton* title = PaletteWidgets::textButton(QStringLiteral("packet-heading-") + section.key, section.title,
                                                          titleFont, Palette::primaryText, block);
            title->setToolTip(tr("Edit from %1").arg(section.title));
            connect(title, &QPushButton::clicked, this, [this, heading = section.title] {
                beginEditing({PacketEditorTarget::Heading{heading}}, std::nullopt);
            }, Qt::QueuedConnection);
            lines->addWidget(title, 0, Qt::AlignLeft);
        } else {
            lines->addWidget(packet_views::label(QStringLiteral("packet-section-title"), section.title, titleFont,
                                                 Palette::primaryText, block, true));
        }
        if (!section.body.isEmpty())
            lines->addWidget(sectionText(QStringLiteral("packet-section-body"), section.body, block));
        stack->addWidget(block);
    }
    // Takes up the spare height, so the sections of a short file stay together at the top instead
    // of spreading over the view.
    stack->addStretch(1);
    // Shown at once: until then the layout leaves them out, and the shorter file would give up its
    // scroll place.
    for (QWidget* child : inner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->show();
}

} // namespace keldra
