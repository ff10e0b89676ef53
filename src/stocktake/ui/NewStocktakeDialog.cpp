/*
 * Collects a new stocktake's name and scope, then opens it. The constructor builds the form: a
 * checkbox per stocktake kind with only the first ticked, tickable lists of holdings and shelves
 * read from their dictionary tables, and a field of class prefixes. scope() reads these back, and
 * confirm() runs openStocktake() on a BackgroundJob, keeping the dialog open on a refusal and
 * keeping the new ID on success.
 */
#include "NewStocktakeDialog.h"

#include "listtools/BackgroundJob.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace cangshu {

using namespace Qt::StringLiterals;

NewStocktakeDialog::NewStocktakeDialog(Database& db, const QString& operatorName, QWidget* parent)
    : QDialog(parent), m_db(db), m_operator(operatorName), m_name(new QLineEdit(this)),
      m_classes(new QLineEdit(this)) {
    setWindowTitle(u"新建清点"_s);
    m_name->setObjectName(u"name"_s);
    m_name->setMaxLength(100);
    // Dated by the database's day and selected in full, so typing replaces it.
    m_name->setText(u"馆藏清点 %1"_s.arg(db.today().toString(u"yyyy-MM-dd"_s)));
    m_name->selectAll();

    auto* kinds = new QHBoxLayout;
    for (const ItemKind* k : stocktakeKinds()) {
        auto* box = new QCheckBox(k->captions.noun, this);
        box->setObjectName(k->name);
        box->setChecked(k == stocktakeKinds().first());
        kinds->addWidget(box);
        m_kinds.append({k, box});
    }
    kinds->addStretch();
    m_holdings = choiceList(stocktake::kHoldingScope);
    m_shelves = choiceList(stocktake::kShelfScope);
    m_classes->setObjectName(u"classes"_s);
    m_classes->setPlaceholderText(u"分类号开头，多个以逗号或空格分隔，如 I,K"_s);

    auto* form = new QFormLayout;
    form->addRow(u"清点名称："_s, m_name);
    form->addRow(u"清点类别："_s, kinds);
    form->addRow(u"馆 藏 地："_s, m_holdings);
    form->addRow(u"存放位置："_s, m_shelves);
    form->addRow(u"分 类 号："_s, m_classes);
    auto* hint = new QLabel(u"不选馆藏地、存放位置，不填分类号：清点所选类别的全部馆藏。"_s, this);
    hint->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(u"确定"_s, this);
    auto* cancel = new QPushButton(u"取消"_s, this);
    ok->setObjectName(u"确定"_s);
    cancel->setObjectName(u"取消"_s);
    // Neither button presses itself on Enter; the returnPressed connections below decide what
    // Enter does.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // accept() runs only after confirm() succeeds, so a refusal keeps the dialog open with its
    // input.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (confirm())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the one-line fields is "确定", as a form's last step.
    for (QLineEdit* e : {m_name, m_classes})
        connect(e, &QLineEdit::returnPressed, ok, &QPushButton::click);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(hint);
    outer->addLayout(buttons);
    resize(520, 460);
}

// Offers every distinct non-null value of a dictionary table whose single column has the table's
// name; each item starts unticked. A database error leaves the list empty.
QListWidget* NewStocktakeDialog::choiceList(const QString& dictionary) {
    auto* list = new QListWidget(this);
    list->setObjectName(dictionary);
    list->setMaximumHeight(110);
    try {
        for (const QSqlRecord& r : m_db.rows(u"select distinct [%1] from [%1] where [%1] is not "
                                             "null order by [%1]"_s.arg(dictionary))) {
            auto* item = new QListWidgetItem(r.value(0).toString(), list);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const DatabaseError&) {
        // A library without the dictionary offers nothing to tick.
    }
    return list;
}

// Null for a kind the dialog does not offer.
QCheckBox* NewStocktakeDialog::kindBox(const ItemKind& kind) const {
    for (const auto& [k, box] : m_kinds)
        if (k == &kind)
            return box;
    return nullptr;
}

StocktakeScope NewStocktakeDialog::scope() const {
    StocktakeScope s;
    for (const auto& [k, box] : m_kinds)
        if (box->isChecked())
            s.kinds << k;
    const auto ticked = [](QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                out << list->item(i)->text();
        return out;
    };
    s.holdings = ticked(m_holdings);
    s.shelves = ticked(m_shelves);
    // Splits on ASCII or full-width commas and semicolons and on whitespace, skipping empty parts:
    // "I, K；TP" gives I, K and TP.
    static const QRegularExpression separators(u"[,，;；\\s]+"_s);
    s.classPrefixes = m_classes->text().split(separators, Qt::SkipEmptyParts);
    return s;
}

// Scope and name are read from the widgets before the job starts, so the job's lambda touches no
// widget. The job writes opened by reference.
bool NewStocktakeDialog::confirm() {
    const StocktakeScope wanted = scope();
    const QString name = m_name->text();
    OpenedStocktake opened;
    {
        // A whole library's items are listed at once: a while on a large catalogue.
        ProgressWindow progress(this);
        progress.start(u"正在建立清点..."_s);
        BackgroundJob job(m_db, [&](Database& own, ProgressSink&) {
            opened = openStocktake(own, name, wanted, m_operator);
            return Outcome(opened);
        });
        const Outcome done = [&] {
            WaitingCommands waiting(this);
            return job.run(&progress);
        }();
        // As in the collector import: a job failure that happened outside openStocktake still
        // refuses the result.
        if (!done.ok && opened.ok)
            opened.refuse(done.message, Reason::DatabaseFailed);
        progress.finish();
    }
    if (!opened.ok) {
        showNotice(this, opened.message);
        if (opened.focus == u"name"_s)
            m_name->setFocus();
        return false;
    }
    // The new stocktake's ID is kept for reading after the dialog is accepted.
    m_opened = opened.id;
    showSuccess(this, opened.message);
    return true;
}

} // namespace cangshu
