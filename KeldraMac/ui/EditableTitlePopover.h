#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;

namespace keldra {

// An item's title in large serif text; a click opens a small popover below it to rename the item.
// It never stores the new title: onSave gets it, and the owner passes the title back with
// setTitle once it is saved. Saves run one at a time and only the newest waits, so a quick second
// rename can never be overtaken by the first.
class EditableTitlePopover : public QWidget {
    Q_OBJECT

public:
    using Save = std::function<QCoro::Task<void>(QString)>;
    // The saves that run or wait, shared with the running save so that it outlives the view.
    struct SaveQueue {
        bool running = false;
        std::optional<QString> next;
    };

    EditableTitlePopover(QString title, QString placeholder, Save onSave, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    void setTitle(QString title);
    bool isEditing() const;
    QString editedTitle() const;
    // The rename field, with the popover that holds it.
    QLineEdit* field();
    // Where the title's text lies, in the view's coordinates: the part that a click renames.
    QRect textBounds() const;

    void beginEditing();
    void cancelEditing();
    // Closes the popover and saves the trimmed text when it is neither empty nor the title.
    void commit();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void makePopover();
    void restyle();
    void restylePopover();

    QString title_;
    QString placeholder_;
    Save onSave_;
    std::shared_ptr<SaveQueue> saves_ = std::make_shared<SaveQueue>();
    QLabel* label_ = nullptr;
    QFrame* popover_ = nullptr;
    QLineEdit* field_ = nullptr;
};

} // namespace keldra
