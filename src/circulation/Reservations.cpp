/*
 * Describes the two request lists of the reservations window and deletes return requests. Each
 * list is a function-local static, built on the first call and returned by reference. It carries
 * the table, key column, caption, report title, sort order and display columns. Return requests
 * are deleted straight from 申请归还 by key, or all at once.
 */
#include "Reservations.h"

namespace cangshu {

using namespace Qt::StringLiterals;

const RequestList& RequestList::reservations() {
    using Col = ListColumn;
    // The order clause puts the newest reservation dates first, and within one date sorts by
    // reader number.
    static const RequestList l{
        u"读者预定"_s,
        u"ID"_s,
        u"读者预定记录"_s,
        u"预定记录"_s,
        u"[预定日期] desc,[读者编号]"_s,
        {Col::of(u"读者编号"_s, 90, FooterKind::Label), Col::of(u"读者姓名"_s, 80),
         Col::of(u"联系电话"_s, 110), Col::of(u"当前本数"_s, 90, FooterKind::None, u"书籍编号"_s),
         Col::of(u"书籍名称"_s, 220, FooterKind::Count), Col::of(u"中图分类"_s, 80),
         Col::of(u"预定日期"_s, 90), Col::of(u"终止日期"_s, 90)}};
    return l;
}

const RequestList& RequestList::returnRequests() {
    using Col = ListColumn;
    static const RequestList l{u"申请归还"_s,
                               u"序号"_s,
                               u"申请归还记录"_s,
                               u"申请归还记录"_s,
                               u"[申请日期] desc,[读者编号]"_s,
                               {Col::of(u"读者编号"_s, 90, FooterKind::Label),
                                Col::of(u"读者姓名"_s, 80), Col::of(u"联系电话"_s, 110),
                                Col::of(u"书籍编号"_s, 90),
                                Col::of(u"书籍名称"_s, 220, FooterKind::Count),
                                Col::of(u"中图分类"_s, 80), Col::of(u"申请日期"_s, 90)}};
    return l;
}

bool deleteReturnRequest(Database& db, qint64 key) {
    // Returns false when no row matched the key, for example a request already deleted from
    // another window.
    return db.execute(u"delete from [申请归还] where [序号]=?"_s, {key}) > 0;
}

int deleteAllReturnRequests(Database& db) {
    // Returns the number of rows deleted, which is zero when the table is already empty.
    return db.execute(u"delete from [申请归还]"_s);
}

} // namespace cangshu
