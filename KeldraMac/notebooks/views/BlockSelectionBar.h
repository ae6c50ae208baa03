#pragma once

#include "ui/RoundedFill.h"

#include <functional>

class QLabel;
class QPushButton;

namespace keldra {

// The bar that floats over a block stack while blocks are selected: how many, the keys that act
// on them, and "Copy" and "Clear". "Copy" reads "Copied" until the count changes.
class BlockSelectionBar : public RoundedFill {
    Q_OBJECT

public:
    BlockSelectionBar(std::function<void()> copy, std::function<void()> clear, QWidget* parent = nullptr);

    void setCount(int count);
    int count() const { return count_; }
    bool copied() const { return copied_; }

    QLabel* countLabel() const { return countLabel_; }
    QPushButton* copyButton() const { return copyButton_; }
    QPushButton* clearButton() const { return clearButton_; }

    // "1 block selected", else the count and " blocks selected".
    static QString countText(int count);

private:
    void setCopied(bool copied);

    int count_ = 0;
    bool copied_ = false;
    QLabel* countLabel_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
};

} // namespace keldra
