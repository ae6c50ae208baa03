#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QLabel;

namespace keldra {

class SectionCaret;

// A titled group of template rows drawn as one rounded card with hairline dividers. With a toggle
// its title is a header button with a caret that folds the card away: a fold the header's click
// asks for eases in and out over 0.2 s, the card growing or shrinking as the caret turns. Without
// one the title is plain text and the group stays as its owner sets it. Either way assistive tools
// read the title as a heading.
class MacTemplateGroup : public QWidget {
    Q_OBJECT

public:
    MacTemplateGroup(QString title, bool isOpen, std::function<void()> toggle, std::vector<QWidget*> rows,
                     QWidget* parent = nullptr);

    bool isOpen() const { return isOpen_; }
    // At once, unless the owner sets it in answer to the header's click.
    void setOpen(bool isOpen);

    // The header button; none when the group cannot be folded.
    QAbstractButton* headerButton() const { return headerButton_; }
    QWidget* card() const { return card_; }
    // Where the dividers between rows start, from the card's leading edge.
    static constexpr qreal dividerInset = 44;
    int dividerCount() const;

private:
    QString title_;
    bool isOpen_;
    // While the header's click runs the toggle: the fold it asks for moves.
    bool folding_ = false;
    QAbstractButton* headerButton_ = nullptr;
    SectionCaret* caret_ = nullptr;
    QWidget* card_ = nullptr;
};

} // namespace keldra
