#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace keldra {

struct ChoiceOption {
    QString id;
    QString title;
    QString summary;

    bool operator==(const ChoiceOption&) const = default;
};

// A pick among a few suggested options, or the user's own words: a loading line while there are no
// options yet, one radio row per option, an own-words row and a growing field (1 to 5 lines). The
// pick and the words live with the caller: picks (and cleared picks, as "") go to onPick, typing to
// onOwnWords.
class ChoiceList : public QWidget {
    Q_OBJECT

public:
    struct Texts {
        QString loadingText;
        QString ownWordsTitle;
        QString placeholder;
    };

    ChoiceList(Texts texts, bool autofocus, std::function<void(const QString&)> onPick,
               std::function<void(const QString&)> onOwnWords, QWidget* parent = nullptr);

    // Shows the caller's state; rows are made again only when the options or the pick changed.
    void setState(std::vector<ChoiceOption> options, bool isLoading, std::optional<QString> picked, const QString& ownWords);

    bool showsOwnWords() const;
    void pick(const ChoiceOption& option);
    void chooseOwnWords();
    QPlainTextEdit* ownWordsField() const { return field_; }

private:
    QPushButton* row(const QString& title, const QString& summary, bool isSelected, const QString& name);
    void answerRow(QPushButton* button, std::function<void()> choose);
    void rebuildRows();
    void showField();
    void fitField();

    Texts texts_;
    bool autofocus_;
    std::function<void(const QString&)> onPick_;
    std::function<void(const QString&)> onOwnWords_;
    std::vector<ChoiceOption> options_;
    bool isLoading_ = false;
    std::optional<QString> picked_;
    QString ownWords_;
    bool ownWordsChosen_ = false;
    QVBoxLayout* rows_;
    QWidget* rowsHolder_ = nullptr;
    QPlainTextEdit* field_;
};

} // namespace keldra
