/*
 * Adds the ISSN and title lookup to the record editor. There are two search boxes with radio
 * options, the search button, and Enter in the title box. m_byTitle keeps the box used last, and
 * search() picks byIssn() or byTitle() by it. Found records come back through m_lookup's fill
 * callback, which fills the fields, clears both boxes and moves the focus to 期刊编号. The event
 * filter also turns a double-click on 期刊编号 into issueNumber().
 */
#include "PeriodicalEditor.h"
#include "PeriodicalIssnSearch.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace cangshu {

using namespace Qt::StringLiterals;

PeriodicalEditor::PeriodicalEditor(Database& db, const Home& home, PeriodicalEditSession& session,
                                   RecordEditorSettings settings, QWidget* parent)
    : RecordEditor(db, home, session, session.kind().editor, std::move(settings), parent),
      m_periodicalSession(session), m_lookup(new PeriodicalIssnSearch(db, this, this)) {
    m_lookup->setSources(this->settings().lookup);
    // fill can arrive later, when a Z39.50 search ends, so the state is checked at that moment; in
    // Browse the found columns are dropped.
    m_lookup->fill = [this](const QVariantMap& columns) {
        if (m_periodicalSession.state() == RecordEditSession::State::Browse)
            return;
        fillFound(columns);
        issnBox()->clear();
        titleBox()->clear();
        focusField(u"期刊编号"_s);
    };
    m_lookup->status = [this](const QString& text) {
        if (lookupStatus())
            lookupStatus()->setText(text);
    };
    // qobject_cast gives null when the control named "搜索" is missing or is not a push button; then
    // no button is wired.
    if (auto* button = qobject_cast<QPushButton*>(placedControl(u"搜索"_s))) {
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, &PeriodicalEditor::search);
    }
    // Typing into a box chooses its search; choosing an option selects its box's text for
    // typing over; Enter in the title box searches too.
    connect(issnBox(), &QLineEdit::textEdited, this, [this] { chooseOption(false); });
    connect(titleBox(), &QLineEdit::textEdited, this, [this] { chooseOption(true); });
    // Option 0 goes with issnBox() (searchBox(0)) and option 1 with titleBox() (searchBox(1)).
    for (const bool byTitle : {false, true})
        connect(searchOption(byTitle ? 1 : 0), &QRadioButton::clicked, this, [this, byTitle] {
            chooseOption(byTitle);
            QLineEdit* box = byTitle ? titleBox() : issnBox();
            box->setFocus();
            box->selectAll();
        });
    titleBox()->installEventFilter(this);
    // A double-click on the number asks for one, as "自动编号" does.
    field(u"期刊编号"_s)->installEventFilter(this);
}

void PeriodicalEditor::chooseOption(bool byTitle) {
    m_byTitle = byTitle;
    searchOption(byTitle ? 1 : 0)->setChecked(true);
}

void PeriodicalEditor::search() {
    QLineEdit* box = m_byTitle ? titleBox() : issnBox();
    // A false result means only that the typed text was refused. The box gets the focus with its
    // text selected, so the operator can type over it.
    const bool ok = m_byTitle ? m_lookup->byTitle(box->text()) : m_lookup->byIssn(box->text());
    if (!ok) {
        box->setFocus();
        box->selectAll();
    }
}

void PeriodicalEditor::showEvent(QShowEvent* event) {
    RecordEditor::showEvent(event);
    // Each showing starts again with the ISSN search and the number field, whatever was chosen
    // before.
    chooseOption(false);
    focusField(u"期刊编号"_s);
}

bool PeriodicalEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == titleBox()) {
        if (event->type() == QEvent::FocusIn)
            chooseOption(true);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                search();
                // Returning true keeps Enter from going on to the box and the base filter.
                return true;
            }
        }
    } else if (watched == issnBox() && event->type() == QEvent::FocusIn) {
        chooseOption(false);
    } else if (watched == field(u"期刊编号"_s) && event->type() == QEvent::MouseButtonDblClick) {
        // The double-click is consumed so the field does not also handle it.
        issueNumber();
        return true;
    }
    return RecordEditor::eventFilter(watched, event);
}

} // namespace cangshu
