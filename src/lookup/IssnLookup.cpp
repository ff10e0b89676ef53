/*
 * Checks a typed ISSN or periodical title before a search and returns the refusal text or an empty
 * string. It also inserts the missing hyphen into an ISSN.
 */
#include "IssnLookup.h"

namespace cangshu {

QString issnSearchRefusal(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QStringLiteral("请输入ISSN号！");
    if (t.size() < 6)
        return QStringLiteral("请输入正确的ISSN号码！");
    return {};
}

QString periodicalTitleSearchRefusal(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QStringLiteral("请输入期刊名称！");
    if (t.size() == 1)
        return QStringLiteral("期刊名称太短！");
    return {};
}

QString hyphenatedIssn(const QString& typed) {
    const QString t = typed.trimmed();
    // The length is not checked beyond four characters, so "12345" becomes "1234-5".
    if (t.contains(u'-') || t.size() <= 4)
        return t;
    return t.left(4) + u'-' + t.mid(4);
}

} // namespace cangshu
