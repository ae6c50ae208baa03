#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <initializer_list>

namespace keldra::test {

// An X server of the test's own, and a client that types on it through XTest as a keyboard would.
class XvfbDisplay {
public:
    XvfbDisplay()
    {
        // A display no other server holds (its lock file names the ones taken).
        int number = 400 + static_cast<int>(getpid() % 500);
        while (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            ++number;
        name_ = ":" + QByteArray::number(number);
        server_.start(QStringLiteral("Xvfb"), {QString::fromLatin1(name_), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp"), QStringLiteral("-noreset")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        for (int i = 0; i < 500 && !QFileInfo::exists(socket); ++i)
            QThread::msleep(10);
        typist_ = xcb_connect(name_.constData(), nullptr);
        EXPECT_EQ(xcb_connection_has_error(typist_), 0) << "no X server on " << name_.constData();
    }

    ~XvfbDisplay()
    {
        xcb_disconnect(typist_);
        server_.terminate();
        server_.waitForFinished();
    }

    const QByteArray& name() const { return name_; }

    // Presses the keys (evdev codes) in order and lets them go in reverse.
    void type(std::initializer_list<quint8> evdevKeys)
    {
        for (quint8 key : evdevKeys)
            xcb_test_fake_input(typist_, XCB_KEY_PRESS, key + 8, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        for (auto key = std::rbegin(evdevKeys); key != std::rend(evdevKeys); ++key)
            xcb_test_fake_input(typist_, XCB_KEY_RELEASE, *key + 8, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    }

private:
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(typist_, xcb_get_input_focus(typist_), nullptr)); }

    QByteArray name_;
    QProcess server_;
    xcb_connection_t* typist_ = nullptr;
};

// evdev codes of the keys the tests type.
inline constexpr quint8 keyCtrl = 29;
inline constexpr quint8 keyAlt = 56;
inline constexpr quint8 keyShift = 42;
inline constexpr quint8 keyCapsLock = 58;
inline constexpr quint8 keyK = 37;
inline constexpr quint8 keyJ = 36;

} // namespace keldra::test
