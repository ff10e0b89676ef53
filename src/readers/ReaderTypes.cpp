/*
 * Reads and saves reader types in 读者类型, each made of a name and the rule columns that
 * readerTypeRuleColumns lists. The editor starts from newReaderTypeValues or readerTypeValues, and
 * saveReaderType writes back the name plus only those rule columns present in its map. Renames and
 * deletions keep 读者资料 consistent: a rename carries the new name over to the type's readers, and a
 * deletion is refused while readers still use the type.
 */
#include "ReaderTypes.h"

namespace cangshu {

namespace {
const QString nameColumn = QStringLiteral("类型名称");
}

const QStringList& readerTypeRuleColumns() {
    // This order sets the order of the columns in the insert and update that saveReaderType
    // builds.
    static const QStringList columns{QStringLiteral("书籍借出册数"), QStringLiteral("书籍借出天数"),
                                     QStringLiteral("书籍续借次数"), QStringLiteral("书籍续借天数"),
                                     QStringLiteral("书籍每日租金"), QStringLiteral("书籍超期罚款"),
                                     QStringLiteral("杂志借出册数"), QStringLiteral("杂志借出天数"),
                                     QStringLiteral("期刊续借次数"), QStringLiteral("期刊续借天数"),
                                     QStringLiteral("期刊每日租金"), QStringLiteral("期刊超期罚款"),
                                     QStringLiteral("无限制")};
    return columns;
}

QVariantMap newReaderTypeValues() {
    QVariantMap v;
    for (const QString& c : readerTypeRuleColumns())
        v.insert(c, 0);
    // 无限制 is the one text column, so this overrides the 0 the loop put there.
    v.insert(QStringLiteral("无限制"), QStringLiteral("否"));
    return v;
}

// An empty or unknown name gives the values of a new type. A found row overwrites every rule
// column with what is stored, NULLs included.
QVariantMap readerTypeValues(const Database& db, const QString& name) {
    QVariantMap values = newReaderTypeValues();
    if (name.isEmpty())
        return values;
    if (const auto row =
            db.row(QStringLiteral("select * from [读者类型] where [类型名称]=?"), {name}))
        for (const QString& c : readerTypeRuleColumns())
            values.insert(c, row->value(c));
    return values;
}

QStringList readerTypeNames(const Database& db) {
    QStringList names;
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("select [类型名称] from [读者类型] order by [类型名称]")))
        names << r.value(0).toString();
    return names;
}

Outcome saveReaderType(Database& db, const QString& originalName, const QVariantMap& values) {
    const QString name = values.value(nameColumn).toString().trimmed();
    if (name.isEmpty())
        return Outcome::refused(QStringLiteral("请输入读者类型名称！"), nameColumn);

    // Rule columns missing from `values` are neither inserted nor updated, so an update keeps
    // their stored values.
    QStringList columns{nameColumn};
    QVariantList params{name};
    for (const QString& c : readerTypeRuleColumns()) {
        if (!values.contains(c))
            continue;
        columns << c;
        params << values.value(c);
    }

    Transaction tx(db);
    // Counted inside the transaction. Keeping a type's own name passes even though its row counts,
    // but renaming a type to a name another type holds is refused.
    const int sameName =
        db.scalar(QStringLiteral("select count(*) from [读者类型] where [类型名称]=?"), {name}, 0)
            .toInt();
    if (sameName > 0 && name != originalName)
        return Outcome::refused(QStringLiteral("读者类型名称已经存在！"), nameColumn);

    if (originalName.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db.execute(QStringLiteral("insert into [读者类型] ([%1]) values (%2)")
                       .arg(columns.join(QStringLiteral("], [")), marks.join(QStringLiteral(", "))),
                   params);
    } else {
        QStringList sets;
        for (const QString& c : std::as_const(columns))
            sets << QStringLiteral("[%1]=?").arg(c);
        // originalName is appended last so that it binds the placeholder in the where clause,
        // after all the set values.
        params << originalName;
        // Zero rows updated means the type being edited no longer exists.
        if (db.execute(QStringLiteral("update [读者类型] set %1 where [类型名称]=?")
                           .arg(sets.join(QStringLiteral(", "))),
                       params) == 0)
            return Outcome::refused(QStringLiteral("没有找到该读者类型！"));
        // Readers refer to their type by name, so a rename is copied into 读者资料 before the commit.
        if (name != originalName)
            db.execute(QStringLiteral("update [读者资料] set [读者类型]=? where [读者类型]=?"),
                       {name, originalName});
    }
    tx.commit();
    return Outcome::done();
}

Outcome deleteReaderType(Database& db, const QString& name) {
    Transaction tx(db);
    // Counted inside the same transaction as the delete. Deleting a name that does not exist still
    // succeeds.
    const int users =
        db.scalar(QStringLiteral("select count(*) from [读者资料] where [读者类型]=?"), {name}, 0)
            .toInt();
    if (users > 0)
        return Outcome::refused(
            QStringLiteral("还有%1位读者属于此读者类型，不能删除！").arg(users));
    db.execute(QStringLiteral("delete from [读者类型] where [类型名称]=?"), {name});
    tx.commit();
    return Outcome::done();
}

} // namespace cangshu
