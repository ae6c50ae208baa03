#pragma once

#include <QStringView>

#include <optional>

namespace keldra {

// Reads fixed-width date and time texts front to back: digits, literal characters, the end.
class DigitReader {
public:
    explicit DigitReader(QStringView text) : text_(text) {}

    // Exactly `count` ASCII digits as a number, or no value (and nothing consumed).
    std::optional<int> digits(int count)
    {
        if (pos_ + count > text_.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = text_[pos_ + i].unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        pos_ += count;
        return value;
    }

    bool take(char16_t c)
    {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    struct DateTimeFields {
        int year, month, day, hour, minute, second;
    };

    // "YYYY-MM-DD", the separator, then "hh:mm:ss": the fields as written, not yet range-checked.
    std::optional<DateTimeFields> dateAndTime(char16_t separator)
    {
        DateTimeFields f{};
        int* const fields[] = {&f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second};
        const int widths[] = {4, 2, 2, 2, 2, 2};
        const char16_t after[] = {u'-', u'-', separator, u':', u':'};
        for (int i = 0; i < 6; ++i) {
            const auto value = digits(widths[i]);
            if (!value || (i < 5 && !take(after[i])))
                return std::nullopt;
            *fields[i] = *value;
        }
        return f;
    }

    // "Z", or "+HH:MM" / "-HH:MM" as minutes east of UTC; the colon may be optional.
    std::optional<int> zoneOffsetMinutes(bool colonRequired)
    {
        if (take(u'Z'))
            return 0;
        int sign = 0;
        if (take(u'+'))
            sign = 1;
        else if (take(u'-'))
            sign = -1;
        else
            return std::nullopt;
        const auto hh = digits(2);
        if (!hh || (!take(u':') && colonRequired))
            return std::nullopt;
        const auto mm = digits(2);
        if (!mm || *hh > 23 || *mm > 59)
            return std::nullopt;
        return sign * (*hh * 60 + *mm);
    }

    bool peekDigit() const { return pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9'; }
    bool atEnd() const { return pos_ == text_.size(); }

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

} // namespace keldra
