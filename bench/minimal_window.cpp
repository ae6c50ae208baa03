// The reference of the start-up benchmark: a Qt Widgets program that shows one window and
// reports its first paint the way the program does.

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

class FirstPaintProbe final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            std::puts("startup-probe: shown");
            std::fflush(stdout);
            watched->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FirstPaintProbe probe;
    QWidget window;
    window.resize(1200, 800);
    window.installEventFilter(&probe);
    window.show();
    return QApplication::exec();
}
