/*
 * Main window of the shell. It builds the menus, the top tool bar and a left column of
 * function-key buttons from CommandTable. Every one of them, and every F-key shortcut, runs its
 * command by id through runCommand. runCommand checks the command's gate against the session
 * rights and its menu group. It then either runs a built-in action or opens the window from the
 * factory registered under the command's windowKey, reusing one instance per key in m_windows.
 * After login, applySession sets the captions, the skin tick and the enabled states. closeEvent
 * asks the exit dialog, then cancels, switches operator, backs up and exits, or just exits.
 */
#include "MainWindow.h"

#include "Artwork.h"
#include "BackgroundView.h"
#include "ExitDialog.h"
#include "ManualWindow.h"
#include "SkinEngine.h"
#include "core/Config.h"
#include "core/SchemaUpgrade.h"
#include "core/Version.h"
#include "shell/Manual.h"
#include "widgets/Messages.h"
#include "widgets/ScreenFit.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace cangshu {

namespace {

// The badge each tool-bar button shows, with the colour of its group.
struct Badge {
    const char16_t* caption;
    const char16_t* glyph;
    QRgb color;
};
// One colour per command group. The left column reuses three of them.
constexpr QRgb kCatalogue = 0x2f6db5, kQuery = 0x1a93b8, kDesk = 0x5e9e3a, kMoney = 0xb8732a,
               kOther = 0x4f6078, kExit = 0xc0392b;
const Badge kBadges[] = {
    {u"书籍管理", u"书", kCatalogue}, {u"期刊管理", u"刊", kCatalogue},
    {u"读者管理", u"读", kCatalogue}, {u"书籍查询", u"查", kQuery},
    {u"读者查询", u"人", kQuery},     {u"借阅查询", u"借", kQuery},
    {u"超期查询", u"超", kQuery},     {u"充扣押金", u"¥", kMoney},
    {u"读者挂失", u"挂", kDesk},      {u"读者注销", u"销", kDesk},
    {u"今日数据", u"今", kOther},     {u"资金汇总", u"汇", kMoney},
    {u"借阅排行", u"排", kOther},     {u"视频照相", u"像", kOther},
    {u"退出软件", u"退", kExit},
};

// Matches the caption against kBadges. An unknown caption gets its first character on the kOther
// colour.
QIcon toolBarIcon(const QString& caption) {
    for (const Badge& b : kBadges)
        if (caption == QString::fromUtf16(b.caption))
            return badgeIcon(QString::fromUtf16(b.glyph), QColor(b.color), 40);
    return badgeIcon(caption.left(1), QColor(kOther), 40);
}

// Starts the first of the programs found on the path; false when none is installed or starts.
bool startFirstAvailable(const QStringList& programs) {
    // Searches PATH for each program in turn. A program that is found but fails to start moves the
    // search on to the next one.
    for (const QString& p : programs) {
        const QString exe = QStandardPaths::findExecutable(p);
        if (!exe.isEmpty() && QProcess::startDetached(exe, {}))
            return true;
    }
    return false;
}

// The action commands that runAction handles. isAvailable treats any other action command, except
// skin items, as unavailable.
const QStringList kBuiltInActions = {
    QStringLiteral("退出本系统"),   QStringLiteral("退出软件"),
    QStringLiteral("备份数据库"),   QStringLiteral("还原数据库"),
    QStringLiteral("更改背景图片"), QStringLiteral("记事本"),
    QStringLiteral("计算器"),       QStringLiteral("软件使用手册"),
    QStringLiteral("升级程序"),     QStringLiteral("关于藏书图书管理"),
};

} // namespace

