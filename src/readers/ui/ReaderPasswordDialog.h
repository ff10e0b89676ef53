#pragma once
#include "core/Database.h"

#include <QDialog>

class QLineEdit;

namespace cangshu {

// "设置网上密码": gives a stored reader the password of the readers' web catalogue, or takes
// it away. The password is typed twice and never shown.
class ReaderPasswordDialog : public QDialog {
    Q_OBJECT
public:
    ReaderPasswordDialog(Database& db, const QString& readerNumber, const QString& readerName,
                         QWidget* parent = nullptr);

    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* repeatField() const { return m_repeat; }

    // The buttons' commands, also callable from code: true when something was stored.
    bool store();
    bool clear();

private:
    Database& m_db;
    QString m_number;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_repeat = nullptr;
};

} // namespace cangshu
