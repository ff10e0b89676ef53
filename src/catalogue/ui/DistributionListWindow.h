#pragma once
#include "RecordListWindow.h"

namespace cangshu {

// "书籍发放管理": the distribution records, searched by book or by reader, edited in place and
// deleted (the copies stay distributed); in query mode read-only.
class DistributionListWindow : public RecordListWindow {
    Q_OBJECT
public:
    DistributionListWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    bool searchBook();
    bool searchReader();

protected:
    bool searchField(int index) override { return index == 0 ? searchBook() : searchReader(); }
    void deleteRecord(qint64 id) override;

private:
    static ListWindowSpec declaration(DistributionListWindow* self);
};

} // namespace cangshu
