// Test entry: a private home for every standard folder, the offscreen platform, then GoogleTest.

#include "core/Console.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString folder = home.path() + u'/' + QString::fromLatin1(name);
        qputenv(name, folder.toUtf8());
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("KELDRA_API_BASE_URL");

    keldra::installConsoleMessageHandler();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("keldra-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
