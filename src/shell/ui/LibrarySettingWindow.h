#pragma once
#include "shell/SystemParameters.h"

#include <QDialog>

class QLineEdit;

namespace cangshu {

// "图书馆名称设置" and "预约天数设置": one box over one value of 系统信息.
class LibrarySettingWindow : public QDialog {
    Q_OBJECT
public:
    LibrarySettingWindow(Database& db, LibrarySetting setting, QWidget* parent = nullptr);

    QLineEdit* box() const { return m_box; }
    void load();

public slots:
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Database& m_db;
    LibrarySetting m_setting;
    LibrarySettingValue m_read;
    QLineEdit* m_box;
};

} // namespace cangshu
