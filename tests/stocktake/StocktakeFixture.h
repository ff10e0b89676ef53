#pragma once
#include "LibraryFixture.h"
#include "stocktake/StocktakeResults.h"
#include "stocktake/StocktakeScan.h"

namespace cangshu::test {

// A library with readers and a few items placed by holding location, shelf and class, and
// the means to open a stocktake over them and read its lists.
class StocktakeTest : public LibraryTest {
protected:
    struct Place {
        QString holding;
        QString shelf;
        QString classNumber;
    };
    // An item of the kind on the shelf (copies: its count on the shelf and in total).
    qint64 addItem(const ItemKind& kind, const QString& number, const Place& place, int copies = 1,
                   const QString& price = QStringLiteral("10.5"));
    // Lends the item to the reader as a desk does (status, shelf count, loan row).
    void lendItem(const ItemKind& kind, qint64 item, const QString& reader);

    StocktakeInfo open(const StocktakeScope& scope,
                       const QString& name = QStringLiteral("年度清点"));
    StocktakeInfo reload(const StocktakeInfo& s) { return *loadStocktake(db(), s.id); }

    // The list's rows in its order, each the values of these columns joined by "|".
    QStringList listRows(const StocktakeInfo& s, StocktakeListKind kind,
                         const QStringList& columns);
};

} // namespace cangshu::test
