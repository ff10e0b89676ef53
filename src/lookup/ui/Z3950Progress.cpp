/*
 * Connects a background Z39.50 search to the editor's window as a ProgressSink. begin opens a
 * cancellable ProgressWindow, which receives the bar calls setRange and setValue and answers
 * isCancelled. Label texts go to the status callback instead of the window. end, cancel and close
 * each tear the window down, and end also decides whether a failed retrieval must be reported.
 */
#include "Z3950Progress.h"

#include "lookup/Z3950Search.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"

#include <QPushButton>

namespace cangshu {

namespace {
const QString kWaiting = QStringLiteral("等待搜索......");
}

QString z3950FailureText(const Z3950Retrieval& retrieval) {
    // An error made only of blanks counts as no answer; for example, "  " becomes 服务器没有应答。
    const QString reason = retrieval.error.trimmed();
    return QStringLiteral("无法连接Z39.50服务器：") +
           (reason.isEmpty() ? QStringLiteral("服务器没有应答。") : reason);
}

Z3950Progress::Z3950Progress(QWidget* window, std::function<void(const QString&)> status,
                             QObject* parent)
    : QObject(parent), m_window(window), m_status(std::move(status)) {}

Z3950Progress::~Z3950Progress() {
    close();
}

ProgressWindow* Z3950Progress::window() const {
    return m_progress;
}

void Z3950Progress::begin(std::function<void()> cancel) {
    // A window left from an earlier search is closed first, so only one exists.
    close();
    m_progress = new ProgressWindow(m_window);
    m_progress->setCancellable(true);
    connect(m_progress->cancelButton(), &QPushButton::clicked, this, std::move(cancel));
    m_progress->start(QStringLiteral("系统正在连接到服务器2搜索，请稍后......"));
}

void Z3950Progress::close() {
    if (!m_progress)
        return;
    m_progress->finish();
    // m_progress is a QPointer, so a window already destroyed elsewhere reads as null and is
    // skipped.
    m_progress->deleteLater();
    m_progress = nullptr;
}

void Z3950Progress::cancel(Z3950Search& search) {
    // Taken before close() clears the window: the status line is reset only when a search was
    // showing.
    const bool running = m_progress != nullptr;
    search.cancel();
    close();
    if (running && m_status)
        m_status(kWaiting);
}

bool Z3950Progress::end(const Z3950Retrieval& retrieval, bool found) {
    if (m_progress)
        m_progress->setLabel(QStringLiteral("搜索完成......"));
    close();
    // A found record, a successful retrieval or a cancelled one is not a failure, and no notice is
    // shown.
    if (found || retrieval.ok || retrieval.cancelled)
        return true;
    if (m_status)
        m_status(kWaiting);
    showNotice(m_window, z3950FailureText(retrieval));
    return false;
}

void Z3950Progress::uploading(QWidget* window, const std::function<void()>& upload) {
    // A local window shown only around the synchronous upload call; it is finished and destroyed
    // on return.
    ProgressWindow progress(window);
    progress.start(QStringLiteral("已经找到数据正在下载，请稍后......"));
    upload();
    progress.setLabel(QStringLiteral("下载完成......"));
    progress.finish();
}

void Z3950Progress::setLabel(const QString& text) {
    if (m_status)
        m_status(text);
}

void Z3950Progress::setRange(int maximum) {
    if (m_progress)
        m_progress->setRange(maximum);
}

void Z3950Progress::setValue(int value) {
    if (m_progress)
        m_progress->setValue(value);
}

bool Z3950Progress::isCancelled() const {
    // Without a window nothing reports a cancel, so the search runs to its end.
    return m_progress && m_progress->isCancelled();
}

} // namespace cangshu
