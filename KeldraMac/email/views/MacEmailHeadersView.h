#pragma once

#include "api/models/AssetEmailHeaders.h"
#include "api/models/EmailHeaderEdits.h"
#include "core/TypingSaveTimer.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace keldra {

class DraftJournal;

// The headers of an email draft on its document screen: read-only in the reading layout; in the
// editing layout the subject and recipients are edited and saved on their own, after a pause in
// typing, on leaving a field, on Return and
// on "Retry", sending only the headers that changed. The
// sender is never editable. At most one save is in flight. Typing not yet saved is kept in the
// account's draft journal and comes back, to be saved, when the draft's headers are shown again
// after a crash. Main thread only.
class MacEmailHeadersView : public QWidget {
    Q_OBJECT

public:
    enum class Status { idle, saving, failed };
    enum class Field { subject, to, cc, bcc };

    // Saves the changes; true when the server accepted them.
    using Save = std::function<QCoro::Task<bool>(EmailHeaderEdits)>;
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    static constexpr std::chrono::milliseconds pause{800};

    MacEmailHeadersView(std::optional<AssetEmailHeaders> headers, bool isEditable, Save onSave, QWidget* parent = nullptr);
    ~MacEmailHeadersView() override;

    // Other headers from the document: taken in only while no field has the focus and no save runs.
    void setHeaders(std::optional<AssetEmailHeaders> headers);
    void setEditable(bool editable);
    void setSleep(Sleep sleep);
    // Where unsaved typing is kept; the first call restores what a crash left there.
    void setJournal(std::shared_ptr<DraftJournal> journal, QString key);

    const std::optional<AssetEmailHeaders>& headers() const { return headers_; }
    bool isEditable() const { return isEditable_; }
    Status status() const { return status_; }
    const EmailHeaderEdits& sent() const { return sent_; }
    QString text(Field field) const;
    std::optional<Field> focus() const { return focus_; }

    EmailHeaderEdits baselineEdits() const;
    void adopt(const EmailHeaderEdits& edits);
    QCoro::Task<void> save();

signals:
    void statusChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void buildEditing(QVBoxLayout& layout);
    void buildReading(QVBoxLayout& layout);
    QLineEdit* fieldRow(QVBoxLayout& layout, const QString& label, const QString& placeholder, Field field);
    QLabel* rowLabel(const QString& text, QWidget* parent);
    void addValueRow(QVBoxLayout& layout, const QString& label, const QString& value, bool secondary);
    void fieldChanged();
    void setStatus(Status status);
    void renderStatus();
    void updateBccRow();
    void saveSoon();
    bool hasUnsentTyping() const;
    void journalTyping();
    void restoreJournaledTyping();
    // The start's sender saved fields of the entry written here: the backend holds them now.
    void followSender();
    // While the start's sender holds the entry the save waits; it is made once the sender lets go.
    bool waitForSender();
    QLineEdit* lineEdit(Field field) const;
    std::optional<Field> fieldOf(QObject* object) const;

    std::optional<AssetEmailHeaders> headers_;
    bool isEditable_;
    Save onSave_;
    TypingSaveTimer typing_;
    QString texts_[4];
    EmailHeaderEdits sent_{QString(), QString(), QString(), QString()};
    Status status_ = Status::idle;
    std::optional<Field> focus_;
    bool adopting_ = false;
    std::shared_ptr<DraftJournal> journal_;
    QString journalKey_;
    bool journalRead_ = false;
    // Held while these fields show the entry's draft: the start's sender leaves it alone.
    std::shared_ptr<void> takenUp_;
    bool awaitingRelease_ = false;
    // The entry as these fields last wrote it: the sender changes only its base, by what it saved.
    struct Journaled {
        QString text;
        QString base;
    };
    std::optional<Journaled> journaled_;

    QWidget* content_ = nullptr;
    QLineEdit* fields_[4] = {};
    QWidget* bccRow_ = nullptr;
    QWidget* statusRow_ = nullptr;
    QWidget* savingPart_ = nullptr;
    QWidget* failedPart_ = nullptr;
};

} // namespace keldra
