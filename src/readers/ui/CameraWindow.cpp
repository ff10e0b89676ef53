/*
 * A non-modal camera dialog that previews the default camera and saves a frame on request for
 * whichever editor set the current caller. startVideo creates the camera and image capture and
 * attaches them to the session. save asks for a frame and keeps the number the frame is for in
 * m_pendingNumber. The frame arrives later through imageCaptured in storeFrame, which saves it and
 * hands the result to the caller, or for Plain use opens the saved bitmap. setCaller, stopVideo
 * and a capture error clear the pending number, so a frame that arrives late is dropped.
 */
#include "CameraWindow.h"

#include "widgets/Messages.h"

#include <QCamera>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace cangshu {

namespace {
// Both tables are indexed by CameraUse, so their order must follow the enum: Reader, Book,
// Periodical, Plain. Plain asks for no number, so its message is empty.
const char16_t* const saveCaptions[] = {u"保存读者图像", u"保存书籍图像", u"保存期刊图像",
                                        u"保存图像"};
const char16_t* const numberMissing[] = {u"请先输入读者编号！", u"请先输入书籍编号！",
                                         u"请先输入期刊编号！", u""};
} // namespace

CameraWindow::CameraWindow(const Home& home, QWidget* parent)
    : QDialog(parent), m_home(home), m_preview(new QVideoWidget(this)),
      m_session(new QMediaCaptureSession(this)) {
    setWindowTitle(QStringLiteral("照相机"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    m_preview->setMinimumSize(200, 270);
    m_session->setVideoOutput(m_preview);

    auto* buttons = new QVBoxLayout;
    auto* start = new QPushButton(QStringLiteral("启动视频"), this);
    auto* stop = new QPushButton(QStringLiteral("停止视频"), this);
    buttons->addWidget(start);
    buttons->addWidget(stop);
    // Four buttons, one per use, all connected to save, which acts for the current caller;
    // setCaller shows only the matching one. Each object name equals its caption, so saveButton's
    // buttons can also be found by name.
    for (int i = 0; i < 4; ++i) {
        m_save[i] = new QPushButton(QString::fromUtf16(saveCaptions[i]), this);
        m_save[i]->setObjectName(m_save[i]->text());
        buttons->addWidget(m_save[i]);
        connect(m_save[i], &QPushButton::clicked, this, &CameraWindow::save);
    }
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_preview, 1);
    layout->addLayout(buttons);
    connect(start, &QPushButton::clicked, this, &CameraWindow::startVideo);
    connect(stop, &QPushButton::clicked, this, &CameraWindow::stopVideo);
    // Starts with the Plain caller, so only 保存图像 is visible until an editor sets its own caller.
    setCaller({});
}

CameraWindow::~CameraWindow() {
    // The camera is stopped and detached from the session before the window and its children go
    // away.
    stopVideo();
}

void CameraWindow::setCaller(Caller caller) {
    m_caller = std::move(caller);
    m_pendingNumber.clear();
    for (int i = 0; i < 4; ++i)
        m_save[i]->setVisible(i == int(m_caller.use));
}

void CameraWindow::showFor(Caller caller, QWidget* editor) {
    // When reparented to the editor's window, the dialog keeps its own flags and so stays a
    // separate dialog window; this happens only when the parent actually differs.
    if (editor && parentWidget() != editor->window())
        setParent(editor->window(), windowFlags());
    setCaller(std::move(caller));
    // Without an editor, the dialog falls back to the screen it is already on.
    if (const QScreen* screen = editor ? editor->screen() : this->screen())
        move(screen->availableGeometry().topLeft());
    show();
    raise();
}

void CameraWindow::dismiss() {
    setCaller({});
    stopVideo();
    hide();
}

QPushButton* CameraWindow::saveButton(CameraUse use) const {
    return m_save[int(use)];
}

bool CameraWindow::isLive() const {
    return m_camera && m_camera->isActive();
}

bool CameraWindow::startVideo() {
    // While a camera object exists, calling this again does nothing and reports success.
    if (m_camera)
        return true;
    if (QMediaDevices::videoInputs().isEmpty()) {
        showNotice(this, QStringLiteral("没有找到摄像头，不能启动视频！"));
        return false;
    }
    m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
    m_capture = new QImageCapture(this);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    // Captured frames arrive only through this signal; capture() itself returns nothing useful
    // here.
    connect(m_capture, &QImageCapture::imageCaptured, this,
            [this](int, const QImage& frame) { storeFrame(frame); });
    connect(m_capture, &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString& text) {
                // A failed capture clears the pending save, so no later frame is stored for it.
                m_pendingNumber.clear();
                showNotice(this, text);
            });
    connect(m_camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString& text) { showNotice(this, text); });
    m_camera->start();
    return true;
}

void CameraWindow::stopVideo() {
    m_pendingNumber.clear();
    if (!m_camera)
        return;
    // The camera and capture are detached from the session before they are scheduled for deletion;
    // the null pointers then make isLive false and let startVideo create fresh ones.
    m_camera->stop();
    m_session->setCamera(nullptr);
    m_session->setImageCapture(nullptr);
    m_camera->deleteLater();
    m_capture->deleteLater();
    m_camera = nullptr;
    m_capture = nullptr;
}

QString CameraWindow::numberOrAsk() {
    // Plain saves need no number and always use the fixed name "camera".
    if (m_caller.use == CameraUse::Plain)
        return QStringLiteral("camera");
    const QString number = m_caller.number ? m_caller.number().trimmed() : QString();
    if (number.isEmpty()) {
        // With no number, the user is told and the number field is focused; the empty return makes
        // save stop.
        showSuccess(this, QString::fromUtf16(numberMissing[int(m_caller.use)]));
        if (m_caller.focusNumber)
            m_caller.focusNumber();
    }
    return number;
}

void CameraWindow::save() {
    const QString number = numberOrAsk();
    if (number.isEmpty())
        return;
    if (!isLive() || !m_capture->isReadyForCapture()) {
        showNotice(this, QStringLiteral("视频没有启动，请先启动视频！"));
        return;
    }
    // Only the number of the last request is kept; asking again before a frame arrives replaces
    // it.
    m_pendingNumber = number;
    m_capture->capture();
}

void CameraWindow::storeFrame(const QImage& frame) {
    if (m_pendingNumber.isEmpty())
        return; // no save is waiting: a frame is never stored unasked
    // Clearing the pending number before saving means one request stores at most one frame.
    const QString number = std::exchange(m_pendingNumber, QString());
    // Plain frames go to the photo folder; frames for an editor go to the cover folder.
    const QString folder =
        m_caller.use == CameraUse::Plain ? m_home.photoFolder() : m_home.coverFolder();
    const SavedFrame saved = saveCapturedFrame(frame, folder, number);
    if (!saved.outcome.ok) {
        showNotice(this, saved.outcome.message);
        return;
    }
    if (m_caller.use == CameraUse::Plain) {
        // Opens the saved bitmap in the desktop's default viewer, by the file name "<number>.bmp".
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(folder + QStringLiteral("/") + number + QStringLiteral(".bmp")));
        return;
    }
    if (m_caller.saved)
        m_caller.saved(saved);
}

} // namespace cangshu
