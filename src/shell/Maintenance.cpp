/*
 * Gives the exit dialog its captions and removes a kind's return history between two dates.
 */
#include "Maintenance.h"

namespace cangshu {

QString exitAnswerCaption(ExitAnswer answer) {
    switch (answer) {
    case ExitAnswer::BackupAndExit:
        return QStringLiteral("备份退出");
    case ExitAnswer::Exit:
        return QStringLiteral("直接退出");
    case ExitAnswer::SwitchOperator:
        return QStringLiteral("切换用户");
    case ExitAnswer::Cancel:
        return QStringLiteral("取消退出");
    }
    // This is reached only for a value outside the four enumerators.
    return {};
}

// The table name comes from kind.historyTable. Both dates are bound and both bounds are inclusive.
int clearReturnHistory(Database& db, const ItemKind& kind, const QDate& from, const QDate& to) {
    return db.execute(QStringLiteral("delete from [%1] where [归还日期]>=? and [归还日期]<=?")
                          .arg(kind.historyTable),
                      {from, to});
}

} // namespace cangshu
