#pragma once

#include <QSizeF>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace keldra {

class Defaults;

// A floating chat bar that folds away. Expanded, it shows the content with a round minimise button
// at its top-trailing corner (shifted by the control offset) and the bottom padding below; folded,
// only a small tab on the bottom edge that brings it back, and the content is not built. The fold
// is one user setting shared by every such bar, so folding one folds all that are on screen.
class MacMinimizableChatBar : public QWidget {
    Q_OBJECT

public:
    using ContentFactory = std::function<QWidget*(QWidget* parent)>;

    MacMinimizableChatBar(Defaults& defaults, double bottomPadding, QSizeF controlOffset, ContentFactory content,
                          QWidget* parent = nullptr);
    ~MacMinimizableChatBar() override;

    bool minimized() const;
    void setMinimized(bool minimized);
    // None while folded.
    QWidget* content() const { return content_; }

signals:
    void minimizedChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeControl();

    Defaults& defaults_;
    double bottomPadding_;
    QSizeF controlOffset_;
    ContentFactory makeContent_;
    bool shownMinimized_ = false;
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QAbstractButton* minimize_ = nullptr;
    QAbstractButton* show_ = nullptr;
};

} // namespace keldra
