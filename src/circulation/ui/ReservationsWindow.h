#pragma once
#include "circulation/Reservations.h"
#include "widgets/ListWindow.h"

namespace cangshu {

class RequestPane;

// "查看读者预定": the reservations above, the return requests below, each a declared list with
// its own deletions, export and print. Every showing expires the reservations that ended
// before today and lists both afresh.
class ReservationsWindow : public QDialog {
    Q_OBJECT
public:
    ReservationsWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    ListWindow* reservations() const;
    ListWindow* returnRequests() const;

    // The commands, also callable from code.
    bool refresh(); // expiry, then both lists
    bool deleteAllReservations();
    bool deleteCurrentReservation();
    bool deleteCurrentRequest();
    bool deleteAllRequests();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ListWindowSpec declaration(const RequestList& list, QList<ListCommand> own);
    // The key of the pane's current row, or null without one.
    static QVariant currentKey(const ListWindow* pane);
    bool deleteCurrent(ListWindow* pane, const QString& question, const QString& title,
                       const std::function<bool(qint64)>& remove);
    bool deleteAll(ListWindow* pane, const QString& question, const std::function<void()>& remove);

    Database& m_db;
    RequestPane* m_reservations;
    RequestPane* m_requests;
};

} // namespace cangshu
