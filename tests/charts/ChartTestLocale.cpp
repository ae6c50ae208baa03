// Chart texts are checked in English (United States): numbers and dates follow the user's locale.

#include <QLocale>

#include <gtest/gtest.h>

namespace {

class EnglishChartLocale : public ::testing::Environment {
public:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

const auto* const englishChartLocale = ::testing::AddGlobalTestEnvironment(new EnglishChartLocale);

} // namespace
