#pragma once
#include "listtools/ProgressSink.h"

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace cangshu {

// The small borderless notice with a progress bar that long operations show. It is the
// logic's ProgressSink: every change is shown, and the event loop gets a turn now and then
// so the window keeps painting and answering. A click on it hides it.
class ProgressWindow : public QWidget, public ProgressSink {
    Q_OBJECT
public:
    enum class Kind { Progress, CoverSearch };
    explicit ProgressWindow(QWidget* parent = nullptr, Kind kind = Kind::Progress);

    void setLabel(const QString& text) override;
    void setRange(int maximum) override;
    void setValue(int value) override;

    bool isCancelled() const override { return m_cancelled; }

    // Work on a background job can be stopped: a "取消" button under the bar.
    void setCancellable(bool cancellable);
    QPushButton* cancelButton() const { return m_cancel; }
    void cancel() { m_cancelled = true; }

    QString label() const;
    QProgressBar* bar() const { return m_bar; }
    // Shows the window and lets it paint before the work starts.
    void start(const QString& text);
    // Bar maximum back to 100, then hidden.
    void finish();

protected:
    void mousePressEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void breathe(bool force);

    QLabel* m_label;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_cancelled = false;
    QElapsedTimer m_sinceEvents;
};

// While a background job runs for a window: its buttons and inputs wait (disabled), its
// lists stay browsable, and the progress window, a window of its own, stays usable.
class WaitingCommands {
public:
    explicit WaitingCommands(QWidget* window);
    ~WaitingCommands();
    WaitingCommands(const WaitingCommands&) = delete;
    WaitingCommands& operator=(const WaitingCommands&) = delete;

private:
    QList<QWidget*> m_disabled;
};

} // namespace cangshu
