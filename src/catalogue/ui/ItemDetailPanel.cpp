/*
 * Shows one item's cover and two grids of its loans: current borrowers and returned loans.
 * showItem reads the columns each grid was given at construction and builds loansOfItem queries
 * with them; the false/true flag selects current or returned loans. The cover comes from a picture
 * column when the kind has one. Otherwise it comes from a file named in the item's row, kept in
 * the kind's picture folder under home.
 */
#include "ItemDetailPanel.h"

#include "catalogue/ItemRows.h"
#include "core/LoanJoin.h"
#include "widgets/DataGrid.h"

#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cangshu {

namespace {

// Field names in column order, used as the columns each query selects.
QStringList fieldsOf(const QList<GridColumn>& columns) {
    QStringList fields;
    for (const GridColumn& c : columns)
        fields << c.field;
    return fields;
}

} // namespace

ItemDetailPanel::ItemDetailPanel(Database& db, const Home& home, const ItemKind& kind,
                                 const QList<GridColumn>& borrowerColumns,
                                 const QList<GridColumn>& returnColumns, QWidget* parent)
    : QWidget(parent), m_db(db), m_home(home), m_kind(kind), m_cover(new QLabel(this)),
      m_tabs(new QTabWidget(this)), m_borrowers(new DataGrid(db, m_tabs)),
      m_history(new DataGrid(db, m_tabs)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_cover->setFixedSize(150, 200);
    m_cover->setAlignment(Qt::AlignCenter);
    m_cover->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_cover, 0, Qt::AlignHCenter);
    m_borrowers->setColumns(borrowerColumns);
    m_history->setColumns(returnColumns);
    m_tabs->addTab(m_borrowers, QStringLiteral("借阅人信息"));
    m_tabs->addTab(m_history, QStringLiteral("借阅历史"));
    layout->addWidget(m_tabs, 1);
    setMinimumWidth(160); // the cover and a few columns of the loans
}

QPixmap ItemDetailPanel::coverOf(qint64 id) const {
    QPixmap pixmap;
    try {
        // A kind with a picture column uses only that column; empty or unloadable bytes give no
        // cover and no fallback to a file.
        if (!m_kind.pictureColumn.isEmpty()) {
            const QByteArray bytes = itemPicture(m_db, m_kind, id);
            if (!bytes.isEmpty() && pixmap.loadFromData(bytes))
                return pixmap;
            return {};
        }
        if (m_kind.pictureFileColumn.isEmpty())
            return {};
        const QString file = itemPictureFile(m_db, m_kind, id);
        // A bare file name in the picture folder; anything else is not a cover of ours.
        if (!file.isEmpty() && !file.contains(u'/') && !file.contains(u'\\'))
            pixmap.load(m_home.path(m_kind.pictureFolder + u'/' + file));
    } catch (const DatabaseError&) {
        // A cover that cannot be read is not shown.
    }
    return pixmap;
}

void ItemDetailPanel::showItem(qint64 id) {
    m_cover->clear();
    const QStringList loans = fieldsOf(m_borrowers->model()->columns());
    const QStringList returns = fieldsOf(m_history->model()->columns());
    // Id 0 means no item: the cover stays cleared and both grids reload with no rows.
    if (id == 0) {
        // The columns stay, no row can match.
        m_borrowers->load(loansOfItem(m_kind, false, loans, qint64(0)));
        m_history->load(loansOfItem(m_kind, true, returns, qint64(0)));
        return;
    }
    const QPixmap pixmap = coverOf(id);
    if (!pixmap.isNull())
        m_cover->setPixmap(
            pixmap.scaled(m_cover->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_borrowers->load(loansOfItem(m_kind, false, loans, id));
    ListQuery history = loansOfItem(m_kind, true, returns, id);
    // The returned-loans history is ordered by reader number; the borrowers grid keeps the query's
    // own order.
    history.order = {QStringLiteral("[读者编号]")};
    m_history->load(history);
}

} // namespace cangshu
