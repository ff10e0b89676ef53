/*
 * Turns the stored 种类条件 text into column names of the books' item table. It falls back to the four
 * usual columns whenever the text is missing or empty, or names something that is not a column.
 */
#include "KindCondition.h"
#include "ItemKind.h"
#include "TextRoutines.h"

namespace cangshu {

namespace {

QStringList defaultKindColumns() {
    return {QStringLiteral("书籍名称"), QStringLiteral("出版社名"), QStringLiteral("作者信息"),
            QStringLiteral("标准ISBN")};
}

} // namespace

QStringList kindColumns(const Database& db, const QString& kindCondition) {
    const QStringList real = db.columns(ItemKind::books().itemTable);
    QStringList out;
    for (const QString& piece : splitAt(kindCondition, u',')) {
        const QString name = piece.trimmed();
        if (name.isEmpty())
            continue;
        // Names match without regard to case, but the table's own spelling is kept, so the SQL
        // text gets the real column names.
        const auto found = std::find_if(real.cbegin(), real.cend(), [&](const QString& c) {
            return c.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found == real.cend())
            return defaultKindColumns();
        out << *found;
    }
    return out.isEmpty() ? defaultKindColumns() : out;
}

QString storedKindCondition(const Database& db) {
    if (!db.hasColumn(QStringLiteral("参数设置"), QStringLiteral("种类条件")))
        return defaultKindColumns().join(u',');
    const QString stored =
        db.scalar(QStringLiteral("select [种类条件] from [参数设置]")).toString();
    return stored.trimmed().isEmpty() ? defaultKindColumns().join(u',') : stored;
}

} // namespace cangshu
