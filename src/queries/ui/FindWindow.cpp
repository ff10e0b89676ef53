#include "FindWindow.h"

#include "catalogue/ClassTree.h"
#include "core/ItemKind.h"
#include "readers/CardDevices.h"
#include "widgets/Messages.h"

#include <QLineEdit>
#include <QShowEvent>
#include <QSplitter>
#include <QTreeWidget>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

const QString kAllReaders = u"全部读者"_s;

QList<ListColumn> columns(const QStringList& fields, const QStringList& summed,
                          const QString& money, const QHash<QString, QString>& titles = {}) {
    QList<ListColumn> out;
    for (int i = 0; i < fields.size(); ++i) {
        const QString& f = fields[i];
        const FooterKind footer = i == 0                             ? FooterKind::Label
                                  : i == 1                           ? FooterKind::Count
                                  : summed.contains(f) || f == money ? FooterKind::Sum
                                                                     : FooterKind::None;
        ListColumn c = ListColumn::of(f, 90, footer, titles.value(f));
        out << (f == money ? c.looking(ColumnLook::Money) : c);
    }
    return out;
}

ListWindowSpec findSpec(FindKind kind, FindWindow* self) {
    using K = ListCommand::Kind;
    ListWindowSpec s;
    s.rowNumbers = true;
    s.allExportFormats = false; // the export here always writes an Excel file
    s.quitCaption = u"退出操作"_s;
    switch (kind) {
    case FindKind::Books:
        s.title = u"书籍资料查询"_s;
        s.table = u"书籍资料"_s;
        s.orderBy = u"[书籍编号]"_s;
        s.columns =
            columns({u"在馆状态"_s, u"书籍编号"_s, u"书籍名称"_s, u"当前本数"_s, u"标准ISBN"_s,
                     u"作者信息"_s, u"中图分类"_s, u"分类名称"_s, u"种次号"_s,   u"索书号"_s,
                     u"书籍价格"_s, u"藏书总量"_s, u"馆内剩余"_s, u"出版社名"_s, u"出版地点"_s,
                     u"出版日期"_s, u"书籍页码"_s, u"密级"_s,     u"馆藏地"_s,   u"存放位置"_s,
                     u"书籍开本"_s, u"所属语种"_s, u"配送物品"_s, u"书籍版次"_s, u"所属丛书"_s,
                     u"印刷版面"_s, u"借出次数"_s, u"入库时间"_s, u"备注信息"_s, u"内容简介"_s},
                    {u"藏书总量"_s, u"馆内剩余"_s, u"借出次数"_s}, u"书籍价格"_s,
                    {{u"当前本数"_s, u"卷册号"_s},
                     {u"标准ISBN"_s, u"ISBN"_s},
                     {u"中图分类"_s, u"分类号"_s}});
        s.searchFields = {{u"按书籍编号"_s, u"书籍编号"_s},
                          {u"按书名拼音"_s, u"拼音"_s},
                          {u"按书籍名称"_s, u"书籍名称"_s}};
        s.layoutName = u"bookfind"_s;
        s.rowPainter = outOfShelfRows(ItemKind::books());
        s.reportTitle = u"书籍资料报表"_s;
        break;
    case FindKind::Periodicals:
        s.title = u"期刊资料查询"_s;
        s.table = u"期刊资料"_s;
        s.orderBy = u"[期刊编号]"_s;
        s.columns =
            columns({u"在馆状态"_s, u"期刊编号"_s, u"期刊名称"_s, u"标准ISSN"_s, u"主编信息"_s,
                     u"期刊价格"_s, u"中图分类"_s, u"分类名称"_s, u"馆藏总量"_s, u"馆内剩余"_s,
                     u"期刊刊次"_s, u"出版社名"_s, u"出版地点"_s, u"所属语种"_s, u"配送物品"_s,
                     u"存放位置"_s, u"期刊开本"_s, u"期刊刊期"_s, u"总刊次数"_s, u"期刊页数"_s,
                     u"借出次数"_s, u"入库时间"_s},
                    {u"馆藏总量"_s, u"馆内剩余"_s, u"借出次数"_s}, u"期刊价格"_s);
        s.searchFields = {{u"按期刊编号"_s, u"期刊编号"_s},
                          {u"按期刊拼音"_s, u"拼音"_s},
                          {u"按期刊名称"_s, u"期刊名称"_s}};
        s.layoutName = u"qkfind"_s;
        s.rowPainter = outOfShelfRows(ItemKind::periodicals());
        s.reportTitle = u"期刊资料报表"_s;
        break;
    case FindKind::Readers:
        s.title = u"读者资料查询"_s;
        s.table = u"读者资料"_s;
        s.orderBy = u"[读者编号]"_s;
        s.columns =
            columns({u"读者状态"_s, u"读者编号"_s, u"读者姓名"_s, u"读者性别"_s, u"读者类型"_s,
                     u"单位部门"_s, u"押金金额"_s, u"出生日期"_s, u"办证日期"_s, u"截止日期"_s,
                     u"联系电话"_s, u"电子邮件"_s, u"联系地址"_s, u"借阅次数"_s, u"无限制"_s},
                    {u"借阅次数"_s}, u"押金金额"_s);
        s.searchFields = {{u"按读者编号"_s, u"读者编号"_s},
                          {u"按姓名拼音"_s, u"拼音"_s},
                          {u"按读者姓名"_s, u"读者姓名"_s}};
        s.layoutName = u"readerfind"_s;
        s.reportTitle = u"读者资料报表"_s;
        s.searchCommands = {ListCommand::own(u"读卡"_s, [self] { self->readCardSearch(); })};
        break;
    }
    s.commands = {ListCommand::standard(K::ChooseColumns), ListCommand::standard(K::AdvancedQuery),
                  ListCommand::standard(K::ShowAll), ListCommand::standard(K::Print),
                  ListCommand::standard(K::Export)};
    if (kind == FindKind::Readers)
        s.commands << ListCommand::own(u"到期查询"_s, [self] { self->listExpired(); });
    s.commands << ListCommand::standard(K::Stretch)
               << ListCommand::standard(K::Quit, s.quitCaption);
    return s;
}

