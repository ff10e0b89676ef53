/*
 * Maintains publishers. PublisherWindow lists them, filtered by ISBN prefix or by name, and
 * PublisherDialog edits one publisher and saves it through Publishers. After every add, change or
 * delete, the window queries again with the filter typed in last and that box's text. In picker
 * mode, the "选中出版社" button, a double-click or the picker keys accept the dialog, and chosen() then
 * returns the current row. m_chosen is reset on each showing, so a window closed any other way
 * yields no publisher.
 */
#include "PublisherWindow.h"

#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/PickerKeys.h"
#include "widgets/SaveCancelRow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cangshu {

// Adding passes an empty Publisher, so the boxes start empty; changing starts them with the stored
// values.
PublisherDialog::PublisherDialog(const Database& db, Publisher publisher, QWidget* parent)
    : QDialog(parent), m_db(db), m_publisher(std::move(publisher)),
      m_isbn(new QLineEdit(m_publisher.isbnPrefix, this)),
      m_name(new QLineEdit(m_publisher.name, this)),
      m_place(new QLineEdit(m_publisher.place, this)) {
    setWindowTitle(QStringLiteral("添加修改出版社"));
    auto* group = new QGroupBox(QStringLiteral("出版社信息"), this);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("标准ISBN："), m_isbn);
    form->addRow(QStringLiteral("出版社名："), m_name);
    form->addRow(QStringLiteral("出版地点："), m_place);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(saveCancelRow(this, [this] { save(); }));
    setMinimumWidth(380);
}

bool PublisherDialog::save() {
    // The edits go into a copy, and m_publisher takes it only after a successful save, so a
    // refused save leaves the original untouched.
    Publisher p = m_publisher;
    p.isbnPrefix = m_isbn->text().trimmed();
    p.name = m_name->text().trimmed();
    p.place = m_place->text().trimmed();
    // An empty optional means the guarded call failed; the dialog stays open and returns false.
    const std::optional<Outcome> out = guardedValue(this, [&] { return Publishers(m_db).save(p); });
    if (!out)
        return false;
    if (!out->ok) {
        showNotice(this, out->message);
        (out->focus == QStringLiteral("isbn") ? m_isbn : m_name)->setFocus();
        return false;
    }
    m_publisher = p;
    accept();
    return true;
}

PublisherWindow::PublisherWindow(Database& db, QWidget* parent)
    : QDialog(parent), m_db(db), m_isbnFilter(new QLineEdit(this)),
      m_nameFilter(new QLineEdit(this)), m_grid(new QTableWidget(this)) {
    setWindowTitle(QStringLiteral("出版社设置"));
    auto* search = new QGroupBox(QStringLiteral("查询"), this);
    auto* filters = new QHBoxLayout(search);
    filters->addWidget(new QLabel(QStringLiteral("ISBN："), search));
    filters->addWidget(m_isbnFilter);
    filters->addWidget(new QLabel(QStringLiteral("出版社名称："), search));
    filters->addWidget(m_nameFilter);
    // Each box filters only by its own column, so typing in one ignores the other box's text.
    connect(m_isbnFilter, &QLineEdit::textEdited, this,
            [this](const QString& t) { refresh(Publishers::Filter::Isbn, t); });
    connect(m_nameFilter, &QLineEdit::textEdited, this,
            [this](const QString& t) { refresh(Publishers::Filter::Name, t); });

    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("ISBN"), QStringLiteral("出版社名称"), QStringLiteral("出版地")});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_grid->verticalHeader()->setVisible(false);
    // Outside picker mode a double-click does nothing.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_picker)
            choose();
    });
    installPickerKeys(this, m_grid, {m_isbnFilter, m_nameFilter}, [this] {
        if (m_picker)
            choose();
    });

    auto* buttons = new QVBoxLayout;
    // Each button's object name is its caption. Turning autoDefault off keeps these buttons from
    // taking Enter, which is left to the picker keys.
    auto add = [&](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(add(QStringLiteral("增加出版社(&A)")), &QPushButton::clicked, this,
            &PublisherWindow::addPublisher);
    connect(add(QStringLiteral("修改出版社(&E)")), &QPushButton::clicked, this,
            &PublisherWindow::changePublisher);
    connect(add(QStringLiteral("删除出版社(&D)")), &QPushButton::clicked, this,
            &PublisherWindow::deletePublisher);
    m_choose = add(QStringLiteral("选中出版社(&S)"));
    connect(m_choose, &QPushButton::clicked, this, &PublisherWindow::choose);
    connect(add(QStringLiteral("退出操作  (&Q)")), &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    // The button stays hidden until setPickerMode(true).
    m_choose->hide();

    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(search);
    layout->addLayout(body, 1);
    resize(720, 520);
}

void PublisherWindow::setPickerMode(bool picker) {
    m_picker = picker;
    m_choose->setVisible(picker);
}

void PublisherWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every showing clears both filters and lists all publishers by ISBN with empty text, so an
    // earlier filter or choice does not carry over.
    m_chosen = false;
    m_isbnFilter->clear();
    m_nameFilter->clear();
    refresh(Publishers::Filter::Isbn, {});
    m_isbnFilter->setFocus();
}

