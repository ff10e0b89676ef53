#pragma once
#include "core/Database.h"
#include "core/Outcome.h"

#include <QVariantMap>

namespace cangshu {

// The row of 参数设置 as the parameters window shows it: texts of its boxes and the two
// choices. Field names (for an outcome's focus and the command line) are the column names.
struct SystemParameters {
    QString cardYears;      // 有效期
    QString bookFine;       // 书籍罚款, yuan a day
    QString periodicalFine; // 期刊罚款
    QString pageSize;       // 分页记录
    QString showOverdue;    // 显示超期: "是" or "否"
    QString kindList;       // 种类条件
    int oneToOne = 1;       // 一对一: 1 "一对一", 0 "一对多"
    int returnMode = 1;     // 还书: 1 list all loans at the card, 0 card then book

    QVariant rowKey;  // ID of the row; null when the table has none yet
    QVariantMap read; // the columns as read, so that a save writes only what changed
};

// Reads the row (the defaults of a new library when there is none). A stored 一对一 other
// than 1 reads as "一对多", a 还书 other than 0 as the list-all mode.
SystemParameters loadSystemParameters(const Database& db);

// The checks of "保存(&E)" in the order of the form; the first that fails is returned with
// its field as the focus. The kind list must name columns of 书籍资料 only.
Outcome checkSystemParameters(const Database& db, const SystemParameters& p);
// One field's check alone (the command line sets one value); unknown names are refused.
Outcome checkSystemParameter(const Database& db, const QString& field, const QString& value);

// The kind list as stored: the column names, bare and comma-separated. Call after the check.
QString normalizedKindList(const Database& db, const QString& kindList);

// Checks and stores the columns the operator changed, in one transaction that refuses when
// another workstation changed one of them since it was read. Done carries "保存成功！".
Outcome saveSystemParameters(Database& db, const SystemParameters& p);

// The command line's "params set": one column of 参数设置, checked alone, written alone.
Outcome setSystemParameter(Database& db, const QString& field, const QString& value);
// The columns of 参数设置 in the window's order, as the command line lists them.
QStringList systemParameterFields();
QString systemParameterText(const SystemParameters& p, const QString& field);

// 系统信息.图书馆名称 and 系统信息.预约天数 with the checks of their windows.
enum class LibrarySetting { LibraryName, ReservationDays };
struct LibrarySettingValue {
    QString text;
    QVariant rowKey;
    QVariant read;
};
QString librarySettingColumn(LibrarySetting setting);
LibrarySettingValue loadLibrarySetting(const Database& db, LibrarySetting setting);
Outcome checkLibrarySetting(LibrarySetting setting, const QString& text);
Outcome saveLibrarySetting(Database& db, LibrarySetting setting, const LibrarySettingValue& value);

} // namespace cangshu
