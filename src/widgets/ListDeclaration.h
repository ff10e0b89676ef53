#pragma once
#include "GridModel.h"
#include "SearchBar.h"

#include <QColor>
#include <functional>
#include <optional>

namespace cangshu {

// An entry of a command's drop-down or of the grid's pop-up.
struct ListMenuEntry {
    QString caption;
    std::function<void()> run;
    bool separatorBefore = false;
    bool enabled = true;
    QString toolTip{};
};

// One button of a list window's command row (or of its search row), in declared order.
struct ListCommand {
    enum class Kind {
        ShowAll,       // "显示全部"
        AdvancedQuery, // "高级查询": the condition window
        ChooseColumns, // "设置列选"
        Export,        // "导出数据"
        Print,         // "报表打印"
        DeleteMarked,  // "删除选中"
        Marking,       // "选中操作": the marking entries, then the command's own
        Quit,          // "退出"
        Stretch,       // the gap that pushes the rest to the right
        Own,           // the window's own command
    };
    Kind kind = Kind::Own;
    QString caption{}; // empty: the standard caption
    std::function<void()> run{};
    QList<ListMenuEntry> menu{}; // set: a drop-down
    bool editing = false;        // shown only while the window manages its rows

    // The same command, shown only while the window manages its rows.
    ListCommand editingOnly() const {
        ListCommand c = *this;
        c.editing = true;
        return c;
    }

    static ListCommand standard(Kind kind, const QString& caption = {}) { return {kind, caption}; }
    static ListCommand own(const QString& caption, std::function<void()> run) {
        return {Kind::Own, caption, std::move(run)};
    }
    static ListCommand dropDown(const QString& caption, QList<ListMenuEntry> entries) {
        return {Kind::Own, caption, {}, std::move(entries)};
    }
    // What the journals (deposits, withdrawals, distributions) show after their own commands:
    // query, show all, output columns, export, print and, at the right, "退出操作".
    static QList<ListCommand> journalTail() {
        return {standard(Kind::AdvancedQuery),
                standard(Kind::ShowAll),
                standard(Kind::ChooseColumns, QStringLiteral("选择输出列")),
                standard(Kind::Export),
                standard(Kind::Print),
                standard(Kind::Stretch),
                standard(Kind::Quit, QStringLiteral("退出操作"))};
    }
};

// How the list is searched above the grid.
enum class SearchShape {
    Options,  // one text box, the columns as options, "模糊查询"
    PerField, // "快速查询=>" and a box with its own "查询" per field
    None,
};

// A period searched by two dates (today at every showing) and its "查询".
struct DateRangeSearch {
    QString caption; // "罚款时间："
    QString column;  // 罚款日期
};

} // namespace cangshu
