#pragma once

#include "api/models/ThreadNextMeeting.h"
#include "core/Timestamp.h"
#include "ui/Color.h"

#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace keldra {

// A free-form pill of a Thread card. Its identity is its text.
struct ThreadCardBadge {
    QString text;
    std::optional<QString> systemImage;
    Color foreground;
    Color background;

    bool operator==(const ThreadCardBadge&) const = default;
};

// One Thread as a compact, tappable card: a coloured icon, the title, a short summary and a line of
// marks. It decides only which marks show; the caller gives ready values and what a tap does.
class ThreadCardShell : public QWidget {
    Q_OBJECT

public:
    struct Content {
        QString iconName;
        Color iconColor;
        QString title;   // may hold Markdown
        QString summary; // may hold Markdown; empty hides the line
        std::optional<QString> chip;
        std::vector<ThreadCardBadge> badges;
        int draftCount = 0;
        int newEmailCount = 0;
        std::optional<ThreadNextMeeting> nextMeeting;
        QString timestamp; // already formatted
        bool isStarred = false;
        bool isUnread = false;
        Timestamp now;     // what the next meeting is told relative to
        QTimeZone zone = QTimeZone::systemTimeZone(); // whose calendar tells its day
    };

    ThreadCardShell(Content content, std::function<void()> onTap, QWidget* parent = nullptr);

    const Content& content() const { return content_; }

    // The draft mark's text and spoken label for a count of at least 1.
    static QString draftText(int count);
    static QString draftAccessibleLabel(int count);
    static QString newEmailAccessibleLabel(int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* makeMarkRow();
    bool hits(const QPoint& position) const;

    Content content_;
    std::function<void()> onTap_;
    bool pressed_ = false;
};

} // namespace keldra
