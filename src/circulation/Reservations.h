#pragma once
#include "core/Database.h"
#include "core/ListColumn.h"

namespace cangshu {

// The two lists of "查看读者预定": reservations and return requests, both made by the
// reader-facing web application and only listed and removed here.
struct RequestList {
    QString table;       // 读者预定
    QString keyColumn;   // ID
    QString caption;     // "读者预定记录"
    QString reportTitle; // "预定记录"
    QString orderBy;
    QList<ListColumn> columns;

    QString select() const { return QStringLiteral("select * from [%1]").arg(table); }

    static const RequestList& reservations();
    static const RequestList& returnRequests();
};

// The removals of the return requests; a loan or a book is never touched by them. (The
// reservations are removed through core/ReservationRelease, which also frees their books.)
bool deleteReturnRequest(Database& db, qint64 key); // false: gone already
int deleteAllReturnRequests(Database& db);

} // namespace cangshu
