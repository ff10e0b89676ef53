#include "shell/Manual.h"
#include "WindowWiring.h"
#include "core/ShippedData.h"
#include "shell/Commands.h"
#include "shell/ui/ShellWindows.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace cangshu;

namespace {

QString helpFolder() {
    return shippedDataDir() + QStringLiteral("/help");
}

QString readPage(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The title a command's window carries: its own, else the caption.
QString titleOf(const Command& c) {
    return c.windowTitle.isEmpty() ? c.text : c.windowTitle.trimmed();
}

} // namespace

// A window the manual names must be one the main window opens, and one that is built: a
// renamed title or a page describing a window to come fails here.
TEST(ManualTest, EveryNamedWindowIsABuiltCommandWindow) {
    WindowFactories factories;
    addShellWindows(factories);
    wireWindows(factories);
    QStringList builtTitles;
    for (const Command& c : CommandTable::instance().commands())
        if (c.opening != Opening::Action && factories.find(c.windowKey))
            builtTitles << titleOf(c);

    const QStringList pages = QDir(helpFolder()).entryList({QStringLiteral("*.html")});
    ASSERT_GE(pages.size(), 10) << helpFolder().toStdString();
    int named = 0;
    for (const QString& page : pages) {
        for (const QString& title : manualWindowTitles(readPage(helpFolder() + u'/' + page))) {
            ++named;
            EXPECT_TRUE(builtTitles.contains(title))
                << page.toStdString() << ": " << title.toStdString();
        }
    }
    EXPECT_GT(named, 30);
}

// Every command of the menus has its section in the manual: a heading naming it in a
// <span class="command">, the classification sub-menus and the skins by their menu's name.
TEST(ManualTest, EveryMenuCommandHasASection) {
    static const QRegularExpression heading(QStringLiteral(R"(<h[23][^>]*>(.*?)</h[23]>)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression command(
        QStringLiteral(R"(<span\s+class="command"\s*>([^<]*)</span>)"));
    QStringList sections;
    const QDir folder(helpFolder());
    for (const QString& page : folder.entryList({QStringLiteral("*.html")}))
        for (auto h = heading.globalMatch(readPage(folder.filePath(page))); h.hasNext();)
            for (auto c = command.globalMatch(h.next().captured(1)); c.hasNext();)
                sections << c.next().captured(1).trimmed();
    const QString skins = QStringLiteral("选择皮肤");
    int checked = 0;
    for (const Command& c : CommandTable::instance().commands()) {
        if (c.menu.isEmpty())
            continue; // the tool bar's own
        const QString section = !c.subMenu.isEmpty() ? c.subMenu : c.menu == skins ? skins : c.text;
        ++checked;
        EXPECT_TRUE(sections.contains(section)) << c.id.toStdString();
    }
    EXPECT_GT(checked, 80);
}

// Every picture and page a page links to is there (the screenshots are links into docs/).
TEST(ManualTest, LinksAndPicturesResolve) {
    static const QRegularExpression link(QStringLiteral(R"re((?:src|href)="([^"#:]+)")re"));
    const QDir folder(helpFolder());
    for (const QString& page : folder.entryList({QStringLiteral("*.html")})) {
        for (auto it = link.globalMatch(readPage(folder.filePath(page))); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(QFileInfo(folder.filePath(target)).isFile())
                << page.toStdString() << ": " << target.toStdString();
        }
    }
}

TEST(ManualTest, TitlesAreReadFromTheMarkedSpansOnly) {
    EXPECT_EQ(manualWindowTitles(
                  QStringLiteral(R"(<p><span class="window">书籍借阅</span>、<span>读者</span>、)"
                                 R"(<span class="window"> 管理员密码修改</span></p>)")),
              (QStringList{QStringLiteral("书籍借阅"), QStringLiteral("管理员密码修改")}));
}

// The home's copy first; a home made before the manual shipped opens the shipped pages.
TEST(ManualTest, IndexComesFromTheHomeElseFromTheShippedPages) {
    const Home home(test::temporaryFolder());
    EXPECT_EQ(manualIndexFile(home), helpFolder() + QStringLiteral("/index.html"));
    QDir(home.root()).mkpath(QStringLiteral("help"));
    QFile own(home.path(QStringLiteral("help/index.html")));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.close();
    EXPECT_EQ(manualIndexFile(home), home.path(QStringLiteral("help/index.html")));
}
