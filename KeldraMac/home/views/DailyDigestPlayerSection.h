#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace keldra {

class ProgressSpinner;

class DailyDigestPlayer;

// The digest's player: play or pause, what plays with its progress (dragged to seek), the times and
// the place in the queue, the next track, and a link to the current track's Thread or a note.
class DailyDigestPlayerSection : public QWidget {
    Q_OBJECT

public:
    struct Values {
        QString label;
        bool isAvailable = false;
        bool isPreparing = false;
        std::optional<QString> note;
    };

    DailyDigestPlayerSection(DailyDigestPlayer& player, std::function<void()> onPlay,
                             std::function<void(QString id, QString title)> onOpenThread,
                             QWidget* parent = nullptr);

    void setValues(Values values);
    void refresh();

private:
    DailyDigestPlayer& player_;
    std::function<void()> onPlay_;
    std::function<void(QString, QString)> onOpenThread_;
    Values values_;
    QWidget* card_;
    QPushButton* play_;
    ProgressSpinner* spinner_;
    QLabel* title_;
    QWidget* bar_;
    QLabel* elapsed_;
    QLabel* position_;
    QLabel* total_;
    QPushButton* next_;
    QPushButton* threadLink_;
    QLabel* note_;
};

} // namespace keldra
