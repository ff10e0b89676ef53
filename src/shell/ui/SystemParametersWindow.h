#pragma once
#include "core/Home.h"
#include "shell/SystemParameters.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace cangshu {

// "系统参数设置": the row of 参数设置 and the card-reader switch of the configuration.
class SystemParametersWindow : public QDialog {
    Q_OBJECT
public:
    SystemParametersWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    // Told the stored kind list after a save, so that the session uses it at once.
    void setKindListSaved(std::function<void(const QString&)> handler) {
        m_kindListSaved = std::move(handler);
    }
    void load();
    // The control of a field (a column name of 参数设置), for the focus after a refusal.
    QWidget* control(const QString& field) const { return m_controls.value(field); }

public slots:
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildKindList();
    void writeCardReaderSwitch(bool on);

    Database& m_db;
    Home m_home;
    SystemParameters m_read;
    std::function<void(const QString&)> m_kindListSaved;
    QHash<QString, QWidget*> m_controls;
    QSpinBox* m_cardYears;
    QLineEdit* m_bookFine;
    QLineEdit* m_periodicalFine;
    QLineEdit* m_pageSize;
    QComboBox* m_showOverdue;
    QRadioButton* m_oneToOne;
    QRadioButton* m_oneToMany;
    QLineEdit* m_kindList;
    QList<QCheckBox*> m_kinds;
    QCheckBox* m_openCard;
    QRadioButton* m_returnListAll;
    QRadioButton* m_returnByBook;
};

} // namespace cangshu
