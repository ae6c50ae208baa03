#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLabel>
#include <QString>

#include <gtest/gtest.h>

namespace keldra::test {

// EB Garamond (fonts-ebgaramond, installed by scripts/install-deps), loaded from its file: its
// default figures are proportional, so a "1" is far narrower than a "0", as in many desktop faces.
inline QFont proportionalDigitsFont(int pixelSize)
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf"));
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    EXPECT_FALSE(family.isEmpty()) << "EB Garamond is missing: run scripts/install-deps";
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

// The label, given a face whose digits differ, is as wide for "11:11" as for "00:00". Header-only:
// the support library sits below the shared views.
inline void expectEqualDigitsLabel(QLabel& label)
{
    const QFont kept = label.font();
    const QString keptText = label.text();
    QFont font = proportionalDigitsFont(kept.pixelSize() > 0 ? kept.pixelSize() : 12);
    font.setWeight(kept.weight());
    label.setFont(font);
    const QFontMetricsF metrics(font);
    ASSERT_GT(metrics.horizontalAdvance(QStringLiteral("00:00")) - metrics.horizontalAdvance(QStringLiteral("11:11")), 2);
    label.setText(QStringLiteral("11:11"));
    const int ones = label.sizeHint().width();
    label.setText(QStringLiteral("00:00"));
    EXPECT_EQ(label.sizeHint().width(), ones) << label.objectName().toStdString();
    label.setFont(kept);
    label.setText(keptText);
}

} // namespace keldra::test
