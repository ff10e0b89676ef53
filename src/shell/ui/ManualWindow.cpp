/*
 * Shows the manual's HTML pages in a text browser with back, forward and home buttons. The browser
 * resolves relative links and pictures against the index file's folder and opens outside links on
 * the desktop. Each loaded page passes through ManualBrowser, which puts a separator between
 * anchors that touch. The back and forward buttons follow the browser's history signals, and
 * construction ends by loading the index page.
 */
#include "ManualWindow.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// The pages' navigation links stand apart by the style sheet, which this browser does not
// apply to links: here a separator does it.
class ManualBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    // Only HTML pages are altered; pictures and other resources are returned exactly as loaded.
    QVariant loadResource(int type, const QUrl& name) override {
        const QVariant loaded = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource)
            return loaded;
        // A page that arrives as raw bytes is read as UTF-8 before the text replacement.
        QString html = loaded.typeId() == QMetaType::QByteArray
                           ? QString::fromUtf8(loaded.toByteArray())
                           : loaded.toString();
        // Only anchors with nothing between them match: "<a>A</a><a>B</a>" becomes "<a>A</a> |
        // <a>B</a>", while anchors separated by a space or a newline stay as they are.
        return html.replace(QStringLiteral("</a><a"), QStringLiteral("</a> | <a"));
    }
};

} // namespace

ManualWindow::ManualWindow(const QString& indexFile, QWidget* parent)
    : QWidget(parent, Qt::Window), m_browser(new ManualBrowser(this)),
      m_back(new QToolButton(this)), m_forward(new QToolButton(this)), m_index(indexFile) {
    setWindowTitle(QStringLiteral("软件使用手册"));
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_back->setText(QStringLiteral("后退"));
    m_back->setToolTip(QStringLiteral("后退"));
    m_forward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_forward->setText(QStringLiteral("前进"));
    m_forward->setToolTip(QStringLiteral("前进"));
    auto* first = new QToolButton(this);
    first->setIcon(style()->standardIcon(QStyle::SP_DirHomeIcon));
    first->setText(QStringLiteral("首页"));
    first->setToolTip(QStringLiteral("首页"));
    for (QToolButton* b : {m_back, m_forward, first})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Both start disabled because the history is empty; the backwardAvailable and forwardAvailable
    // connections below switch them as pages are visited.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    // The pages link to each other and to their pictures by relative paths; a link out of
    // the manual goes to the desktop's browser.
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(true);
    // Relative names, such as a picture's file, are looked up in the folder that holds the index
    // file.
    m_browser->setSearchPaths({QFileInfo(indexFile).absolutePath()});
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(first, &QToolButton::clicked, this, &ManualWindow::home);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(first);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_browser, 1);
    resize(900, 680);
    // The window opens on the index page rather than blank.
    home();
}

void ManualWindow::home() {
    m_browser->setSource(QUrl::fromLocalFile(m_index));
}

// Only the file name is returned, so pages with the same name in different folders give the same
// result.
QString ManualWindow::page() const {
    return m_browser->source().fileName();
}

} // namespace cangshu
