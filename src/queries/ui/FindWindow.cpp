/*
 * A query list window for one kind's items, or for the readers when no kind is given, with a tree
 * beside the list for narrowing it. findSpec builds the list settings either from the kind's find
 * view or from fixed reader columns. For readers it adds the expiry query and card reading. The
 * tree is refilled whenever the program, not the window system, shows the window. Clicking a class
 * node lists rows whose class number starts with that node's number, a reader type node lists that
 * type, and the reader root lists all. A preset asked for before the window is visible waits in
 * m_pending until the first showing.
 */
#include "FindWindow.h"

#include "catalogue/ClassTree.h"
#include "core/KindColumns.h"
#include "readers/CardDevices.h"
#include "readers/ReaderTypes.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QLineEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QTreeWidget>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

const QString kAllReaders = u"全部读者"_s;

ListWindowSpec findSpec(const ItemKind* kind, FindWindow* self) {
    using K = ListCommand::Kind;
    ListWindowSpec s;
    s.rowNumbers = true;
    s.allExportFormats = false; // the export here always writes an Excel file
    s.quitCaption = u"退出操作"_s;
    if (kind) {
        const FindView& v = kind->find;
        s.title = v.title;
        s.table = kind->itemTable;
        // The list is ordered by the kind's number column, bracketed as a field name.
        s.orderBy = u"[%1]"_s.arg(kind->numberColumn);
        s.columns = v.columns;
        s.searchFields = v.searchFields;
        s.layoutName = v.layoutName;
        s.rowPainter = outOfShelfRows(*kind);
        s.reportTitle = v.reportTitle;
    } else {
        s.title = u"读者资料查询"_s;
        s.table = u"读者资料"_s;
        s.orderBy = u"[读者编号]"_s;
        s.columns =
            queryColumns({u"读者状态"_s, u"读者编号"_s, u"读者姓名"_s, u"读者性别"_s, u"读者类型"_s,
                          u"单位部门"_s, u"押金金额"_s, u"出生日期"_s, u"办证日期"_s, u"截止日期"_s,
                          u"联系电话"_s, u"电子邮件"_s, u"联系地址"_s, u"借阅次数"_s, u"无限制"_s},
                         {u"借阅次数"_s}, u"押金金额"_s);
        s.searchFields = {{u"按读者编号"_s, u"读者编号"_s},
                          {u"按姓名拼音"_s, u"拼音"_s},
                          {u"按读者姓名"_s, u"读者姓名"_s}};
        s.layoutName = u"readerfind"_s;
        s.reportTitle = u"读者资料报表"_s;
        // Card reading is offered only for readers, as a search command next to the quick search.
        s.searchCommands = {ListCommand::own(u"读卡"_s, [self] { self->readCardSearch(); })};
    }
    s.commands = {ListCommand::standard(K::ChooseColumns), ListCommand::standard(K::AdvancedQuery),
                  ListCommand::standard(K::ShowAll), ListCommand::standard(K::Print),
                  ListCommand::standard(K::Export)};
    // Only the reader list gets the expiry query; it is appended before Stretch and Quit so those
    // two stay last.
    if (!kind)
        s.commands << ListCommand::own(u"到期查询"_s, [self] { self->listExpired(); });
    s.commands << ListCommand::standard(K::Stretch)
               << ListCommand::standard(K::Quit, s.quitCaption);
    return s;
}

void addClassItems(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<ClassNode>& nodes) {
    for (const ClassNode& n : nodes) {
        // A null parent puts the node at the tree's top level; the recursion then places each
        // node's children under it, to any depth.
        auto* item = parent ? new QTreeWidgetItem(parent, {n.text()})
                            : new QTreeWidgetItem(tree, {n.text()});
        addClassItems(item, tree, n.children);
    }
}

} // namespace

FindWindow::FindWindow(Database& db, const Home& home, const ItemKind* kind, QWidget* parent)
    : ListWindow(db, home, findSpec(kind, this), ListMode::Query, parent), m_kind(kind),
      m_tree(new QTreeWidget(this)) {
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(130);
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { nodeClicked(item); });
    addPanel(m_tree, true);
    body()->setSizes({200, 900});
}

void FindWindow::showEvent(QShowEvent* event) {
    // Only a show the program requested reloads the tree, not a spontaneous one such as a restore
    // from minimized. The tree thus picks up classes or reader types changed since the last
    // showing.
    if (!event->spontaneous())
        fillTree();
    ListWindow::showEvent(event);
    // The pending preset is applied after the base's showEvent has listed everything. It is reset
    // before being shown, so it is applied only once.
    if (m_pending) {
        const PresetList preset = *m_pending;
        m_pending.reset();
        showPreset(preset);
    }
}

void FindWindow::showPreset(const PresetList& preset) {
    if (!isVisible()) {
        // The first showing lists everything; the preset comes after it.
        m_pending = preset;
        setWindowTitle(preset.title);
        return;
    }
    // The title is set before listing, so it is in place even if listWhere fails.
    setWindowTitle(preset.title);
    listWhere(preset.condition, preset.params, orderTerms(preset.orderBy));
}

void FindWindow::fillTree() {
    m_tree->clear();
    // If loading fails, the tree stays as cleared above, and an empty tree is expanded.
    guarded(this, [&] {
        if (!m_kind) {
            auto* root = new QTreeWidgetItem(m_tree, {kAllReaders});
            for (const QString& name : readerTypeNames(db()))
                new QTreeWidgetItem(root, {name});
        } else {
            addClassItems(nullptr, m_tree,
                          loadClassTreeForDisplay(db(), home(), m_kind->classScheme));
        }
    });
    m_tree->expandAll();
}

void FindWindow::nodeClicked(QTreeWidgetItem* item) {
    if (m_kind) {
        listClass(item->text(0));
        return;
    }
    // The root is recognised by its text and by having no parent, so a reader type with the same
    // name still lists by type.
    if (item->text(0) == kAllReaders && !item->parent())
        showAll();
    else
        listWhere(u"[读者类型]=?"_s, {item->text(0)});
}

bool FindWindow::listClass(const QString& nodeText) {
    // A node whose text yields no class number lists nothing and returns false.
    const QString code = splitNodeText(nodeText).number;
    if (code.isEmpty())
        return false;
    // The test compares a prefix of the class column's length. With code "TP3", substr(col,1,3)=?
    // matches "TP3" and "TP312" but not "TP4". The code itself is bound as a value.
    return listWhere(u"substr([%1],1,%2)=?"_s.arg(m_kind->classColumn).arg(code.size()), {code});
}

bool FindWindow::listExpired() {
    // The expiry preset is built with the database's today.
    const auto expired = presetList(u"读者借阅证到期查询"_s, db().today());
    return listWhere(expired->condition, expired->params, orderTerms(expired->orderBy));
}

bool FindWindow::readCardSearch() {
    // A failed card read shows its message and leaves the search box untouched.
    const IcCardRead read = readIcCard(m_card);
    if (!read.outcome.ok) {
        showError(this, read.outcome.message);
        return false;
    }
    searchBar()->textBox()->setText(read.text);
    searchBar()->chooseField(0); // by reader number
    return search();
}

} // namespace cangshu
