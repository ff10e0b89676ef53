#pragma once
#include "core/Database.h"
#include "core/ListColumn.h"

#include <QVariantMap>

namespace cangshu {

// The master catalogue: masterdb (books) and masterdbqk (periodicals), searched by one of
// four criteria, exactly or as a fragment ("模糊查询").
enum class MasterKind { Books, Periodicals };

struct MasterCriterion {
    QString caption; // "条 形 码："
    QString field;   // "BarCode"
};
const QList<MasterCriterion>& masterCriteria(MasterKind kind);

QString masterTable(MasterKind kind);
QString masterWindowTitle(MasterKind kind); // "超强版查询图书数据库" / "超强版查询期刊数据库"
QString masterChooseText(MasterKind kind); // "选中当前图书" / "选中当前期刊"
// "共找到 <n> 条图书！" / "共找到 <n> 条期刊！"
QString masterFoundMessage(MasterKind kind, qint64 rows);
QList<ListColumn> masterColumns(MasterKind kind);
// The columns of a row that the choice reads (by these names, whatever case the engine gives).
QStringList masterFields(MasterKind kind);

// The statement of a search; the typed text is bound, never part of the SQL.
SqlWithParams masterSearch(const Database& master, MasterKind kind, int criterion,
                           const QString& text, bool fuzzy);
qint64 masterCount(const Database& master, const SqlWithParams& search);

// The book columns a masterdb row fills (the price is not taken over), with 种次号 and 索书号.
QVariantMap bookFromMaster(const Database& library, const QVariantMap& row);
// The periodical columns a masterdbqk row fills.
QVariantMap periodicalFromMaster(const QVariantMap& row);

// The tables of a new master catalogue (and of tests); existing ones are left alone.
void createMasterCatalogue(const Database& master);

} // namespace cangshu
