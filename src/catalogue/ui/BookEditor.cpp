/*
 * Extends the record editor for books with ISBN, title and cover searches. The ISBN and title
 * searches run through a BookIsbnSearch: its fill callback writes the found columns into the form
 * and its status callback feeds the lookup status line. The cover search runs through a
 * CoverSearch, whose finished signal stores the first image file on the session. The last accepted
 * ISBN is kept so that 搜封面 still works after a fill has cleared the box.
 */
#include "BookEditor.h"
#include "BookIsbnSearch.h"
#include "lookup/CoverSearch.h"
#include "widgets/Messages.h"
#include "widgets/ProgressWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace cangshu {

using namespace Qt::StringLiterals;

BookEditor::BookEditor(Database& db, const Home& home, BookEditSession& session,
                       BookEditorSettings settings, QWidget* parent)
    : RecordEditor(db, home, session, session.kind().editor, std::move(settings), parent),
      m_bookSession(session), m_isbnSearch(new BookIsbnSearch(db, this, this)),
      m_coverSearch(new CoverSearch(home, loadCoverSettings(home), this)) {
    m_isbnSearch->setSources(this->settings().lookup);
    // A result that arrives while the session only browses is dropped, so a late Z39.50 answer
    // cannot write into a record that is not being added or changed.
    m_isbnSearch->fill = [this](const QVariantMap& columns, LookupSource source) {
        if (m_bookSession.state() == RecordEditSession::State::Browse)
            return;
        fillFound(columns);
        isbnSearchBox()->clear();
        focusField(u"书籍编号"_s);
        // A record from outside brings its cover along when covers are searched at all.
        const bool online =
            source == LookupSource::RemoteCatalogue || source == LookupSource::Z3950;
        if (online && this->settings().titleSearch)
            startCoverSearch();
    };
    m_isbnSearch->status = [this](const QString& text) {
        if (lookupStatus())
            lookupStatus()->setText(text);
    };
    // Each control is looked up by its caption and may be absent from the form, so every hookup
    // below is conditional.
    if (auto* search = qobject_cast<QPushButton*>(placedControl(u"搜索"_s))) {
        search->setEnabled(true);
        connect(search, &QPushButton::clicked, this, &BookEditor::searchIsbn);
    }
    if (auto* byTitle = qobject_cast<QPushButton*>(placedControl(u"点击搜书名"_s))) {
        byTitle->setEnabled(this->settings().titleSearch);
        connect(byTitle, &QPushButton::clicked, this, &BookEditor::searchTitle);
    }
    // The pre-catalogue box is only enabled here; searchIsbn reads its checked state at search
    // time.
    if (QWidget* preCatalogue = placedControl(u"预编书库"_s))
        preCatalogue->setEnabled(true);
    if (auto* cover = qobject_cast<QPushButton*>(placedControl(u"搜封面"_s))) {
        cover->setEnabled(true);
        connect(cover, &QPushButton::clicked, this, &BookEditor::searchCover);
    }
    connect(m_coverSearch, &CoverSearch::finished, this, &BookEditor::coverFinished);
}

void BookEditor::searchIsbn() {
    const auto* preCatalogue = qobject_cast<QCheckBox*>(placedControl(u"预编书库"_s));
    const QString typed = isbnSearchBox()->text().trimmed();
    // Only text that passes the ISBN check becomes the remembered ISBN, so a refused entry leaves
    // the cover search on the previous ISBN.
    if (isbnSearchRefusal(typed).isEmpty())
        m_lastIsbn = typed;
    // run returns false only on a refusal, and focus then goes back to the box for correction.
    if (!m_isbnSearch->run(typed, preCatalogue && preCatalogue->isChecked()))
        isbnSearchBox()->setFocus();
}

void BookEditor::searchTitle() {
    QLineEdit* box = titleSearchBox();
    if (!box || !settings().titleSearch)
        return;
    const std::optional<QVariantMap> found = m_isbnSearch->runTitle(box->text());
    // In browse state the found record is thrown away, as in the fill callback.
    if (!found || m_bookSession.state() == RecordEditSession::State::Browse) {
        box->setFocus();
        return;
    }
    fillFound(*found);
    box->clear();
    focusField(u"书籍编号"_s);
}

void BookEditor::done(int result) {
    // The cancel comes first so that a Z39.50 search still running cannot fill a closed editor.
    m_isbnSearch->cancel();
    RecordEditor::done(result);
}

void BookEditor::searchCover() {
    // Unlike searchIsbn, this remembers any non-empty text, whether or not it is a valid ISBN.
    if (const QString typed = isbnSearchBox()->text().trimmed(); !typed.isEmpty())
        m_lastIsbn = typed;
    if (m_lastIsbn.isEmpty())
        return;
    startCoverSearch();
}

void BookEditor::startCoverSearch() {
    if (lookupStatus())
        lookupStatus()->setText(u"系统正在搜索封面图片,请稍后......"_s);
    // The small waiting window stays while the search runs.
    if (!m_coverWaiting)
        m_coverWaiting = new ProgressWindow(this, ProgressWindow::Kind::CoverSearch);
    m_coverWaiting->start(u"系统正在搜索封面图片,请稍后......"_s);
    m_coverSearch->start(m_lastIsbn);
}

void BookEditor::coverFinished(const CoverResult& result) {
    if (m_coverWaiting)
        m_coverWaiting->finish();
    if (lookupStatus()) {
        // An empty error resets the line at once. A non-empty one stays for kStatusShownMs (3000
        // ms) before the reset, and the timer is tied to the label so it is dropped if the label
        // goes away.
        lookupStatus()->setText(result.error.isEmpty() ? u"等待搜索......"_s : result.error);
        // Why nothing was searched shows for a while, then the line waits again.
        if (!result.error.isEmpty())
            QTimer::singleShot(kStatusShownMs, lookupStatus(),
                               [label = lookupStatus()] { label->setText(u"等待搜索......"_s); });
    }
    if (!result.found || result.files.isEmpty() ||
        m_bookSession.state() == RecordEditSession::State::Browse)
        return;
    // Only the first file found is stored, and nothing is stored in browse state.
    const Outcome stored = m_bookSession.setCoverFromFile(result.files.first());
    if (!stored.ok)
        showNotice(this, stored.message);
    fillFound({});
}

} // namespace cangshu
