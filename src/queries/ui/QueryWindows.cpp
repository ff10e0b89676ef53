/*
 * Registers the query windows under string keys. Each WindowFactory is built from callables: one
 * that makes the window for a parent, returning nullptr when there is no database; an optional one
 * that prepares an opened window for a command; and, for some keys, one that serves another
 * window's request with an argument and an owner. History factories pass the IC-card reader to the
 * window, while the fine window gets the ID-card reader.
 */
#include "QueryWindows.h"

#include "FindWindow.h"
#include "FineStatisticsWindow.h"
#include "FineWindow.h"
#include "FinesListWindow.h"
#include "HistoryWindow.h"
#include "widgets/ImportWindow.h"

namespace cangshu {

namespace {

// Used both when the "Fine" window is made by the shell and when it is run modal for another
// window.
FineWindow* newFineWindow(ShellContext& c, QWidget* parent) {
    auto* w = new FineWindow(*c.db(), parent);
    w->setIdCardDevice(c.devices.id.get());
    return w;
}

WindowFactory historyFactory(HistoryList list, bool today) {
    return {[list](ShellContext& c, QWidget* parent) -> QWidget* {
                if (!c.db())
                    return nullptr;
                auto* w = new HistoryWindow(*c.db(), c.home(), list, parent);
                w->setCardDevice(c.devices.ic.get());
                w->setWindowState(w->windowState() | Qt::WindowMaximized);
                return w;
            },
            [today](ShellContext&, QWidget* window, const Command& command) {
                auto* w = static_cast<HistoryWindow*>(window);
                // Today lists switch to the day's list and title. Other lists take the command's
                // title only when it is not empty.
                if (today) {
                    w->showToday();
                } else if (!command.windowTitle.isEmpty()) {
                    w->setWindowTitle(command.windowTitle);
                }
            },
            [list](ShellContext& c, const QVariant& argument, QWidget* owner) {
                // Requests from other windows go to showHistoryFor with the IC-card reader.
                showHistoryFor(*c.db(), c.home(), list, argument, owner, c.devices.ic.get());
            }};
}

// A catalogue or reader query window: opened as it last stood, or preloaded with a preset list
// when the command names one (the day's lists, the expired cards).
// The kind's catalogue query; the readers' without a kind.
WindowFactory findFactory(const ItemKind* kind) {
    return {[kind](ShellContext& c, QWidget* parent) -> QWidget* {
                if (!c.db())
                    return nullptr;
                auto* w = new FindWindow(*c.db(), c.home(), kind, parent);
                w->setCardDevice(c.devices.ic.get());
                w->setWindowState(w->windowState() | Qt::WindowMaximized);
                return w;
            },
            [](ShellContext& c, QWidget* window, const Command& command) {
                // When the command text names no preset, the window is left as it stood.
                if (const auto preset = presetList(command.text, c.db()->today()))
                    static_cast<FindWindow*>(window)->showPreset(*preset);
            }};
}

} // namespace

void showHistoryFor(Database& db, const Home& home, HistoryList list, const QVariant& argument,
                    QWidget* owner, IcCardDevice* card) {
    // A "reader" key wins; otherwise the "item" value is used, and a missing one becomes an empty
    // number. For example, {"reader": "R1"} searches the reader "R1", and {"item": "B1"} searches
    // the item "B1".
    const QVariantMap asked = argument.toMap();
    const bool byReader = asked.contains(QStringLiteral("reader"));
    HistoryWindow::showFor(
        owner, db, home, list,
        byReader ? HistoryWindow::SearchBy::Reader : HistoryWindow::SearchBy::Item,
        asked.value(byReader ? QStringLiteral("reader") : QStringLiteral("item")).toString(), card);
}

void addQueryWindows(WindowFactories& factories) {
    for (const ItemKind* kind : ItemKind::all()) {
        // Kinds without a find title get no catalogue query window. A kind with a today command is
        // also registered under "Today:" followed by that command.
        if (!kind->find.title.isEmpty())
            factories.add(kind->windowKey("Find"), findFactory(kind));
        if (!kind->today.enteredCommand.isEmpty())
            factories.add(QStringLiteral("Today:") + kind->today.enteredCommand, findFactory(kind));
    }
    factories.add(QStringLiteral("ReaderFind"), findFactory(nullptr));
    factories.add(QStringLiteral("Today:今日登记读者"), findFactory(nullptr));

    for (const HistoryList& list : historyLists()) {
        // Each history list opens under its window key. Lists with a today title also open under
        // "Today:今日" followed by that title, as the day's list.
        factories.add(list.windowKey(), historyFactory(list, false));
        if (!list.view().todayTitle.isEmpty())
            factories.add(QStringLiteral("Today:今日") + list.view().todayTitle,
                          historyFactory(list, true));
    }

    factories.add(QStringLiteral("Fine"), {[](ShellContext& c, QWidget* parent) -> QWidget* {
                                               return c.db() ? newFineWindow(c, parent) : nullptr;
                                           },
                                           {},
                                           // The fines list's "添加(F3)".
                                           [](ShellContext& c, const QVariant&, QWidget* owner) {
                                               // Run modal over the owner and deleted once it
                                               // closes.
                                               FineWindow* fine = newFineWindow(c, owner);
                                               fine->exec();
                                               delete fine;
                                           }});
    // The fines list has no command step, so it opens as it last stood.
    factories.add(QStringLiteral("FineList"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       if (!c.db())
                           return nullptr;
                       auto* w = new FinesListWindow(*c.db(), c.home(), parent);
                       w->setWindowState(w->windowState() | Qt::WindowMaximized);
                       return w;
                   },
                   {}});
    // 【系统管理】's "导入Excel数据".
    factories.add(QStringLiteral("ExcelImport"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new ImportWindow(*c.db(), parent) : nullptr;
                   },
                   {}});
    factories.add(QStringLiteral("FineStatistics"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new FineStatisticsWindow(*c.db(), c.home(), parent)
                                     : nullptr;
                   },
                   {}});
}

} // namespace cangshu
