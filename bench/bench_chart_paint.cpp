// Painting charts, from one run:
//   rendered_hover_ratio  a pointer move over a kernel-rendered chart of 5,000 paths, repainting its
//                         hover readout, over a full render of the chart (target: at most 0.1)

#include "RenderedHoverBench.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, (home.path() + u'/' + QString::fromLatin1(name)).toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("keldra-bench"));
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    std::printf("rendered_hover_ratio: %.3f\n", keldra::bench::renderedHoverRatio());
    return 0;
}
