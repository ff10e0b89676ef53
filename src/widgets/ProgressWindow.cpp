/*
 * Provides the floating notice for long operations, and a guard that disables a window's inputs
 * while one runs. The notice is a frameless, always-on-top tool window. Its label, bar and cancel
 * flag are driven through the ProgressSink overrides, each of which may give the event loop a turn
 * through breathe so the notice keeps painting inside the caller's loop. Callers call start, then
 * the setters, then finish. WaitingCommands disables on construction and re-enables on
 * destruction.
 */
#include "ProgressWindow.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace cangshu {

ProgressWindow::ProgressWindow(QWidget* parent, Kind kind)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      m_label(new QLabel(this)) {
    // Showing without activation leaves keyboard focus in the window doing the work.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()
                        ->standardIcon(kind == Kind::Progress ? QStyle::SP_FileDialogInfoView
                                                              : QStyle::SP_FileDialogContentsView)
                        .pixmap(32, 32));
    QPalette blue = m_label->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    m_label->setPalette(blue);
    m_label->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(m_label, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 4);
    layout->addLayout(top, 1);
    // Only the Progress kind gets a bar. For CoverSearch m_bar stays null, which is why setRange,
    // setValue and finish check it.
    if (kind == Kind::Progress) {
        m_label->setText(QStringLiteral("系统正在执行操作,请稍后......"));
        m_bar = new QProgressBar(this);
        m_bar->setObjectName(QStringLiteral("pb"));
        m_bar->setRange(0, 100);
        m_bar->setValue(0);
        m_bar->setTextVisible(false);
        m_bar->setFixedHeight(12);
        layout->addWidget(m_bar);
    } else {
        QFont bold = m_label->font();
        bold.setBold(true);
        m_label->setFont(bold);
        m_label->setText(QStringLiteral("系统正在搜索封面图片,请稍后......"));
    }
    setFixedSize(380, 110);
    // The window's own centre is subtracted from the screen's centre to give the top-left corner
    // that centres it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Starts the clock that breathe measures against, so unforced updates in the first 50 ms give
    // no turn.
    m_sinceEvents.start();
}

void ProgressWindow::paintEvent(QPaintEvent*) {
    // Our own plain background picture: a soft blue gradient with a border.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(245, 250, 255));
    g.setColorAt(1, QColor(214, 230, 248));
    p.fillRect(rect(), g);
    p.setPen(QColor(120, 150, 190));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ProgressWindow::mousePressEvent(QMouseEvent*) {
    hide();
}

QString ProgressWindow::label() const {
    return m_label->text();
}

void ProgressWindow::breathe(bool force) {
    // Painting every row would cost more than the work; a turn every 50 ms keeps it alive.
    if (!force && m_sinceEvents.elapsed() < 50)
        return;
    m_sinceEvents.restart();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::setLabel(const QString& text) {
    m_label->setText(text);
    breathe(false);
}

void ProgressWindow::setRange(int maximum) {
    if (m_bar)
        m_bar->setRange(0, qMax(0, maximum));
    breathe(true);
}

void ProgressWindow::setValue(int value) {
    if (m_bar)
        m_bar->setValue(qMin(value, m_bar->maximum()));
    breathe(false);
}

void ProgressWindow::setCancellable(bool cancellable) {
    // The button and its row are built once, on the first call that asks for it. Later calls only
    // show or hide the button. The extra row grows the fixed height from 110 to 140.
    if (cancellable && !m_cancel) {
        m_cancel = new QPushButton(QStringLiteral("取消"), this);
        m_cancel->setAutoDefault(false);
        // A click only sets the flag and disables the button. The running work has to poll
        // isCancelled to stop.
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            m_cancelled = true;
            m_cancel->setEnabled(false);
        });
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(m_cancel);
        static_cast<QVBoxLayout*>(layout())->addLayout(row);
        setFixedSize(380, 140);
    }
    if (m_cancel)
        m_cancel->setVisible(cancellable);
}

void ProgressWindow::start(const QString& text) {
    // Each start clears an earlier cancel and re-enables the button, so a reused window begins
    // uncancelled. An empty text keeps the current label.
    m_cancelled = false;
    if (m_cancel)
        m_cancel->setEnabled(true);
    if (!text.isEmpty())
        m_label->setText(text);
    show();
    raise();
    breathe(true);
}

void ProgressWindow::finish() {
    // Undoes any maximum a caller set, the 0..0 busy range included. The value is left as it was.
    if (m_bar)
        m_bar->setRange(0, 100);
    hide();
}

WaitingCommands::WaitingCommands(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool input = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                           qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        // Only buttons, combo boxes, line edits and spin boxes that belong to this window and are
        // enabled now are disabled. Children of other top-level windows, such as the progress
        // notice, are skipped. Widgets already disabled are not recorded, so the destructor leaves
        // them disabled.
        if (input && w->window() == window && w->isEnabled()) {
            w->setEnabled(false);
            m_disabled << w;
        }
    }
}

// Re-enables exactly the widgets the constructor disabled.
WaitingCommands::~WaitingCommands() {
    for (QWidget* w : m_disabled)
        w->setEnabled(true);
}

} // namespace cangshu
