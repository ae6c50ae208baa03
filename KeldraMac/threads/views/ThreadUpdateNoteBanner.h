#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace keldra {

class AccountState;

// Above a note written as an update of a Thread: "Update to" and the Thread's subject on a green wash.
class ThreadUpdateNoteBanner : public QWidget {
    Q_OBJECT

public:
    explicit ThreadUpdateNoteBanner(QString threadSubject, QWidget* parent = nullptr);

    // The banner for the memory when it is an update of a Thread, else none.
    static ThreadUpdateNoteBanner* forMemory(const AccountState& account, const QString& memoryId,
                                             QWidget* parent = nullptr);

    // "Update to " and the subject, or "this Thread" when the subject is empty.
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString text_;
    QLabel* label_ = nullptr;
};

} // namespace keldra
