#pragma once
#include "widgets/ListWindow.h"

namespace cangshu {

// "丢失罚款管理": the fine records, editable in the grid, searched by reader number, by
// name or by a period, with adding, deleting, printing and export.
class FinesListWindow : public ListWindow {
    Q_OBJECT
public:
    FinesListWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    QLineEdit* numberBox() const { return searchBox(QStringLiteral("number")); }
    QLineEdit* nameBox() const { return searchBox(QStringLiteral("name")); }
    QDateEdit* fromBox() const { return fromDate(); }
    QDateEdit* toBox() const { return toDate(); }

    bool searchNumber() { return searchField(0); }
    bool searchName() { return searchField(1); }
    void addFine(); // "添加(F3)": the fine window; the list is reloaded afterwards
    // Deletes the grid's current row after "是否确定删除？"; nothing without a current row.
    bool deleteCurrent();

private:
    static ListWindowSpec declaration(FinesListWindow* self);
};

} // namespace cangshu