MainWindow::MainWindow(ShellContext& context, const WindowFactories& factories, SkinEngine& skins,
                       QWidget* parent)
    : QMainWindow(parent), m_context(context), m_factories(factories), m_skins(skins) {
    setObjectName(QStringLiteral("mainWindow"));
    m_background = new BackgroundView(this);
    setCentralWidget(m_background);

    m_operatorLabel = new QLabel(this);
    m_connectionLabel = new QLabel(this);
    statusBar()->addWidget(m_operatorLabel, 1);
    statusBar()->addPermanentWidget(m_connectionLabel);
    statusBar()->setSizeGripEnabled(false);

    buildMenus();
    buildToolBars();

    // Binds F1 to F12 to the commands CommandTable assigns to them. Qt's F-key codes are
    // consecutive, so Key_F1 + k - 1 is Fk.
    for (int k = 1; k <= 12; ++k) {
        const Command* c = CommandTable::instance().forFunctionKey(k);
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1 + k - 1), this);
        shortcut->setContext(Qt::WindowShortcut);
        // Only the id is captured, so the shortcut goes through runCommand and its gate checks.
        const QString id = c->id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { runCommand(id); });
    }

    // askExit is replaceable, and closeEvent takes its answer from it.
    askExit = [this] {
        ExitDialog dialog(this);
        dialog.exec();
        return dialog.answer();
    };
    resize(1280, 720);
}

QWidget* MainWindow::background() const {
    return m_background;
}

// Every command action is recorded in m_gatedActions. refreshEnabledStates therefore covers menu
// items, tool-bar buttons and left-column buttons alike, even when one command has several
// actions.
QAction* MainWindow::commandAction(const Command& c, QObject* owner, const QString& text) {
    auto* a = new QAction(text, owner);
    const QString id = c.id;
    connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
    m_gatedActions.append({a, id});
    return a;
}

void MainWindow::buildMenus() {
    const CommandTable& table = CommandTable::instance();
    m_skinGroup = new QActionGroup(this);
    m_skinGroup->setExclusive(true);
    for (const MenuGroup& group : table.menus()) {
        // The accelerated text is shown, while the plain caption is the key in m_menus.
        QMenu* menu = menuBar()->addMenu(group.accelerated);
        m_menus.insert(group.caption, menu);
        const bool skinMenu = group.caption == QStringLiteral("选择皮肤");
        for (const Command* c : table.inMenu(group.caption)) {
            QMenu* target = menu;
            // Sub-menus are looked up by name in m_menus. The first command naming one creates it
            // under the current menu, and later commands reuse it.
            if (!c->subMenu.isEmpty()) {
                target = m_menus.value(c->subMenu);
                if (!target) {
                    target = menu->addMenu(c->subMenu);
                    m_menus.insert(c->subMenu, target);
                }
            }
            // The separator goes into the group menu itself, even when the item lands in a
            // sub-menu.
            if (c->id == QStringLiteral("退出本系统") || c->id == noSkinItem())
                menu->addSeparator();
            QString text = c->text;
            // QMenu shows the text after the tab as right-aligned shortcut text, for example
            // "\tF3".
            if (c->functionKey > 0)
                text += QStringLiteral("\tF%1").arg(c->functionKey);
            QAction* a = commandAction(*c, target, text);
            // Skin items are checkable and in one exclusive group, so at most one stays ticked.
            if (skinMenu) {
                a->setCheckable(true);
                m_skinGroup->addAction(a);
            }
            target->addAction(a);
            // Only menu actions are kept by id. applySession and chooseSkin use them to tick skin
            // items.
            m_actions.insert(c->id, a);
        }
    }
}

