#pragma once
#include "RecordEditor.h"
#include "catalogue/BookEditSession.h"

namespace cangshu {

class BookIsbnSearch;
class CoverSearch;
class ProgressWindow;
struct CoverResult;

using BookEditorSettings = RecordEditorSettings;

// The book editor: the record editor over 书籍资料 with the book's field table, opened as
// "添加新书籍资料" or "修改书籍资料".
class BookEditor : public RecordEditor {
    Q_OBJECT
public:
    BookEditor(Database& db, const Home& home, BookEditSession& session,
               BookEditorSettings settings, QWidget* parent = nullptr);

    static QString addTitle() { return ItemKind::books().editor.addTitle; }
    static QString changeTitle() { return ItemKind::books().editor.changeTitle; }

    QLineEdit* isbnSearchBox() const { return lookupBox(); }
    // "搜索": the ISBN of the box in the search order.
    void searchIsbn();
    BookIsbnSearch* isbnSearch() const { return m_isbnSearch; }
    QLineEdit* titleSearchBox() const { return titleLookupBox(); }
    // "点击搜书名": the title box's text in the remote catalogue (when title search is on).
    void searchTitle();
    // "搜封面": the cover of the last searched ISBN (the box's text when it has one).
    void searchCover();
    CoverSearch* coverSearch() const { return m_coverSearch; }
    // The small waiting window of the cover search; null before the first search.
    ProgressWindow* coverWaiting() const { return m_coverWaiting; }
    // How long the status line says why no cover was searched.
    static constexpr int kStatusShownMs = 3000;
    BookEditSession& session() { return m_bookSession; }

protected:
    bool searchTyped() override {
        searchIsbn();
        return true;
    }
    bool searchTitleTyped() override {
        searchTitle();
        return true;
    }
    // Closing stops a search still running.
    void done(int result) override;

private:
    void startCoverSearch();
    void coverFinished(const CoverResult& result);

    BookEditSession& m_bookSession;
    BookIsbnSearch* m_isbnSearch;
    CoverSearch* m_coverSearch;
    ProgressWindow* m_coverWaiting = nullptr;
    QString m_lastIsbn;
};

} // namespace cangshu
