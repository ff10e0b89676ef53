#pragma once
#include "widgets/ListWindow.h"

namespace cangshu {

// A list window that the main window opens in management or query mode, with a dialog of its
// own ("书籍注销", "书籍发放") and "删除记录" on the current row.
class RecordListWindow : public ListWindow {
    Q_OBJECT
public:
    // `dialogKey`: the window key of the dialog its first button opens; the commands declared
    // for editing show only in management mode.
    RecordListWindow(Database& db, const Home& home, ListWindowSpec setup, QString dialogKey,
                     QWidget* parent = nullptr);

    void setMode(ListMode mode);
    bool isManagement() const { return m_management; }
    void openDialog();
    // Deletes the current row after "是否确定删除当前记录？".
    bool deleteCurrent();

protected:
    qint64 currentId() const;
    // Lists the rows where the first condition holds, else those where the second does.
    bool listFirstOf(const QString& first, const QVariant& firstValue, const QString& second,
                     const QVariant& secondValue);
    // What "删除记录" removes; the base asks first and lists again afterwards.
    virtual void deleteRecord(qint64 id) = 0;
    // The declaration's usual parts: per-field search, Excel export, a fresh search at each
    // showing.
    static ListWindowSpec recordSpec(ListWindowSpec s);

private:
    QString m_dialogKey;
    bool m_management = true;
};

} // namespace cangshu