void MainWindow::buildToolBars() {
    const CommandTable& table = CommandTable::instance();
    m_topBar = addToolBar(QStringLiteral("工具栏"));
    m_topBar->setObjectName(QStringLiteral("topBar"));
    m_topBar->setMovable(false);
    m_topBar->setFloatable(false);
    m_topBar->setIconSize(QSize(32, 32));
    m_topBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_topBar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const ToolBarEntry& entry : table.toolBar()) {
        // One command gives a plain button. Several commands share one button with a drop-down.
        if (entry.commands.size() == 1) {
            QAction* a =
                commandAction(*table.find(entry.commands.first()), m_topBar, entry.caption);
            a->setIcon(toolBarIcon(entry.caption));
            m_topBar->addAction(a);
            continue;
        }
        // A drop-down of commands under one button.
        auto* button = new QToolButton(m_topBar);
        button->setText(entry.caption);
        button->setIcon(toolBarIcon(entry.caption));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // InstantPopup opens the menu on any click, since the button has no command of its own.
        button->setPopupMode(QToolButton::InstantPopup);
        auto* popup = new QMenu(button);
        for (const QString& id : entry.commands) {
            const Command* c = table.find(id);
            // The pop-up names the rankings by their window titles.
            popup->addAction(
                commandAction(*c, popup, c->windowTitle.isEmpty() ? c->text : c->windowTitle));
        }
        button->setMenu(popup);
        m_topBar->addWidget(button);
        // Kept so that refreshEnabledStates can disable the button once all its items are closed.
        m_dropDowns.append({button, popup});
    }

    m_leftColumn = new QToolBar(QStringLiteral("常用功能"), this);
    m_leftColumn->setObjectName(QStringLiteral("leftColumn"));
    m_leftColumn->setOrientation(Qt::Vertical);
    m_leftColumn->setMovable(false);
    m_leftColumn->setFloatable(false);
    m_leftColumn->setIconSize(QSize(30, 30));
    m_leftColumn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_leftColumn->setContextMenuPolicy(Qt::PreventContextMenu);
    m_leftColumn->setMinimumWidth(176);
    addToolBar(Qt::LeftToolBarArea, m_leftColumn);
    // F1–F6 use the desk colour, F7–F9 the catalogue colour and F10–F12 the money colour. For
    // example, k=8 picks index 1.
    const QColor colors[] = {QColor(kDesk), QColor(kCatalogue), QColor(kMoney)};
    for (int k = 1; k <= 12; ++k) {
        const Command* c = table.forFunctionKey(k);
        QAction* a = commandAction(*c, m_leftColumn, QStringLiteral("%1  F%2").arg(c->text).arg(k));
        a->setIcon(
            badgeIcon(QStringLiteral("F%1").arg(k), colors[k <= 6 ? 0 : (k <= 9 ? 1 : 2)], 36));
        m_leftColumn->addAction(a);
        if (QWidget* w = m_leftColumn->widgetForAction(a)) {
            // The buttons fill the column's width and take no focus.
            w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            w->setFocusPolicy(Qt::NoFocus);
        }
    }
}

bool MainWindow::isAvailable(const Command& c) const {
    // Action commands need built-in handling, or must be skin items. Window commands need a
    // registered factory.
    if (c.opening == Opening::Action)
        return kBuiltInActions.contains(c.id) || c.menu == QStringLiteral("选择皮肤");
    return m_factories.find(c.windowKey) != nullptr;
}

bool MainWindow::menuGroupOpen(const QString& caption) const {
    // An empty caption or a caption that matches no group leaves the command unrestricted by a
    // menu group.
    if (caption.isEmpty())
        return true;
    for (const MenuGroup& g : CommandTable::instance().menus())
        if (g.caption == caption)
            return gateOpen(g.gate, m_context.session.rights);
    return true;
}

