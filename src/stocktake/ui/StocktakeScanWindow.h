#pragma once
#include "core/Home.h"
#include "stocktake/StocktakeScan.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace cangshu {

// "清点扫描": one field takes a barcode and Enter; each scan answers at once in the list
// below it (the latest on top, in its outcome's colour and words) and in the counter of
// copies counted and expected. Ctrl+Z takes back this workstation's last scan.
class StocktakeScanWindow : public QDialog {
    Q_OBJECT
public:
    StocktakeScanWindow(Database& db, const Home& home, const StocktakeInfo& stocktake,
                        const QString& workstation, const QString& operatorName,
                        QWidget* parent = nullptr);
    ~StocktakeScanWindow() override;

    QLineEdit* numberField() const { return m_number; }
    QTreeWidget* scanList() const { return m_list; }
    QLabel* counter() const { return m_counter; }
    QLabel* lastAnswer() const { return m_answer; }

    // Enter in the field.
    void scanEntered();
    // Ctrl+Z.
    void undoLast();
    // "导入采集器数据" (a file dialog when no path is given).
    void loadCollectorFile(const QString& path = {});

    // The list keeps this many scans, the latest.
    static constexpr int kShownScans = 500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFigures(int counted, int expected);
    void answer(const QString& text, const QColor& colour);

    Database& m_db;
    Home m_home;
    StocktakeInfo m_stocktake;
    QString m_operator;
    std::unique_ptr<StocktakeScanner> m_scanner;
    QLineEdit* m_number;
    QLabel* m_counter;
    QLabel* m_answer;
    QTreeWidget* m_list;
};

} // namespace cangshu
