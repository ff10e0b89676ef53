/*
 * Builds RowChooser dialogs for three kinds of lookup result and picks a row from one. The book
 * and periodical choosers go through mapChooser, which takes a list of key/caption pairs. The
 * captions become the column headers, and each row map is read by key into one line of cells in
 * the same order. chooseRow then decides whether the operator needs to be asked at all.
 */
#include "LookupChoosers.h"

#include <QTableWidget>

namespace cangshu {

namespace {

using Fields = QList<std::pair<const char16_t*, const char16_t*>>; // field, caption

std::unique_ptr<RowChooser> mapChooser(const QString& title, const Fields& fields,
                                       const QList<QVariantMap>& rows, QWidget* parent) {
    RowChooserSpec setup;
    setup.title = title;
    setup.countText = QStringLiteral("共找到 ");
    setup.confirmText = QStringLiteral("确定(&O)");
    for (const auto& [field, caption] : fields)
        setup.captions << QString::fromUtf16(caption);
    QList<QStringList> lines;
    for (const QVariantMap& row : rows) {
        QStringList line;
        for (const auto& [field, caption] : fields)
            line << row.value(QString::fromUtf16(field)).toString();
        lines << line;
    }
    return std::make_unique<RowChooser>(setup, lines, parent);
}

} // namespace

std::unique_ptr<RowChooser> webBookChooser(const QList<WebBookItem>& items, QWidget* parent) {
    RowChooserSpec setup;
    setup.title = QStringLiteral("选择搜索到的信息");
    setup.captions = webBookCaptions();
    setup.countText = QStringLiteral("共搜索到本数：");
    setup.noSelection = QStringLiteral("请选中一条记录！");
    QList<QStringList> lines;
    for (const WebBookItem& item : items)
        lines << QStringList{item.title} + item.columns;
    return std::make_unique<RowChooser>(setup, lines, parent);
}

std::unique_ptr<RowChooser> bookInfoChooser(const QList<QVariantMap>& rows, QWidget* parent) {
    // Built once. The left string of each pair is the key read from the row map; the right one is
    // the column caption.
    static const Fields fields{
        {u"IsbnNo", u"ISBN"},      {u"Title", u"书籍名称"},      {u"Fctitle", u"卷册号"},
        {u"ClassCode", u"分类号"}, {u"Keywords", u"分类名称"},   {u"Price", u"价格"},
        {u"Author", u"作者"},      {u"Publisher", u"出版社名"},  {u"PubPlace", u"出版地点"},
        {u"Pubdate", u"出版日期"}, {u"Page", u"页码"},           {u"Size", u"开本"},
        {u"Language", u"语种"},    {u"SeriesName", u"所属丛书"}, {u"BindingMode", u"印刷版面"}};
    return mapChooser(QStringLiteral("选择查询到的书籍"), fields, rows, parent);
}

std::unique_ptr<RowChooser> periodicalChooser(const QList<QVariantMap>& rows, QWidget* parent) {
    // Here each key is the same text as its caption.
    static const Fields fields{
        {u"ISSN", u"ISSN"},         {u"期刊名称", u"期刊名称"}, {u"主编信息", u"主编信息"},
        {u"期刊价格", u"期刊价格"}, {u"中图分类", u"中图分类"}, {u"分类名称", u"分类名称"},
        {u"出版社名", u"出版社名"}, {u"出版地点", u"出版地点"}, {u"所属语种", u"所属语种"},
        {u"期刊开本", u"期刊开本"}, {u"期刊刊期", u"期刊刊期"}, {u"内容附注", u"内容附注"}};
    return mapChooser(QStringLiteral("选择查找到的期刊"), fields, rows, parent);
}

int chooseRow(RowChooser& chooser) {
    const int rows = chooser.grid()->rowCount();
    // With no rows there is nothing to choose; with exactly one row it is taken without showing
    // the dialog.
    if (rows == 0)
        return -1;
    if (rows == 1)
        return 0;
    // The first row is preselected, so accepting straight away takes it; a rejected dialog gives
    // -1.
    chooser.grid()->selectRow(0);
    return chooser.exec() == QDialog::Accepted ? chooser.chosenRow() : -1;
}

} // namespace cangshu
