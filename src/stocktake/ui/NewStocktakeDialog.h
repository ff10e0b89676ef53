#pragma once
#include "stocktake/Stocktake.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace cangshu {

// "新建清点": a name, the kinds, and the scope (holding locations and shelves ticked in
// their lists, class-number prefixes typed); "确定" opens the stocktake.
class NewStocktakeDialog : public QDialog {
    Q_OBJECT
public:
    NewStocktakeDialog(Database& db, const QString& operatorName, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* classField() const { return m_classes; }
    QListWidget* holdingList() const { return m_holdings; }
    QListWidget* shelfList() const { return m_shelves; }
    QCheckBox* kindBox(const ItemKind& kind) const;

    StocktakeScope scope() const;
    // "确定": the stocktake opened (its key in openedId()), or the refusal shown.
    bool confirm();
    qint64 openedId() const { return m_opened; }

private:
    QListWidget* choiceList(const QString& dictionary);

    Database& m_db;
    QString m_operator;
    QLineEdit* m_name;
    QList<std::pair<const ItemKind*, QCheckBox*>> m_kinds;
    QListWidget* m_holdings;
    QListWidget* m_shelves;
    QLineEdit* m_classes;
    qint64 m_opened = 0;
};

} // namespace cangshu