void addClassItems(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<ClassNode>& nodes) {
    for (const ClassNode& n : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent, {n.text()})
                            : new QTreeWidgetItem(tree, {n.text()});
        addClassItems(item, tree, n.children);
    }
}

} // namespace

FindWindow::FindWindow(Database& db, const Home& home, FindKind kind, QWidget* parent)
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
    if (!event->spontaneous())
        fillTree();
    ListWindow::showEvent(event);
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
    setWindowTitle(preset.title);
    listWhere(preset.condition, preset.params, preset.orderBy);
}

void FindWindow::fillTree() {
    m_tree->clear();
    try {
        if (m_kind == FindKind::Readers) {
            auto* root = new QTreeWidgetItem(m_tree, {kAllReaders});
            for (const QSqlRecord& r :
                 db().rows(u"select [类型名称] from [读者类型] order by [类型名称]"_s))
                new QTreeWidgetItem(root, {r.value(0).toString()});
        } else {
            addClassItems(nullptr, m_tree,
                          loadClassTreeForDisplay(db(), home(), ClassScheme::books()));
        }
    } catch (const DatabaseError& e) {
        showError(this, e.message());
    }
    m_tree->expandAll();
}

void FindWindow::nodeClicked(QTreeWidgetItem* item) {
    if (m_kind != FindKind::Readers) {
        listClass(item->text(0));
        return;
    }
    if (item->text(0) == kAllReaders && !item->parent())
        showAll();
    else
        listWhere(u"[读者类型]=?"_s, {item->text(0)});
}

bool FindWindow::listClass(const QString& nodeText) {
    const QString code = splitNodeText(nodeText).number;
    if (code.isEmpty())
        return false;
    return listWhere(u"substr([中图分类],1,%1)=?"_s.arg(code.size()), {code});
}

bool FindWindow::listExpired() {
    const auto expired = presetList(u"读者借阅证到期查询"_s, db().today());
    return listWhere(expired->condition, expired->params, expired->orderBy);
}

bool FindWindow::readCardSearch() {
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
