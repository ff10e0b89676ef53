/*
 * Registers the windows of the printing menu with WindowFactories: one label window for each item
 * kind whose labels title is non-empty, the reader-card window and the custom barcode window. Each
 * factory builds its window only when the shell context has a database and returns null otherwise.
 * Groups are handed to the window as LabelGroups functions, taken from the kind's class tree or
 * from the reader type names, so the window fetches them itself when it is shown.
 */
#include "PrintWindows.h"

#include "CustomBarcodeWindow.h"
#include "LabelPrintWindow.h"
#include "catalogue/ClassTree.h"

namespace cangshu::report {

namespace {

// Recursively copies the class tree: node.text() becomes the caption, and the class number becomes
// the value the list narrows to.
QList<LabelGroup> classGroups(const QList<ClassNode>& nodes) {
    QList<LabelGroup> groups;
    for (const ClassNode& node : nodes)
        groups.append({node.text(), node.number, classGroups(node.children)});
    return groups;
}

// An item kind's list is grouped by its class tree.
LabelGroups classesOf(const ItemKind& kind) {
    // Captures only the class scheme by value, so the function does not depend on the kind object.
    return [scheme = kind.classScheme](const Database& db, const Home& home) {
        return classGroups(loadClassTreeForDisplay(db, home, scheme));
    };
}

// Reader types form a flat list: each name serves as both caption and value, and there are no
// children; home is unused.
QList<LabelGroup> readerTypes(const Database& db, const Home&) {
    QList<LabelGroup> groups;
    for (const QString& name : readerTypeNames(db))
        groups.append({name, name, {}});
    return groups;
}

WindowFactory labelWindow(std::function<LabelPrintSpec()> definition) {
    // definition() is called every time a window is built, so each window gets a fresh spec.
    return {[definition](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? new LabelPrintWindow(*c.db(), c.home(), definition(), parent)
                              : nullptr;
            },
            {}};
}

} // namespace

LabelPrintSpec LabelPrintSpec::of(const ItemKind& kind) {
    return {kind.labels.title, LabelTable::of(kind), QStringLiteral("分类"), classesOf(kind),
            kind.labels.templates};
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
    for (const ItemKind* kind : ItemKind::all())
        if (!kind->labels.title.isEmpty())
            factories.add(kind->windowKey("Labels"),
                          labelWindow([kind] { return LabelPrintSpec::of(*kind); }));
    factories.add(QStringLiteral("ReaderCards"), labelWindow(&LabelPrintSpec::readers));
    factories.add(QStringLiteral("CustomBarcodes"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new CustomBarcodeWindow(*c.db(), c.home(), parent) : nullptr;
                   },
                   {}});
}

} // namespace cangshu::report
