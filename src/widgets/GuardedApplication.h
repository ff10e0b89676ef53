#pragma once
#include <QApplication>

namespace cangshu {

// The windows' application object: an action that runs out of memory ends with a message in
// front of the window that started it, and the program goes on.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace cangshu
