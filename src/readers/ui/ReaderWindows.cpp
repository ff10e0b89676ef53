/*
 * Registers the reader windows and the camera window with the window factories, each under a
 * command name. Every factory builds its window only when the shell has a database (the camera
 * excepted) and returns null otherwise. Some entries also carry a callable that receives the
 * created window and a Command, and the camera entry has a third callable that takes a QVariant
 * argument and an owner. The reader windows get a ReadersUiContext built from the shell. The
 * camera window is a single instance that is created on first request and then reused by every
 * caller.
 */
#include "ReaderWindows.h"

#include "CameraWindow.h"
#include "ReaderStatusWindow.h"
#include "ReaderTypesWindow.h"
#include "ReaderWindow.h"
#include "widgets/CameraRequest.h"

#include <QPointer>

namespace cangshu {

namespace {

// cardYears is read through the shell pointer on each call, so it follows later session changes;
// this needs the ShellContext to outlive the window. The camera callback holds the parent in a
// QPointer, so it passes null instead of a dangling pointer once the parent is gone.
ReadersUiContext readersContext(ShellContext& c, QWidget* parent) {
    ReadersUiContext r;
    r.db = c.db();
    r.home = c.home();
    ShellContext* shell = &c;
    r.cardYears = [shell] { return shell->session.cardYears; };
    r.cards = &c.devices;
    const Home home = c.home();
    QPointer<QWidget> owner = parent;
    r.camera = [home, owner] { return sharedCameraWindow(home, owner); };
    r.viewMode = c.config().pass;
    return r;
}

// Builds the factory shared by the loss, cancellation and refund entries; only the captured kind
// differs between them.
WindowFactory statusWindow(StatusWindowKind kind) {
    return {[kind](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? new ReaderStatusWindow(*c.db(), kind, parent) : nullptr;
            },
            {}};
}

} // namespace

// The static QPointer becomes null when the window is destroyed, so the next call creates a fresh
// one. home and parent matter only at creation: later calls with another parent get the existing
// window with its first parent.
CameraWindow* sharedCameraWindow(const Home& home, QWidget* parent) {
    static QPointer<CameraWindow> camera;
    if (!camera)
        camera = new CameraWindow(home, parent);
    return camera;
}

void addReaderWindows(WindowFactories& factories) {
    factories.add(QStringLiteral("Readers"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new ReaderWindow(readersContext(c, parent), parent)
                                     : nullptr;
                   },
                   {}});
    factories.add(QStringLiteral("ReaderEditor"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? newReaderEditor(readersContext(c, parent), parent) : nullptr;
                   },
                   [](ShellContext&, QWidget* window, const Command&) {
                       // The cast relies on this window being the one the factory above created.
                       static_cast<ReaderEditor*>(window)->startNew();
                   }});
    factories.add(QStringLiteral("ReaderTypes"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new ReaderTypesWindow(*c.db(), parent) : nullptr;
                   },
                   [](ShellContext&, QWidget* window, const Command&) {
                       static_cast<ReaderTypesWindow*>(window)->setChooser(false);
                   }});
    factories.add(QStringLiteral("ReaderLoss"), statusWindow(StatusWindowKind::Loss));
    factories.add(QStringLiteral("ReaderCancel"), statusWindow(StatusWindowKind::Cancel));
    factories.add(QStringLiteral("ReaderRefund"), statusWindow(StatusWindowKind::Refund));
    factories.add(
        kCameraWindow,
        {[](ShellContext& c, QWidget* parent) -> QWidget* {
             return sharedCameraWindow(c.home(), parent);
         },
         [](ShellContext&, QWidget* window, const Command&) {
             static_cast<CameraWindow*>(window)->setCaller({CameraUse::Plain, {}, {}, {}});
         },
         // The catalogue editors' "视频拍照" and "视频照相"; a request without a number closes.
         [](ShellContext& c, const QVariant& argument, QWidget* owner) {
             const CameraRequest request = argument.value<CameraRequest>();
             CameraWindow* camera = sharedCameraWindow(c.home(), owner);
             // A request whose number tests false closes the shared window instead of showing it.
             if (!request.number) {
                 camera->dismiss();
                 return;
             }
             // Any save kind other than Book is treated as a periodical. The saved callback is
             // copied into the lambda so it stays alive with the camera request, and it is called
             // only when set.
             camera->showFor({request.save == CameraRequest::Save::Book ? CameraUse::Book
                                                                        : CameraUse::Periodical,
                              request.number, request.focusNumber,
                              [saved = request.saved](const SavedFrame& frame) {
                                  if (saved)
                                      saved(frame.jpegFile, frame.jpeg);
                              }},
                             owner);
         }});
}

} // namespace cangshu
