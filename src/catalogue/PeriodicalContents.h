#pragma once
#include "core/Database.h"
#include "core/Outcome.h"

#include <QVariantMap>

namespace cangshu {

// The articles of the periodical issues: rows of 期刊目录, tied to an issue only by equal
// 期刊名称 and 期刊刊次 texts.
namespace contents {

inline const QString kTable = QStringLiteral("期刊目录");
// The columns the windows show and edit, in the editor's order.
const QStringList& columns();

// An article as its editor holds it: column -> text.
using Article = QVariantMap;

// The check before storing: "请输入期刊名称！", "请输入期刊刊次！", "请输入期刊标题！" with
// the column wanting the focus; done when the article may be stored.
Outcome check(const Article& article);
// A new article of that issue, everything else empty.
Article newArticle(const QString& periodical = {}, const QString& issue = {});
// The articles of one issue in the order they were entered, at most `limit` of them.
QList<Article> ofIssue(const Database& db, const QString& periodical, const QString& issue,
                       int limit = 500);
// The stored row of that ID; none when it is gone.
std::optional<Article> read(const Database& db, qint64 id);
// Stores a new article; its ID.
qint64 add(const Database& db, const Article& article);
// Writes the columns changed since `read` in one transaction, refusing with
// kChangedMeanwhile when another workstation changed one of them meanwhile.
Outcome change(Database& db, qint64 id, const Article& read, const Article& edited);
void remove(const Database& db, qint64 id);

} // namespace contents

} // namespace cangshu
