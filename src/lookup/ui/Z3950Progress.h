#pragma once
#include "listtools/ProgressSink.h"
#include "lookup/Z3950Client.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace cangshu {

class ProgressWindow;
class Z3950Search;

// The window side of an editor's Z39.50 search. The progress window beside the editor keeps
// the search step's text ("系统正在连接到服务器2搜索，请稍后......") and its bar, and its "取消"
// stops the search; the retrieval's own texts go to the editor's status line. At the end it
// says "搜索完成......" and closes; a server that cannot be reached or refuses the search is
// named, never taken for "no record found".
class Z3950Progress : public QObject, public ProgressSink {
public:
    Z3950Progress(QWidget* window, std::function<void(const QString&)> status,
                  QObject* parent = nullptr);
    ~Z3950Progress() override;

    // Shows the progress window; `cancel` runs on its "取消".
    void begin(std::function<void()> cancel);
    // Closes the window with "搜索完成......". False, after saying why, when the search failed
    // and brought nothing; the status line is then back to "等待搜索......".
    bool end(const Z3950Retrieval& retrieval, bool found);
    // Closes the window without a word (a cancel, another search).
    void close();
    // "取消": stops the search, whose result is then dropped, and closes the window; the
    // status line waits again when a search was running.
    void cancel(Z3950Search& search);
    // The progress window while a search runs, else null.
    ProgressWindow* window() const;

    // "已经找到数据正在下载，请稍后......" while the found lines go up to the remote catalogue,
    // then "下载完成......".
    static void uploading(QWidget* window, const std::function<void()>& upload);

    void setLabel(const QString& text) override;
    void setRange(int maximum) override;
    void setValue(int value) override;
    bool isCancelled() const override;

private:
    QWidget* m_window;
    std::function<void(const QString&)> m_status;
    QPointer<ProgressWindow> m_progress;
};

// The server's failure as the operator reads it: "无法连接Z39.50服务器：" and the reason.
QString z3950FailureText(const Z3950Retrieval& retrieval);

} // namespace cangshu
