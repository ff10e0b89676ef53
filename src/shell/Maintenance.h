#pragma once
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/Outcome.h"

#include <QDate>
#include <QString>

namespace cangshu {

// The exit dialog's answers, in the order of its buttons.
enum class ExitAnswer { BackupAndExit, Exit, SwitchOperator, Cancel };
QString exitAnswerCaption(ExitAnswer answer); // "备份退出", "直接退出", "切换用户", "取消退出"

struct BackupResult {
    bool ok = false;
    QString path;    // the backup file written
    QString message; // the text for the operator
};

// A consistent copy of the live database into <folder>/<yyyy-mm-dd>.sqlite (SQLite, VACUUM
// INTO) or <folder>/<yyyy-mm-dd>.dump (PostgreSQL, pg_dump of the connected database). One
// file per day: a second backup of the same day replaces the first in one rename, only once
// it is complete and on disk, so a backup killed at any moment leaves the earlier one whole.
// The folder is created when missing.
BackupResult backupDatabase(const Database& db, const QString& folder, const QDate& day);

// Restores a file written by backupDatabase into the live database, which then holds exactly
// what the backup held (tables made since are gone), brought up to the current schema. A
// file whose schema lacks a table or column of ours (beyond what the upgrade adds to an
// older one) is refused before anything changes. The database being replaced is first kept
// as <backupFolder>/<yyyy-mm-dd>-before-restore-<hhmmss> (none when the folder is empty);
// the restore itself lands whole or not at all. Messages: "还原成功！",
// "不是本系统的备份文件！" (with what is missing), "还原失败：<reason>".
Outcome restoreDatabase(Database& db, const QString& file, const QString& backupFolder);

// Old return history: removes the returns of a kind (书籍归还清单) with 归还日期 between from
// and to, both included; returns the rows removed.
int clearReturnHistory(Database& db, const ItemKind& kind, const QDate& from, const QDate& to);

} // namespace cangshu
