/*
 * Manages the 管理员 rows: listing them, saving a new or renamed operator, deleting one, and changing
 * a password. Passwords are written through hashPassword. A stored value is kept when the box is
 * empty or hands back that same value. Save and delete run in a Transaction and return before
 * commit() on a refusal.
 */
#include "Operators.h"

#include "Login.h"
#include "core/Password.h"

#include <QSqlRecord>

namespace cangshu {

QList<OperatorRow> listOperators(const Database& db) {
    QList<OperatorRow> out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("select * from [管理员]")))
        out.append({r.value(QStringLiteral("用户名")).toString(),
                    r.value(QStringLiteral("密码")).toString(), rightsOf(r)});
    return out;
}

Outcome saveOperator(Database& db, const QString& originalName, const QString& name,
                     const QString& password, const Rights& rights) {
    if (name.isEmpty())
        return Outcome::refused(QStringLiteral("请输入用户名！"), QStringLiteral("name"));
    // A new operator without a password is refused before any database work.
    if (password.isEmpty() && originalName.isEmpty())
        return Outcome::refused(QStringLiteral("请输入密码！"), QStringLiteral("password"));

    Transaction tx(db);
    // Keeping the same name skips the duplicate check. A new operator, whose originalName is
    // empty, is always checked.
    if (name != originalName &&
        db.scalar(QStringLiteral("select count(*) from [管理员] where [用户名]=?"), {name}, 0)
                .toInt() > 0)
        return Outcome::refused(QStringLiteral("该用户名已经存在！"), QStringLiteral("name"));

    QString stored;
    // For a new operator, stored stays empty.
    if (!originalName.isEmpty())
        stored = db.scalar(QStringLiteral("select [密码] from [管理员] where [用户名]=?"),
                           {originalName})
                     .toString();
    // An empty box keeps the stored password; the stored value itself is never shown.
    if (password.isEmpty() && stored.isEmpty())
        return Outcome::refused(QStringLiteral("请输入密码！"), QStringLiteral("password"));
    // If stored is "x" and the box is empty or holds "x", "x" is written back unchanged. Any other
    // typed text is hashed, so the value listOperators handed out can return untouched.
    const QString value = (!stored.isEmpty() && (password.isEmpty() || password == stored))
                              ? stored
                              : hashPassword(password);
    // This order must match the rights columns in both the insert and the update.
    const QVariantList flags = {rights.systemSettings, rights.management, rights.basicOperations,
                                rights.queries,        rights.statistics, rights.printing};
    if (originalName.isEmpty()) {
        db.execute(
            QStringLiteral("insert into [管理员] ([用户名],[密码],[系统设置],[系统管理],[基本操作],"
                           "[系统查询],[统计分析],[报表打印]) values (?,?,?,?,?,?,?,?)"),
            QVariantList{name, value} + flags);
    } else {
        // The update is keyed by originalName, so a rename changes 用户名 in the same statement.
        db.execute(
            QStringLiteral("update [管理员] set [用户名]=?,[密码]=?,[系统设置]=?,[系统管理]=?,"
                           "[基本操作]=?,[系统查询]=?,[统计分析]=?,[报表打印]=? where [用户名]=?"),
            QVariantList{name, value} + flags + QVariantList{originalName});
    }
    tx.commit();
    return Outcome::done(QStringLiteral("保存成功！"));
}

bool deleteOperator(Database& db, const QString& name) {
    // Every operator row is locked before counting, so that two workstations removing two
    // different operators cannot leave none.
    Transaction tx(db);
    db.execute(QStringLiteral("update [管理员] set [用户名]=[用户名]"));
    // The count sits inside the delete itself, so the last remaining row is never removed. An
    // unknown name also deletes nothing and gives false.
    const bool removed = db.execute(QStringLiteral("delete from [管理员] where [用户名]=? and "
                                                   "(select count(*) from [管理员]) > 1"),
                                    {name}) > 0;
    tx.commit();
    return removed;
}

Outcome changePassword(Database& db, const QString& user, const QString& oldPassword,
                       const QString& newPassword, const QString& confirmation) {
    bool oldOk = false;
    // Every row stored under the name is tried, and any match accepts. An unknown user ends with
    // "旧密码错误！".
    for (const QSqlRecord& r :
         db.rows(QStringLiteral("select [密码] from [管理员] where [用户名]=?"), {user}))
        oldOk = oldOk || checkPassword(oldPassword, r.value(0).toString()).ok;
    if (!oldOk)
        return Outcome::refused(QStringLiteral("旧密码错误！"), QStringLiteral("old"));
    // The old password is checked first, so a wrong one is reported even when the new box is
    // empty.
    if (newPassword.isEmpty())
        return Outcome::refused(QStringLiteral("密码不能为空！"), QStringLiteral("new"));
    if (newPassword != confirmation)
        return Outcome::refused(QStringLiteral("确认密码不符！"), QStringLiteral("confirm"));
    // This updates every row under the name, without comparing against the value that was checked.
    db.execute(QStringLiteral("update [管理员] set [密码]=? where [用户名]=?"),
               {hashPassword(newPassword), user});
    return Outcome::done(QStringLiteral("密码修改成功！"));
}

} // namespace cangshu
