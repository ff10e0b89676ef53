#pragma once
#include "circulation/OverdueList.h"
#include "widgets/ListWindow.h"

namespace cangshu {

// "书籍未还超期查询" and "期刊未还超期查询": the overdue loans of one kind, listed afresh at
// every showing, with print, export and "退出操作".
class OverdueWindow : public ListWindow {
    Q_OBJECT
public:
    OverdueWindow(Database& db, const Home& home, const ItemKind& kind, QWidget* parent = nullptr);

protected:
    // The list has no search: every showing lists it as of today.
    ListQuery listQuery() const override { return m_list.query(db()); }

private:
    static ListWindowSpec declaration(const OverdueList& list);
    OverdueList m_list;
};

} // namespace cangshu
