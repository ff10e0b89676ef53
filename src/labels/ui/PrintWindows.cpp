#include "PrintWindows.h"

#include "CustomBarcodeWindow.h"
#include "LabelPrintWindow.h"
#include "catalogue/ClassTree.h"

namespace cangshu::report {

namespace {

QList<LabelGroup> classGroups(const QList<ClassNode>& nodes) {
    QList<LabelGroup> groups;
    for (const ClassNode& node : nodes)
        groups.append({node.text(), node.number, classGroups(node.children)});
    return groups;
}

// Books and periodicals are both listed by the book class tree.
QList<LabelGroup> bookClasses(const Database& db, const Home& home) {
    return classGroups(loadClassTreeForDisplay(db, home, ClassScheme::books()));
}

QList<LabelGroup> readerTypes(const Database& db, const Home&) {
    QList<LabelGroup> groups;
    for (const QString& name : readerTypeNames(db))
        groups.append({name, name, {}});
    return groups;
}

WindowFactory labelWindow(LabelPrintSpec (*definition)()) {
    return {[definition](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? new LabelPrintWindow(*c.db(), c.home(), definition(), parent)
                              : nullptr;
            },
            {}};
}

} // namespace

LabelPrintSpec LabelPrintSpec::books() {
    return {
        QStringLiteral("书籍条码书标打印"),
        LabelTable::books(),
        QStringLiteral("分类"),
        bookClasses,
        {{QStringLiteral("预览书籍条形码"), QStringLiteral("bookCode")},
         {QStringLiteral("预览书标方案1--分类号/种次号"), QStringLiteral("suoshuhao")},
         {QStringLiteral("预览书标方案2--分类号/种次号/书籍编号"),
          QStringLiteral("fenlei_bianhao")},
         {QStringLiteral("预览书标方案3--分类号/种次号/书籍名称"), QStringLiteral("fenlei_name")},
         {QStringLiteral("预览书标自定义方案"), QStringLiteral("fenlei_zdy")}}};
}

LabelPrintSpec LabelPrintSpec::periodicals() {
    return {QStringLiteral("打印期刊条形码"),
            LabelTable::periodicals(),
            QStringLiteral("分类"),
            bookClasses,
            {{QStringLiteral("预览期刊条形码"), QStringLiteral("qikanCode")}}};
}

LabelPrintSpec LabelPrintSpec::readers() {
    return {QStringLiteral("打印读者条形码、读者借阅证"),
            LabelTable::readers(),
            QStringLiteral("读者类型"),
            readerTypes,
            {{QStringLiteral("预览读者条形码"), QStringLiteral("readerCode")},
             {QStringLiteral("预览读者借阅证"), QStringLiteral("reader")}}};
}

void addPrintWindows(WindowFactories& factories) {
    factories.add(QStringLiteral("BookLabels"), labelWindow(&LabelPrintSpec::books));
    factories.add(QStringLiteral("PeriodicalLabels"), labelWindow(&LabelPrintSpec::periodicals));
    factories.add(QStringLiteral("ReaderCards"), labelWindow(&LabelPrintSpec::readers));
    factories.add(QStringLiteral("CustomBarcodes"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new CustomBarcodeWindow(*c.db(), c.home(), parent) : nullptr;
                   },
                   {}});
}

} // namespace cangshu::report
