#pragma once
#include <QString>

namespace cangshu {

// The periodical editor's checks of a typed ISSN or title: the refusal, or empty.
QString issnSearchRefusal(const QString& typed);            // "请输入ISSN号！" …
QString periodicalTitleSearchRefusal(const QString& typed); // "请输入期刊名称！" …
// An ISSN typed without its hyphen gets one after the fourth character ("10028439" is
// searched as "1002-8439").
QString hyphenatedIssn(const QString& typed);

inline const QString kSearchTimedOut = QStringLiteral("搜索超时，请重新搜索！");

} // namespace cangshu
