#pragma once
#include "RecordEditor.h"
#include "catalogue/PeriodicalEditSession.h"

namespace cangshu {

class PeriodicalIssnSearch;

// The periodical editor: the record editor over the periodicals with the fields and titles
// their kind declares, and the ISSN search.
class PeriodicalEditor : public RecordEditor {
    Q_OBJECT
public:
    PeriodicalEditor(Database& db, const Home& home, PeriodicalEditSession& session,
                     RecordEditorSettings settings, QWidget* parent = nullptr);

    static QString addTitle() { return ItemKind::periodicals().editor.addTitle; }
    static QString changeTitle() { return ItemKind::periodicals().editor.changeTitle; }

    QLineEdit* issnBox() const { return searchBox(0); }
    QLineEdit* titleBox() const { return searchBox(1); }
    // The search button: the ISSN or the title, whichever box was used last.
    void search();
    bool searchesByTitle() const { return m_byTitle; }
    PeriodicalIssnSearch* lookup() const { return m_lookup; }
    PeriodicalEditSession& session() { return m_periodicalSession; }

protected:
    bool searchTyped() override {
        search();
        return true;
    }
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseOption(bool byTitle);

    PeriodicalEditSession& m_periodicalSession;
    PeriodicalIssnSearch* m_lookup;
    bool m_byTitle = false;
};

} // namespace cangshu
