#pragma once
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace cangshu {

// "软件使用手册": the manual's pages shown inside the program, beside the other windows, so
// that it opens on every workstation without a browser: the pages with their pictures, their
// links between each other, and back, forward and home.
class ManualWindow : public QWidget {
    Q_OBJECT
public:
    explicit ManualWindow(const QString& indexFile, QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }
    // The page shown, as the file name within the manual ("desk.html").
    QString page() const;
    void home();

private:
    QTextBrowser* m_browser;
    QToolButton* m_back;
    QToolButton* m_forward;
    QString m_index;
};

} // namespace cangshu