void MainWindow::refreshEnabledStates() {
    const Rights& rights = m_context.session.rights;
    const CommandTable& table = CommandTable::instance();
    for (const MenuGroup& g : table.menus()) {
        // Every sub-menu is first gated by Statistics, whichever group holds it.
        m_menus.value(g.caption)->setEnabled(gateOpen(g.gate, rights));
        for (const QString& sub : table.subMenus(g.caption))
            m_menus.value(sub)->setEnabled(gateOpen(Gate::Statistics, rights));
    }
    for (const auto& [action, id] : m_gatedActions) {
        const Command* c = table.find(id);
        // An action is enabled only when it is available, its own gate is open and its menu group
        // is open.
        action->setEnabled(isAvailable(*c) && gateOpen(c->gate, rights) && menuGroupOpen(c->menu));
    }
    // A sub-menu whose every item is closed is closed itself.
    for (const MenuGroup& g : table.menus())
        for (const QString& sub : table.subMenus(g.caption)) {
            QMenu* menu = m_menus.value(sub);
            bool any = false;
            for (QAction* a : menu->actions())
                any = any || a->isEnabled();
            menu->setEnabled(menu->isEnabled() && any);
        }
    // A drop-down button is enabled when at least one of its items is.
    for (const auto& [button, popup] : m_dropDowns) {
        bool any = false;
        for (QAction* a : popup->actions())
            any = any || a->isEnabled();
        button->setEnabled(any);
    }
}

void MainWindow::applySession() {
    const OperatorSession& s = m_context.session;
    setWindowTitle(s.libraryName);
    m_operatorLabel->setText(QStringLiteral("操作员：  ") + s.operatorName);
    // Reports the startup's remoteOnline flag as it was when this runs.
    m_connectionLabel->setText(m_context.startup->remoteOnline
                                   ? QStringLiteral("连接服务器成功！")
                                   : QStringLiteral("连接服务器失败！"));
    // A plain shell hides the help and skin menus and the status bar.
    const bool plain = m_context.plainShell();
    m_menus.value(QStringLiteral("帮助"))->menuAction()->setVisible(!plain);
    m_menus.value(QStringLiteral("选择皮肤"))->menuAction()->setVisible(!plain);
    statusBar()->setVisible(!plain);
    // Ticks the item for the active skin file, or the no-skin item when no skin is active.
    const QString skinItem = m_skins.active() ? skinItemForFile(m_skins.current()) : noSkinItem();
    if (QAction* a = m_actions.value(skinItem))
        a->setChecked(true);
    refreshEnabledStates();
    m_background->setCaption(s.libraryName);
    loadBackground();
    // Queued, so the overdue query opens after applySession returns and the event loop runs again.
    if (s.showOverdue == QStringLiteral("是"))
        QMetaObject::invokeMethod(
            this, [this] { runCommand(QStringLiteral("书籍未还超期查询")); }, Qt::QueuedConnection);
}

void MainWindow::loadBackground() {
    const QString file = m_context.session.backgroundFile;
    // Cleared first, so a missing or failed file leaves no earlier picture behind. The stored
    // value is a file name inside the photo folder.
    m_background->setPicture(QPixmap());
    if (file.isEmpty())
        return;
    const QString path = QDir(m_context.home().photoFolder()).filePath(file);
    QPixmap picture;
    if (!picture.load(path)) {
        showError(this, QStringLiteral("无法加载背景图片：") + QDir::toNativeSeparators(path));
        return;
    }
    m_background->setPicture(picture);
}

bool MainWindow::runCommand(const QString& id) {
    const Command* c = CommandTable::instance().find(id);
    // F-key shortcuts are not disabled by refreshEnabledStates, so gates and groups are checked
    // again here. Unknown ids, closed gates and missing factories return false.
    if (!c || !gateOpen(c->gate, m_context.session.rights) || !menuGroupOpen(c->menu))
        return false;
    if (c->opening == Opening::Action)
        return runAction(*c);
    const WindowFactory* factory = m_factories.find(c->windowKey);
    if (!factory)
        return false;
    openWindow(*c, *factory);
    return true;
}

