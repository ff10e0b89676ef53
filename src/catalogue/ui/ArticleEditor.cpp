/*
 * Builds a dialog with one editor widget per contents column and moves an article between those
 * widgets and the database. beginAdd or beginChange sets m_id and m_read, and load fills the
 * widgets. save then validates the edited article with contents::check and stores it with
 * contents::add when m_id is 0, or with contents::change otherwise; each stored article raises
 * m_stored. Because m_id starts at 0, a save with no begin call adds. The event filter turns Enter
 * in a line edit into a step to the next column in contents::columns order, or into a save when
 * pressed in 作者.
 */
#include "ArticleEditor.h"

#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/SaveCancelRow.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace cangshu {

using namespace Qt::StringLiterals;

// Each widget is stored in m_fields under its column and also named after it, so the event filter
// can find its place in the column order from objectName.
ArticleEditor::ArticleEditor(Database& db, QWidget* parent) : QDialog(parent), m_db(db) {
    setWindowTitle(addTitle());
    auto* group = new QGroupBox(u"目录信息"_s, this);
    auto* form = new QFormLayout(group);
    for (const QString& column : contents::columns()) {
        QWidget* editor = nullptr;
        if (column == u"备注"_s) {
            auto* memo = new QPlainTextEdit(group);
            // Tab leaves the memo instead of typing a tab, so keyboard navigation goes on past 备注.
            memo->setTabChangesFocus(true);
            memo->setFixedHeight(80);
            editor = memo;
        } else {
            editor = new QLineEdit(group);
        }
        editor->setObjectName(column);
        editor->installEventFilter(this);
        m_fields.insert(column, editor);
        form->addRow(column + u'：', editor);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(saveCancelRow(this, [this] { save(); }));
    setMinimumWidth(460);
}

void ArticleEditor::load(const contents::Article& article) {
    // Each field is set on its own by widget type, so the unspecified QHash order does not matter.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QString text = article.value(it.key()).toString();
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            e->setText(text);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(it.value()))
            m->setPlainText(text);
    }
    // Every load ends with 期刊名称 focused and its text selected by focusField.
    focusField(u"期刊名称"_s);
}

contents::Article ArticleEditor::edited() const {
    contents::Article a;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (auto* e = qobject_cast<QLineEdit*>(it.value()))
            a.insert(it.key(), e->text());
        else if (auto* m = qobject_cast<QPlainTextEdit*>(it.value()))
            a.insert(it.key(), m->toPlainText());
    }
    return a;
}

void ArticleEditor::focusField(const QString& column) {
    // A column with no widget gives nullptr from QHash::value, and focus then stays where it was.
    if (QWidget* w = m_fields.value(column)) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
    }
}

void ArticleEditor::beginAdd(const QString& periodical, const QString& issue) {
    setWindowTitle(addTitle());
    // An m_id of 0 makes save add, and m_read is cleared because only a change reads it.
    m_id = 0;
    m_read.clear();
    load(contents::newArticle(periodical, issue));
}

bool ArticleEditor::beginChange(qint64 id) {
    // When the row is gone, false is returned before the title, m_id or fields are touched.
    const auto article = contents::read(m_db, id);
    if (!article)
        return false;
    setWindowTitle(changeTitle());
    m_id = id;
    m_read = *article;
    load(*article);
    return true;
}

bool ArticleEditor::save() {
    const contents::Article article = edited();
    // Validation runs before any database call; its focus names the column to return the operator
    // to.
    const Outcome checked = contents::check(article);
    if (!checked.ok) {
        showNotice(this, checked.message);
        focusField(checked.focus);
        return false;
    }
    // A refusal of the database is shown and what was typed stays for another try.
    if (m_id != 0) {
        const std::optional<Outcome> changed =
            guardedValue(this, [&] { return contents::change(m_db, m_id, m_read, article); });
        // An empty optional means the call failed under the guard, so the dialog stays open with
        // the typed values.
        if (!changed)
            return false;
        if (!changed->ok) {
            showNotice(this, changed->message);
            return false;
        }
        ++m_stored;
        showSuccess(this, u"期刊目录修改成功！"_s);
        accept();
        return true;
    }
    if (!guarded(this, [&] { contents::add(m_db, article); }))
        return false;
    ++m_stored;
    // No closes the dialog. Yes starts a fresh article that keeps the saved periodical and issue,
    // so several articles of one issue can be typed in a row.
    if (!askToGoOn(this, u"期刊目录添加成功！是否继续添加？"_s)) {
        accept();
        return true;
    }
    beginAdd(article.value(u"期刊名称"_s).toString(), article.value(u"期刊刊次"_s).toString());
    return true;
}

bool ArticleEditor::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in line edits are handled; Enter in the 备注 memo still reaches it as a line
    // break.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QLineEdit*>(watched))
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const QStringList& order = contents::columns();
    const qsizetype at = order.indexOf(watched->objectName());
    // 作者 saves instead of moving on. Any other line edit steps to the next column in order, and a
    // column with no successor just swallows the Enter.
    if (watched->objectName() == u"作者"_s)
        save();
    else if (at >= 0 && at + 1 < order.size())
        focusField(order.at(at + 1));
    // Returning true consumes the Enter so the dialog does not also act on it.
    return true;
}

} // namespace cangshu
