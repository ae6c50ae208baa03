#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace keldra {

// One line above a document telling its draft's state: a symbol, a sentence and its buttons, in a
// warning tint when the draft may be out of date.
class DraftNoticeBar : public QWidget {
    Q_OBJECT

public:
    using Button = std::pair<QString, std::function<void()>>;

    DraftNoticeBar(const QString& symbol, const QString& text, bool warns, std::vector<Button> buttons,
                   QWidget* parent = nullptr);

    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool warns_;
};

} // namespace keldra
