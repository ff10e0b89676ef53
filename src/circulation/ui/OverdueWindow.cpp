/*
 * Builds the overdue-loans window of one kind from its OverdueList: a read-only list, relisted at
 * each showing, with print, export, quit and a stretch.
 */
#include "OverdueWindow.h"

#include "ReadOnlyList.h"

namespace cangshu {

ListWindowSpec OverdueWindow::declaration(const OverdueList& list) {
    using K = ListCommand::Kind;
    ListWindowSpec s =
        readOnlyList(list.title, list.kind->loanTable, list.columns, list.reportTitle);
    s.relistOnShow = true;
    s.commands = {ListCommand::standard(K::Print), ListCommand::standard(K::Export),
                  ListCommand::standard(K::Quit, QStringLiteral("退出操作")),
                  ListCommand::standard(K::Stretch)};
    return s;
}

// declaration is static because it runs in the base initializer before m_list exists, so the list
// is made twice.
OverdueWindow::OverdueWindow(Database& db, const Home& home, const ItemKind& kind, QWidget* parent)
    : ListWindow(db, home, declaration(OverdueList::of(kind)), ListMode::Query, parent),
      m_list(OverdueList::of(kind)) {}

} // namespace cangshu