void MainWindow::openWindow(const Command& c, const WindowFactory& factory) {
    // One window per windowKey. QPointer becomes null once the window is deleted, and the next
    // opening then creates it anew.
    QPointer<QWidget>& window = m_windows[c.windowKey];
    if (!window) {
        window = factory.create(m_context, this);
        if (!window)
            return;
        // A widget that is not a window is made top-level.
        if (!window->isWindow())
            window->setWindowFlag(Qt::Window, true);
    }
    // The title and prepare are applied at every opening, so a reused window is set up for the
    // command that opens it now.
    if (!c.windowTitle.isEmpty())
        window->setWindowTitle(c.windowTitle);
    if (factory.prepare)
        factory.prepare(m_context, window, c);
    if (c.moveToCorner)
        window->move(m_background->mapToGlobal(QPoint(0, 0)));
    keepWholeOnScreen(window);
    auto* dialog = qobject_cast<QDialog*>(window.data());
    // Modal dialogs run their own loop through exec. Other modal widgets are shown with
    // ApplicationModal instead.
    if (c.opening == Opening::Modal && dialog) {
        dialog->exec();
        return;
    }
    window->setWindowModality(c.opening == Opening::Modal ? Qt::ApplicationModal : Qt::NonModal);
    window->show();
    window->raise();
    window->activateWindow();
}

ManualWindow* MainWindow::manual() const {
    return m_manual;
}

void MainWindow::showManual() {
    // The manual window is created once. A missing index shows the notice on every attempt.
    if (!m_manual) {
        const QString index = manualIndexFile(m_context.home());
        if (index.isEmpty()) {
            showNotice(this, QStringLiteral("没有找到软件使用手册！"));
            return;
        }
        // Shown beside the main window, so that the operator can read while working.
        m_manual = new ManualWindow(index, this);
    }
    m_manual->show();
    m_manual->raise();
    m_manual->activateWindow();
}

bool MainWindow::closeOpenWindows() {
    // Closes each visible window in turn. If one refuses, the loop stops and that window and later
    // ones stay recorded, while windows already erased are deleted later.
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        QWidget* w = it->data();
        if (w && w->isVisible() && !w->close())
            return false; // the window kept itself open (unsaved work)
        if (w)
            w->deleteLater();
        it = m_windows.erase(it);
    }
    return true;
}

