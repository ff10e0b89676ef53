#pragma once
#include "catalogue/BookList.h"

#include <QDialog>

class QLineEdit;

namespace cangshu {

// "书籍统计": the totals of the list the book window shows, under its condition.
class BookSummaryWindow : public QDialog {
    Q_OBJECT
public:
    explicit BookSummaryWindow(Database& db, QWidget* parent = nullptr);

    void setCondition(const ListCondition& condition, bool oneToOne, const QString& kindCondition);
    // The result field of a caption such as "剩余数量：".
    QLineEdit* resultBox(const QString& caption) const;
    bool compute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Database& m_db;
    ListCondition m_condition;
    bool m_oneToOne = true;
    QString m_kindCondition;
    QList<QPair<QString, QLineEdit*>> m_results;
};

} // namespace cangshu