void PublisherWindow::refresh(Publishers::Filter filter, const QString& text) {
    m_filter = filter;
    if (!guarded(this, [&] { m_rows = Publishers(m_db).list(filter, text); }))
        m_rows.clear();
    refill();
}

void PublisherWindow::refill() {
    // setRowCount() drops any extra rows. Grid row r always shows m_rows[r], and current() relies
    // on that.
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(m_rows[r].isbnPrefix));
        m_grid->setItem(r, 1, new QTableWidgetItem(m_rows[r].name));
        m_grid->setItem(r, 2, new QTableWidgetItem(m_rows[r].place));
    }
    // The first row becomes current, so the change, delete and choose commands have a row to act
    // on at once.
    if (!m_rows.isEmpty())
        m_grid->selectRow(0);
}

std::optional<Publisher> PublisherWindow::current() const {
    const int r = m_grid->currentRow();
    // A current row of -1 (none) or one outside m_rows gives no publisher.
    if (r < 0 || r >= m_rows.size())
        return std::nullopt;
    return m_rows[r];
}

void PublisherWindow::addPublisher() {
    PublisherDialog dialog(m_db, {}, this);
    // The refresh reuses the box of the filter used last; for example, after typing in the name
    // box it queries by name with that box's text.
    if (dialog.exec() == QDialog::Accepted)
        refresh(m_filter,
                m_filter == Publishers::Filter::Isbn ? m_isbnFilter->text() : m_nameFilter->text());
}

void PublisherWindow::changePublisher() {
    const auto p = current();
    if (!p)
        return;
    PublisherDialog dialog(m_db, *p, this);
    if (dialog.exec() == QDialog::Accepted)
        refresh(m_filter,
                m_filter == Publishers::Filter::Isbn ? m_isbnFilter->text() : m_nameFilter->text());
}

void PublisherWindow::deletePublisher() {
    const auto p = current();
    if (!p || !askYesNo(this, QStringLiteral("是否确定删除当前出版社？")))
        return;
    // The list is refreshed whether or not the removal succeeded.
    guarded(this, [&] { Publishers(m_db).remove(p->id); });
    refresh(m_filter,
            m_filter == Publishers::Filter::Isbn ? m_isbnFilter->text() : m_nameFilter->text());
}

void PublisherWindow::choose() {
    m_chosen = true;
    accept();
}

std::optional<Publisher> PublisherWindow::chosen() const {
    // Only choose() sets m_chosen, so a rejected or closed window gives no publisher.
    return m_chosen ? current() : std::nullopt;
}

} // namespace cangshu
