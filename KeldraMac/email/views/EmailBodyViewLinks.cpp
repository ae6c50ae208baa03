/*
 * Handles what the reader does with links and text blocks. A tapped address is resolved to a
 * position in the document's links, then opened at once or passed to confirm, which asks in a
 * dialog. Pictures take the same path through openLink. The context menu copies text or link
 * destinations and can open the email in Gmail. Addresses are opened through openURL_, so
 * replacing that function covers the dialog and the menu as well.
 */
#include "email/views/EmailBodyView.h"

#include "email/EmailLinkSafety.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <set>

namespace keldra {

namespace {

// "&" would mark a shortcut in a button or menu title.
QString literalTitle(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

bool EmailBodyView::openLink(const QString& address)
{
    if (!document_)
        return false;
    const auto position = EmailLinkSafety::position(address, qsizetype(document_->links.size()));
    if (!position)
        return false;
    const EmailLink& link = document_->links[std::size_t(*position)];
    if (EmailLinkSafety::opensAtOnce(link))
        openURL_(EmailLinkSafety::addressToOpen(*link.url));
    else
        confirm(link);
    // True means the address was one of the body's links, even if only the question was shown and
    // nothing has opened yet.
    return true;
}

void EmailBodyView::tapPicture(const EmailPicture& picture)
{
    // The picture holds a link position, which is turned into an address so the tap gets the same
    // checks as one in text.
    if (picture.link)
        openLink(EmailLinkSafety::address(*picture.link));
}

void EmailBodyView::confirm(const EmailLink& link)
{
    confirming_ = link;
    if (dialog_)
        dialog_->deleteLater();
    auto* dialog = new QMessageBox(this);
    dialog->setObjectName(QStringLiteral("emailLinkConfirmation"));
    // Set before the texts, so that anything in them that looks like markup is shown as typed.
    dialog->setTextFormat(Qt::PlainText);
    dialog->setIcon(QMessageBox::Warning);
    dialog->setWindowTitle(EmailLinkSafety::dialogTitle(link));
    dialog->setText(EmailLinkSafety::dialogTitle(link));
    dialog->setInformativeText(EmailLinkSafety::warningText(link));
    // Stays null when the link can't be opened, leaving only copy and cancel. The handler tests
    // for null first, or a null clickedButton() would match the missing button.
    QPushButton* open = nullptr;
    if (EmailLinkSafety::isOpenable(link))
        open = dialog->addButton(literalTitle(QStringLiteral("Open ") + link.displayTarget()), QMessageBox::AcceptRole);
    QPushButton* copy = dialog->addButton(QStringLiteral("Copy link"), QMessageBox::ActionRole);
    dialog->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // The link is captured by value, so the answer still applies to the link asked about if the
    // document is replaced while the dialog is up.
    connect(dialog, &QMessageBox::finished, this, [this, dialog, open, copy, link] {
        if (open && dialog->clickedButton() == open)
            openURL_(EmailLinkSafety::addressToOpen(*link.url));
        else if (dialog->clickedButton() == copy)
            copyToPasteboard(link.destination);
        confirming_.reset();
        dialog->deleteLater();
    });
    dialog_ = dialog;
    // open() returns at once, so the answer arrives through finished.
    dialog->open();
}

void EmailBodyView::copyToPasteboard(const QString& text) const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

QMenu* EmailBodyView::contextMenu(qsizetype blockId, QWidget* parent) const
{
    // No document or an id outside its blocks gives a null menu, which callers must expect.
    if (!document_ || blockId < 0 || blockId >= qsizetype(document_->blocks.size()))
        return nullptr;
    const EmailBlock& block = document_->blocks[std::size_t(blockId)];
    auto* menu = new QMenu(parent);
    const QString text = block.plainText();
    const QString original = document_->textIn(block.source);
    menu->addAction(QStringLiteral("Copy Text"), menu, [this, text] { copyToPasteboard(text); });
    menu->addAction(QStringLiteral("Copy Original Text"), menu, [this, original] { copyToPasteboard(original); });
    // The set drops repeats and sorts by position: runs linking to 2, 0 and 2 give entries for 0
    // and 2.
    std::set<qsizetype> links;
    for (const EmailInline& run : block.inlines)
        if (run.link && *run.link >= 0 && *run.link < qsizetype(document_->links.size()))
            links.insert(*run.link);
    for (const qsizetype index : links) {
        const EmailLink& link = document_->links[std::size_t(index)];
        const QString destination = link.destination;
        // The title shows the display form of the link, while the action copies its full
        // destination.
        menu->addAction(literalTitle(QStringLiteral("Copy Link: ") + link.displayTarget()), menu,
                        [this, destination] { copyToPasteboard(destination); });
    }
    // The Gmail entry appears only if the external address yields a web address.
    if (const auto gmail = EmailLinkSafety::webAddress(externalUrl_)) {
        menu->addSeparator();
        const QUrl address = *gmail;
        menu->addAction(QStringLiteral("Open in Gmail"), menu, [this, address] { openURL_(address); });
    }
    return menu;
}

} // namespace keldra
