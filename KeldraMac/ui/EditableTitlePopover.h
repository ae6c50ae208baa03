#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;

namespace keldra {

// An item's title in large serif text; a click opens a small popover below it to rename the item.
// It never stores the new title: onSave gets it, and the owner passes the title back with
// setTitle once it is saved.
class EditableTitlePopover : public QWidget {
    Q_OBJECT

public:
    using Save = std::function<QCoro::Task<void>(QString)>;

    EditableTitlePopover(QString title, QString placeholder, Save onSave, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    void setTitle(QString title);
    bool isEditing() const;
    QString editedTitle() const;
    QLineEdit* field() const { return field_; }

    void beginEditing();
    void cancelEditing();
    // Closes the popover and saves the trimmed text when it is neither empty nor the title.
    void commit();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void restyle();

    QString title_;
    Save onSave_;
    QLabel* label_ = nullptr;
    QFrame* popover_ = nullptr;
    QLineEdit* field_ = nullptr;
};

} // namespace keldra
