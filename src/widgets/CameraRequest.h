#pragma once
#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <functional>

namespace cangshu {

// The key of the camera window in the main window's command table.
inline const QString kCameraWindow = QStringLiteral("Camera");

// What an editor asks of the workstation's camera window, which it opens by the key "Camera"
// (widgets/WindowOpener.h): the save button to offer, the number in the editor's number field
// to save under, and what to do with a saved picture. A request without a number hides the
// camera window (the editor closes).
struct CameraRequest {
    enum class Save { Book, Periodical };
    Save save = Save::Book;
    std::function<QString()> number;
    std::function<void()> focusNumber;
    // The JPEG file written into the cover folder ("<number>.jpg") and its bytes.
    std::function<void(const QString& jpegFile, const QByteArray& jpeg)> saved;
};

} // namespace cangshu

Q_DECLARE_METATYPE(cangshu::CameraRequest)
