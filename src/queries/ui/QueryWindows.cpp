#include "QueryWindows.h"

#include "FindWindow.h"
#include "FineStatisticsWindow.h"
#include "FineWindow.h"
#include "FinesListWindow.h"
#include "HistoryWindow.h"
#include "widgets/ImportWindow.h"

namespace cangshu {

namespace {

FineWindow* newFineWindow(ShellContext& c, QWidget* parent) {
    auto* w = new FineWindow(*c.db(), parent);
    w->setIdCardDevice(c.devices.id.get());
    return w;
}

WindowFactory historyFactory(HistoryKind kind, bool today) {
    return {[kind](ShellContext& c, QWidget* parent) -> QWidget* {
                if (!c.db())
                    return nullptr;
                auto* w = new HistoryWindow(*c.db(), c.home(), kind, parent);
                w->setCardDevice(c.devices.ic.get());
                w->setWindowState(w->windowState() | Qt::WindowMaximized);
                return w;
            },
            [today](ShellContext&, QWidget* window, const Command& command) {
                auto* w = static_cast<HistoryWindow*>(window);
                if (today) {
                    w->showToday();
                } else if (!command.windowTitle.isEmpty()) {
                    w->setWindowTitle(command.windowTitle);
                }
            },
            [kind](ShellContext& c, const QVariant& argument, QWidget* owner) {
                showHistoryFor(*c.db(), c.home(), kind, argument, owner, c.devices.ic.get());
            }};
}

// A catalogue or reader query window: opened as it last stood, or preloaded with a preset list
// when the command names one (the day's lists, the expired cards).
WindowFactory findFactory(FindKind kind) {
    return {[kind](ShellContext& c, QWidget* parent) -> QWidget* {
                if (!c.db())
                    return nullptr;
                auto* w = new FindWindow(*c.db(), c.home(), kind, parent);
                w->setCardDevice(c.devices.ic.get());
                w->setWindowState(w->windowState() | Qt::WindowMaximized);
                return w;
            },
            [](ShellContext& c, QWidget* window, const Command& command) {
                if (const auto preset = presetList(command.text, c.db()->today()))
                    static_cast<FindWindow*>(window)->showPreset(*preset);
            }};
}

} // namespace

void showHistoryFor(Database& db, const Home& home, HistoryKind kind, const QVariant& argument,
                    QWidget* owner, IcCardDevice* card) {
    const QVariantMap asked = argument.toMap();
    const bool byReader = asked.contains(QStringLiteral("reader"));
    HistoryWindow::showFor(
        owner, db, home, kind,
        byReader ? HistoryWindow::SearchBy::Reader : HistoryWindow::SearchBy::Item,
        asked.value(byReader ? QStringLiteral("reader") : QStringLiteral("item")).toString(), card);
}

void addQueryWindows(WindowFactories& factories) {
    factories.add(QStringLiteral("BookFind"), findFactory(FindKind::Books));
    factories.add(QStringLiteral("PeriodicalFind"), findFactory(FindKind::Periodicals));
    factories.add(QStringLiteral("ReaderFind"), findFactory(FindKind::Readers));
    factories.add(QStringLiteral("Today:今日入库书籍"), findFactory(FindKind::Books));
    factories.add(QStringLiteral("Today:今日入库期刊"), findFactory(FindKind::Periodicals));
    factories.add(QStringLiteral("Today:今日登记读者"), findFactory(FindKind::Readers));

    const QList<QPair<QString, HistoryKind>> history{
        {QStringLiteral("BookLendFind"), HistoryKind::BookLoans},
        {QStringLiteral("BookReturnFind"), HistoryKind::BookReturns},
        {QStringLiteral("PeriodicalLendFind"), HistoryKind::PeriodicalLoans},
        {QStringLiteral("PeriodicalReturnFind"), HistoryKind::PeriodicalReturns},
        {QStringLiteral("MediaLendFind"), HistoryKind::MediaLoans},
        {QStringLiteral("MediaReturnFind"), HistoryKind::MediaReturns}};
    for (const auto& [key, kind] : history)
        factories.add(key, historyFactory(kind, false));
    const QList<QPair<QString, HistoryKind>> today{
        {QStringLiteral("Today:今日借出图书"), HistoryKind::BookLoans},
        {QStringLiteral("Today:今日归还图书"), HistoryKind::BookReturns},
        {QStringLiteral("Today:今日借出期刊"), HistoryKind::PeriodicalLoans},
        {QStringLiteral("Today:今日归还期刊"), HistoryKind::PeriodicalReturns}};
    for (const auto& [key, kind] : today)
        factories.add(key, historyFactory(kind, true));

    factories.add(QStringLiteral("Fine"), {[](ShellContext& c, QWidget* parent) -> QWidget* {
                                               return c.db() ? newFineWindow(c, parent) : nullptr;
                                           },
                                           {},
                                           // The fines list's "添加(F3)".
                                           [](ShellContext& c, const QVariant&, QWidget* owner) {
                                               FineWindow* fine = newFineWindow(c, owner);
                                               fine->exec();
                                               delete fine;
                                           }});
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
