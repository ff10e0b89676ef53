#pragma once
#include "shell/TodayData.h"
#include "widgets/ListWindow.h"

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace cangshu {

class IcCardDevice;

enum class FindKind { Books, Periodicals, Readers };

// "书籍资料查询", "期刊资料查询", "读者资料查询": a read-only list of one table under a tree
// (book classes, or reader types) with the quick search and the usual list tools.
class FindWindow : public ListWindow {
    Q_OBJECT
public:
    FindWindow(Database& db, const Home& home, FindKind kind, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    void setCardDevice(IcCardDevice* device) { m_card = device; }

    // Lists a preset's rows and takes its title; the list stays until the operator searches.
    void showPreset(const PresetList& preset);
    // A class node: the rows whose 中图分类 begins with its class number.
    bool listClass(const QString& nodeText);
    // The reader window's "到期查询" and "读卡".
    bool listExpired();
    bool readCardSearch();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillTree();
    void nodeClicked(QTreeWidgetItem* item);

    FindKind m_kind;
    QTreeWidget* m_tree;
    IcCardDevice* m_card = nullptr;
    std::optional<PresetList> m_pending; // shown once the first showing listed everything
};

} // namespace cangshu
