/*
 * Reads the desk settings from the first row of 参数设置; when the table is empty, the struct's
 * defaults (one-to-one on, return mode 1) stand.
 */
#include "DeskSettings.h"

namespace cangshu {

DeskSettings loadDeskSettings(const Database& db, const QString& operatorName) {
    DeskSettings s;
    s.operatorName = operatorName;
    const auto row = db.row(QStringLiteral("select * from [参数设置] limit 1"));
    if (row) {
        // When a row exists, a null or non-1 一对一 turns one-to-one off, unlike the default used
        // when no row exists.
        s.oneToOne = row->value(QStringLiteral("一对一")).toInt() == 1;
        const QVariant mode = row->value(QStringLiteral("还书"));
        s.returnMode = mode.isNull() ? 1 : mode.toInt();
    }
    return s;
}

} // namespace cangshu