bool MainWindow::runAction(const Command& c) {
    const QString& id = c.id;
    // Skin items are matched by their menu before any id is compared. An unknown id returns false.
    if (c.menu == QStringLiteral("选择皮肤")) {
        chooseSkin(id);
    } else if (id == QStringLiteral("退出本系统") || id == QStringLiteral("退出软件")) {
        close();
    } else if (id == QStringLiteral("备份数据库")) {
        backUp();
    } else if (id == QStringLiteral("还原数据库")) {
        showSuccess(this, QStringLiteral("请使用《数据库还原工具！》"));
    } else if (id == QStringLiteral("更改背景图片")) {
        changeBackground();
    } else if (id == QStringLiteral("记事本")) {
        if (!startFirstAvailable({QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"),
                                  QStringLiteral("kate"), QStringLiteral("mousepad"),
                                  QStringLiteral("xed"), QStringLiteral("pluma"),
                                  QStringLiteral("featherpad"), QStringLiteral("leafpad")}))
            showNotice(this, QStringLiteral("没有找到记事本程序！"));
    } else if (id == QStringLiteral("计算器")) {
        if (!startFirstAvailable({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                  QStringLiteral("galculator"), QStringLiteral("mate-calc"),
                                  QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")}))
            showNotice(this, QStringLiteral("没有找到计算器程序！"));
    } else if (id == QStringLiteral("软件使用手册")) {
        showManual();
    } else if (id == QStringLiteral("升级程序")) {
        upgrade();
    } else if (id == QStringLiteral("关于藏书图书管理")) {
        QMessageBox::about(
            this, id,
            QStringLiteral("<p><b>藏书图书管理</b></p><p>版本 %1</p>"
                           "<p>编目、读者、借阅与归还、查询统计、条码与标签打印。</p>")
                .arg(applicationVersion()));
    } else {
        return false;
    }
    return true;
}

void MainWindow::chooseSkin(const QString& item) {
    // An item that matches no skin falls back to noSkinValue. The choice is written to the ini
    // file and to the startup config, then applied.
    QString file = noSkinValue();
    for (const Skin& s : skins())
        if (s.item == item)
            file = s.file;
    writeIniValue(m_context.home().iniFile(), QStringLiteral("skin"), QStringLiteral("s"), file);
    m_context.startup->config.skin = file;
    m_skins.apply(file);
    if (QAction* a = m_actions.value(item))
        a->setChecked(true);
}

void MainWindow::changeBackground() {
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("选择背景图片"), QString(),
                                     QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif)"));
    if (chosen.isEmpty())
        return;
    QPixmap picture;
    if (!picture.load(chosen)) {
        showError(this, QStringLiteral("无法加载背景图片：") + QDir::toNativeSeparators(chosen));
        return;
    }
    // The picture is shown before the copy is made, so a failed copy still leaves it displayed for
    // this session.
    m_background->setPicture(picture);
    const QString name = QFileInfo(chosen).fileName();
    QDir().mkpath(m_context.home().photoFolder());
    const QString copy = QDir(m_context.home().photoFolder()).filePath(name);
    // Skipped when the chosen file already is the copy in the photo folder.
    if (QFileInfo(copy).absoluteFilePath() != QFileInfo(chosen).absoluteFilePath()) {
        // QFile::copy does not overwrite, so an older file of the same name is removed first.
        QFile::remove(copy);
        if (!QFile::copy(chosen, copy)) {
            showError(this, QStringLiteral("无法保存背景图片：") + QDir::toNativeSeparators(copy));
            return;
        }
    }
    // Only the file name is stored. loadBackground looks it up in the photo folder.
    writeIniValue(m_context.home().iniFile(), QStringLiteral("picturepath"),
                  QStringLiteral("pathstr"), name);
    m_context.startup->config.backgroundPicture = name;
}

void MainWindow::backUp() {
    Database* db = m_context.db();
    if (!db) {
        showError(this, QStringLiteral("备份失败：没有连接数据库"));
        return;
    }
    // The backup is dated by the database's today.
    const BackupResult r = backupDatabase(*db, m_context.home().backupFolder(), db->today());
    if (r.ok)
        showSuccess(this, r.message);
    else
        showError(this, r.message);
}

void MainWindow::upgrade() {
    Database* db = m_context.db();
    if (!db) {
        showError(this, QStringLiteral("数据库连接错误！"));
        return;
    }
    const UpgradeReport report = upgradeSchema(*db, m_context.home().root());
    if (report.ok()) {
        showSuccess(this, QStringLiteral("升级成功！"));
        return;
    }
    QStringList lines;
    // Each failed item is described on its own line of one error message.
    for (const UpgradeItem& item : report.failures())
        lines << item.describe();
    showError(this, lines.join(u'\n'));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Set by an earlier accepted exit, so a second close passes without asking again.
    if (m_closing) {
        event->accept();
        return;
    }
    // Ignored until an answer allows closing, so Cancel and operator switching keep the window.
    event->ignore();
    switch (askExit()) {
    case ExitAnswer::Cancel:
        return;
    case ExitAnswer::SwitchOperator:
        // The next operator must not inherit windows opened with this one's name and rights.
        if (!closeOpenWindows())
            return;
        // Hidden, not closed, so this object survives for the next operator.
        hide();
        emit switchOperatorRequested();
        return;
    case ExitAnswer::BackupAndExit: {
        Database* db = m_context.db();
        const BackupResult r =
            db ? backupDatabase(*db, m_context.home().backupFolder(), db->today())
               : BackupResult{false, {}, QStringLiteral("备份失败：没有连接数据库")};
        if (!r.ok) {
            // The operator learns that there is no backup and can choose again.
            showError(this, r.message);
            return;
        }
        break;
    }
    case ExitAnswer::Exit:
        break;
    }
    // Set before accepting, so any later close event goes straight through.
    m_closing = true;
    event->accept();
    emit exitRequested();
}

} // namespace cangshu
