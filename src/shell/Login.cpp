/*
 * Reads operator accounts and the values a login session carries, and checks a user name and
 * password against the 管理员 table. Columns are read by name through valueOf, so a missing column
 * becomes a null value that each caller turns into its own default. flag turns the loose true
 * spellings of the rights columns into booleans, and rightsOf builds Rights from them for logIn
 * and for other callers. logIn checks each row stored under the name, turns a stored value that
 * needs it into a hash, and fills the session from the first row that matches.
 */
#include "Login.h"

#include "core/Password.h"

#include <QSqlRecord>

namespace cangshu {

namespace {

// A null QVariant marks a column the row does not have, so callers can tell it from an empty
// value.
QVariant valueOf(const QSqlRecord& r, const QString& column) {
    const int i = r.indexOf(column);
    return i < 0 ? QVariant() : r.value(i);
}

// The value is trimmed and lowercased, then only "1", "true", "t" and "-1" count as set. For
// example " T" becomes "t", which gives true, while null, "0", "yes" or a missing column give
// false.
bool flag(const QSqlRecord& r, const QString& column) {
    const QVariant v = valueOf(r, column);
    if (v.isNull())
        return false;
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("t") ||
           s == QLatin1String("-1");
}

} // namespace

QStringList operatorNames(const Database* db) {
    QStringList names;
    if (!db)
        return names;
    for (const QSqlRecord& r : db->rows(QStringLiteral("select * from [管理员]")))
        names << r.value(QStringLiteral("用户名")).toString();
    return names;
}

void loadSessionValues(const Database* db, const QString& backgroundFile, OperatorSession* s) {
    // This is set before the database check, so the background file is recorded even without a
    // database.
    s->backgroundFile = backgroundFile;
    if (!db)
        return;
    // With no 系统信息 row, libraryName keeps whatever the session held before.
    if (const auto info = db->row(QStringLiteral("select * from [系统信息]")))
        s->libraryName = valueOf(*info, QStringLiteral("图书馆名称")).toString();
    const auto p = db->row(QStringLiteral("select * from [参数设置]"));
    if (!p)
        return;
    s->showOverdue = valueOf(*p, QStringLiteral("显示超期")).toString();
    // A missing or NULL column reads as 0 through toInt.
    s->oneToOne = valueOf(*p, QStringLiteral("一对一")).toInt();
    s->cardYears = valueOf(*p, QStringLiteral("有效期")).toInt();
    const QVariant kinds = valueOf(*p, QStringLiteral("种类条件"));
    // Only a null value falls back to the default columns; an empty string is kept as it is.
    s->kindColumns = kinds.isNull() ? OperatorSession::defaultKindColumns() : kinds.toString();
    const QVariant mode = valueOf(*p, QStringLiteral("还书"));
    // A NULL or missing 还书 means 1. Text that is not a number gives 0.
    s->returnMode = mode.isNull() ? 1 : mode.toInt();
}

Rights rightsOf(const QSqlRecord& r) {
    Rights rights;
    rights.systemSettings = flag(r, QStringLiteral("系统设置"));
    rights.management = flag(r, QStringLiteral("系统管理"));
    rights.basicOperations = flag(r, QStringLiteral("基本操作"));
    rights.queries = flag(r, QStringLiteral("系统查询"));
    rights.statistics = flag(r, QStringLiteral("统计分析"));
    rights.printing = flag(r, QStringLiteral("报表打印"));
    return rights;
}

Outcome logIn(Database* db, const QString& user, const QString& password,
              OperatorSession* session) {
    if (user.isEmpty() || !db)
        return Outcome::refused(QStringLiteral("请选择用户名！"), QStringLiteral("user"));
    const QString wrong = QStringLiteral("密码输入错误！");
    const auto rows = db->rows(QStringLiteral("select * from [管理员] where [用户名]=?"), {user});
    // Several rows may share the name, and the first one whose password checks passes. With no
    // rows at all, the result is the same refusal as a wrong password.
    for (const QSqlRecord& r : rows) {
        const QString stored = valueOf(r, QStringLiteral("密码")).toString();
        const PasswordCheck check = checkPassword(password, stored);
        if (!check.ok)
            continue;
        if (check.needsRehash) {
            // Only the row still holding the plain text is changed, so a concurrent change
            // of the password by another workstation is not overwritten.
            db->execute(
                QStringLiteral("update [管理员] set [密码]=? where [用户名]=? and [密码]=?"),
                {hashPassword(password), user, stored});
        }
        session->operatorName = user;
        session->rights = rightsOf(r);
        session->loggedIn = true;
        // This compares the typed text rather than the stored value, so it holds whether the row
        // stores plain text or a hash.
        session->defaultPassword = password == QLatin1String("61730");
        return Outcome::done();
    }
    return Outcome::refused(wrong, QStringLiteral("password"));
}

} // namespace cangshu
