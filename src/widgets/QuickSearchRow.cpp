/*
 * Builds a row of captioned search boxes after a fixed lead label, with a stretch kept last so the
 * fields pack to the left. Each added field gets its own button. Both Enter and the button run
 * that field's search callback. clearAll empties every box added so far.
 */
#include "QuickSearchRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cangshu {

QuickSearchRow::QuickSearchRow(QWidget* parent) : QWidget(parent), m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->addWidget(new QLabel(QStringLiteral("快速查询=>"), this));
    m_row->addStretch();
}

QLineEdit* QuickSearchRow::addField(const QString& caption, const QString& name,
                                    const std::function<void()>& search) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setMinimumWidth(140);
    auto* go = new QPushButton(QStringLiteral("查询"), this);
    go->setObjectName(name + QStringLiteral("查询"));
    go->setAutoDefault(false);
    // The stretch is always the last layout item. Inserting at count-1 puts each new label, box
    // and button after the earlier fields and before the stretch.
    const int at = m_row->count() - 1; // before the stretch
    m_row->insertWidget(at, new QLabel(caption, this));
    m_row->insertWidget(at + 1, box);
    m_row->insertWidget(at + 2, go);
    connect(box, &QLineEdit::returnPressed, this, [search] { search(); });
    connect(go, &QPushButton::clicked, this, [search] { search(); });
    m_boxes << box;
    return box;
}

void QuickSearchRow::clearAll() {
    for (QLineEdit* b : std::as_const(m_boxes))
        b->clear();
}

} // namespace cangshu
