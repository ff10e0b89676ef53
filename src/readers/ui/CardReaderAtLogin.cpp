/*
 * Opens the workstation's IC card reader each time program code shows the login window, reading
 * the open setting and COM port from the ini file at that moment. An event filter object does the
 * work. It is parented to the login window, so it lives and dies with it. A failed open is posted
 * to the event loop and shown as an error box above the window.
 */
#include "CardReaderAtLogin.h"

#include "core/Config.h"
#include "core/Home.h"
#include "widgets/Messages.h"
#include "workstation/CardDevices.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace cangshu {

namespace {

class CardReaderOpener : public QObject {
public:
    CardReaderOpener(QWidget* login, Home home, IcCardDevice* device)
        : QObject(login), m_login(login), m_home(std::move(home)), m_device(device) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Spontaneous shows, such as restoring from the taskbar, are ignored. The filter never
        // consumes the event.
        if (watched == m_login && event->type() == QEvent::Show && !event->spontaneous())
            open();
        return false;
    }

private:
    void open() {
        Config config = Config::defaults();
        Config::load(m_home.iniFile(), &config);
        const Outcome o = openIcCardAtLogin(m_device, config.openCardAtLogin, config.comPort);
        if (o.ok)
            return;
        // After the login window is on screen, so that the box stands over it.
        QTimer::singleShot(0, m_login, [login = QPointer<QWidget>(m_login), text = o.message] {
            // The window may be destroyed before the posted call runs. The QPointer then reads
            // null and no box appears.
            if (login)
                showError(login, text);
        });
    }

    QWidget* m_login;
    Home m_home;
    IcCardDevice* m_device;
};

} // namespace

void openCardReaderWithLogin(QWidget* login, const Home& home, IcCardDevice* device) {
    login->installEventFilter(new CardReaderOpener(login, home, device));
}

} // namespace cangshu
