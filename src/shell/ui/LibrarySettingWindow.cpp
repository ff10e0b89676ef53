/*
 * Single-box dialog for either the library name or the reservation days, chosen by the
 * LibrarySetting given at construction. Each showing reloads the value through loadLibrarySetting
 * into m_read. save copies m_read, puts the box text into the copy and passes it to
 * saveLibrarySetting, so the row key and the value read at load travel with the save. A refused
 * value keeps the dialog open with focus in the box. Success shows the outcome's message and
 * accepts.
 */
#include "LibrarySettingWindow.h"

#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

LibrarySettingWindow::LibrarySettingWindow(Database& db, LibrarySetting setting, QWidget* parent)
    : QDialog(parent), m_db(db), m_setting(setting), m_box(new QLineEdit(this)) {
    const bool name = setting == LibrarySetting::LibraryName;
    setWindowTitle(name ? QStringLiteral("图书馆名称设置") : QStringLiteral("预约天数设置"));
    auto* group = new QGroupBox(
        name ? QStringLiteral("设置图书馆名称") : QStringLiteral("设置预约天数"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(
        new QLabel(name ? QStringLiteral("图书馆名称：") : QStringLiteral("预约天数："), group));
    m_box->setParent(group);
    // The name box is wider than the days box, 280 against 80.
    m_box->setMinimumWidth(name ? 280 : 80);
    row->addWidget(m_box, 1);

    auto* saveButton = new QPushButton(QStringLiteral("保存(&E)"), this);
    auto* close = new QPushButton(QStringLiteral("关闭(&C)"), this);
    // Neither button is auto-default, so Enter in the box reaches save only through returnPressed,
    // and only once.
    saveButton->setAutoDefault(false);
    close->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(m_box, &QLineEdit::returnPressed, this, &LibrarySettingWindow::save);
    connect(saveButton, &QPushButton::clicked, this, &LibrarySettingWindow::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void LibrarySettingWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    load();
}

void LibrarySettingWindow::load() {
    // If loading throws, m_read keeps its previous contents and the box shows that earlier text.
    guarded(this, [&] { m_read = loadLibrarySetting(m_db, m_setting); });
    m_box->setText(m_read.text);
    m_box->setFocus();
}

void LibrarySettingWindow::save() {
    // Starting from m_read keeps the rowKey and read captured at load. Only the text is replaced.
    LibrarySettingValue value = m_read;
    value.text = m_box->text();
    Outcome outcome;
    if (!guarded(this, [&] { outcome = saveLibrarySetting(m_db, m_setting, value); }))
        return;
    // A refused value is not an error: the message is shown, focus returns to the box, and the
    // dialog stays open.
    if (!outcome.ok) {
        showNotice(this, outcome.message);
        m_box->setFocus();
        return;
    }
    showSuccess(this, outcome.message);
    accept();
}

} // namespace cangshu
