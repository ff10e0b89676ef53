#pragma once
#include "core/ItemKind.h"
#include "shell/TodayData.h"
#include "widgets/ListWindow.h"

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace cangshu {

class IcCardDevice;

// "书籍资料查询", "期刊资料查询", "读者资料查询": a read-only list of a kind's items under its
// class tree, or of the readers under their types (no kind), with the quick search and the
// usual list tools.
class FindWindow : public ListWindow {
    Q_OBJECT
public:
    FindWindow(Database& db, const Home& home, const ItemKind* kind, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    void setCardDevice(IcCardDevice* device) { m_card = device; }

    // Lists a preset's rows and takes its title; the list stays until the operator searches.
    void showPreset(const PresetList& preset);
    // A class node: the rows whose class number begins with its class number.
    bool listClass(const QString& nodeText);
    // The reader window's "到期查询" and "读卡".
    bool listExpired();
    bool readCardSearch();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillTree();
    void nodeClicked(QTreeWidgetItem* item);

    const ItemKind* m_kind; // null: the readers
    QTreeWidget* m_tree;
    IcCardDevice* m_card = nullptr;
    std::optional<PresetList> m_pending; // shown once the first showing listed everything
};

} // namespace cangshu
