#pragma once

#include <QString>

namespace keldra {

// Where dictated words go. Main thread only.
class DictationTextTarget {
public:
    virtual ~DictationTextTarget() = default;
    // Shows the phrase so far in place of the words shown before.
    virtual void showPartial(const QString& words) = 0;
    // Replaces the shown words with the finished phrase, as real text.
    virtual void commitFinal(const QString& words) = 0;
    // Forgets the current phrase: the next words start a new one.
    virtual void resetPhrase() = 0;
    // Keeps whatever is shown as real text.
    virtual void commitShown() = 0;
};

} // namespace keldra
