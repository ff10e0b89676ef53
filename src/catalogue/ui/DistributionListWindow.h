#pragma once
#include "RecordListWindow.h"

class QLineEdit;

namespace cangshu {

// "书籍发放管理": the distribution records, searched by book or by reader, edited in place and
// deleted (the copies stay distributed); in query mode read-only.
class DistributionListWindow : public RecordListWindow {
    Q_OBJECT
public:
    DistributionListWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    QLineEdit* bookSearchBox() const { return m_bookBox; }
    QLineEdit* readerSearchBox() const { return m_readerBox; }
    bool searchBook();
    bool searchReader();

protected:
    void deleteRecord(qint64 id) override;

private:
    QLineEdit* m_bookBox;
    QLineEdit* m_readerBox;
};

} // namespace cangshu
