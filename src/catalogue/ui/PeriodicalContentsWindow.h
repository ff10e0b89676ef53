#pragma once
#include "widgets/ListWindow.h"

#include <functional>

namespace cangshu {

class ArticleEditor;

// "期刊目录管理": the articles of 期刊目录 with their search, the contents editor and the
// usual query, print and Excel export. Opened from the periodical window, which sets the
// list before showing it.
class PeriodicalContentsWindow : public ListWindow {
    Q_OBJECT
public:
    PeriodicalContentsWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    // The articles of one issue.
    bool listIssue(const QString& periodical, const QString& issue);
    // "添加目录": a new article of the current row's issue, or of the issue listed.
    void addArticle();
    // A new article of that issue (the periodical window's "添加目录").
    void addArticleOf(const QString& periodical, const QString& issue);
    // "修改资料" and a double-click: the current article.
    void changeArticle();
    // "删除目录": the current article, after the question.
    bool deleteArticle();
    qint64 currentId() const;

    // Called with the editor just before it is shown modally; tests answer it there.
    std::function<void(ArticleEditor&)> editorShown;

private:
    void runEditor(ArticleEditor& editor);

    // The issue listed by listIssue(), for adding to a list that is still empty.
    QString m_periodical;
    QString m_issue;
};

} // namespace cangshu
