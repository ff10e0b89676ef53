#pragma once
#include "core/Database.h"
#include "core/Home.h"
#include "core/ItemKind.h"
#include "labels/LabelLists.h"

#include <QDialog>
#include <QVariantMap>
#include <functional>

class QComboBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cangshu::report {

class ReportPreviewWidget;

// A group of the tree beside the list: its caption, the value the list narrows to, and its
// subgroups (a class and its subclasses, or a reader type).
struct LabelGroup {
    QString text;
    QString value;
    QList<LabelGroup> children;
};
using LabelGroups = std::function<QList<LabelGroup>(const Database& db, const Home& home)>;

// What distinguishes the print windows of the item kinds and of the readers. The caller hands in
// the tree of groups, so the window knows nothing of class schemes or reader types.
struct LabelPrintSpec {
    QString title;
    LabelTable table;
    QString treeCaption; // "分类" or "读者类型"
    LabelGroups groups;
    // Template choices: caption and template name; one choice shows no drop-down.
    QList<QPair<QString, QString>> templates;

    // The print window of an item kind (one whose labels view has a title).
    static LabelPrintSpec of(const ItemKind& kind);
    static LabelPrintSpec readers();
};

// A print window: the list (whole, one class or reader type, or "高级查询") shown through
// the chosen template in the embedded preview at page width, and printed from there.
class LabelPrintWindow : public QDialog {
    Q_OBJECT
public:
    LabelPrintWindow(Database& db, const Home& home, LabelPrintSpec definition,
                     QWidget* parent = nullptr);

    const LabelPrintSpec& definition() const { return m_spec; }
    const QList<QVariantMap>& rows() const { return m_rows; }
    QString templateName() const;
    ReportPreviewWidget* preview() const { return m_preview; }
    QTreeWidget* tree() const { return m_tree; }
    QComboBox* templateChoice() const { return m_choice; }
    QPushButton* button(const QString& caption) const;

    // The commands, also callable from code.
    void reloadTree();
    bool showAll();
    bool showGroup(QTreeWidgetItem* item);
    void advancedQuery();
    bool listWhere(const QString& condition, const QStringList& sortTerms = {});
    // Loads the chosen template and shows it over the list; false (after telling the
    // operator) when the template cannot be read.
    bool refreshPreview();
    void startPrinting();
    void design();

protected:
    void showEvent(QShowEvent* event) override;

private:
    template <typename F> bool list(F&& fetch);
    QPushButton* addButton(const QString& caption);

    Database& m_db;
    Home m_home;
    LabelPrintSpec m_spec;
    QList<QVariantMap> m_rows;
    QTreeWidget* m_tree;
    QComboBox* m_choice;
    ReportPreviewWidget* m_preview;
    QList<QPushButton*> m_buttons;
};

} // namespace cangshu::report
