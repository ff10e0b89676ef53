#pragma once
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/Outcome.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace cangshu {

// The kinds a stocktake can cover: those lent over the desks (their copies are on shelves).
QList<const ItemKind*> stocktakeKinds();

// What a stocktake expects: the items of its kinds whose holding location, shelf and class
// number match. Any value of one sort matches; every sort given must match. A kind without
// the column of a sort given (periodicals have no holding location) has nothing in scope.
struct StocktakeScope {
    QList<const ItemKind*> kinds;
    QStringList holdings;      // 馆藏地
    QStringList shelves;       // 存放位置
    QStringList classPrefixes; // the leading characters of 中图分类

    // The condition on the kind's item table; none when nothing of the kind is in scope.
    std::optional<SqlWithParams> condition(const ItemKind& kind) const;
    // "书籍、期刊；馆藏地：总馆；分类号：I、K", as the list of stocktakes shows it.
    QString describe() const;
};

// A stocktake as stored: open until it is closed, read-only afterwards.
struct StocktakeInfo {
    qint64 id = 0;
    QString name;
    bool oneToOne = true; // 一对一 when it was opened: each row one copy
    int expected = 0;     // copies expected on the shelves when it was opened
    int counted = 0;      // copies counted by scans
    int scans = 0;
    QDate opened;
    QDate closed; // invalid while open
    QString operatorName;
    StocktakeScope scope;

    bool isClosed() const { return closed.isValid(); }
};

namespace stocktake {
// The system's words.
inline const QString kNameMissing = QStringLiteral("请输入清点名称！");
inline const QString kNoKinds = QStringLiteral("请选择清点类别！");
inline const QString kNothingInScope = QStringLiteral("清点范围内没有馆藏！");
inline const QString kNotFound = QStringLiteral("没有找到该清点！");
inline const QString kClosed = QStringLiteral("此次清点已经结束，不能再修改！");
inline const QString kClosedNow = QStringLiteral("清点已经结束！");
// The sorts of a scope's conditions as 清点范围 stores them, and the kinds.
inline const QString kKindScope = QStringLiteral("类别");
inline const QString kHoldingScope = QStringLiteral("馆藏地");
inline const QString kShelfScope = QStringLiteral("存放位置");
inline const QString kClassScope = QStringLiteral("分类号");
} // namespace stocktake

// A stocktake opened: its key and, in the message, how many copies it expects.
struct OpenedStocktake : Outcome {
    qint64 id = 0;
};

// Opens a stocktake over the scope, in one transaction: its row, its scope and the list of
// the items it expects as they are now (with what the results show of them), under the
// library's 一对一 of today. Refused, nothing written, without a name, kinds or items.
OpenedStocktake openStocktake(Database& db, const QString& name, const StocktakeScope& scope,
                              const QString& operatorName);

std::optional<StocktakeInfo> loadStocktake(const Database& db, qint64 id);

// Closes an open stocktake: scans, loads and settling are refused afterwards.
Outcome closeStocktake(Database& db, qint64 id);

} // namespace cangshu
