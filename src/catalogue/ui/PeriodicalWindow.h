#pragma once
#include "CatalogueWindow.h"
#include "PeriodicalEditor.h"

namespace cangshu {

class PeriodicalContentsWindow;

// The periodicals' catalogue window as their kind declares it, with the periodical editor, the
// cover file and the borrower and history tabs, the one label template and the way to the
// periodical contents.
class PeriodicalWindow : public CatalogueWindow {
    Q_OBJECT
public:
    PeriodicalWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    // The editor as the window opens it (its session is this window's).
    PeriodicalEditor* editor();
    PeriodicalEditSession& session();
    bool repairPinyin(bool ask = true);

    // The contents: "期刊目录" (all articles), "添加目录" (the contents editor on a new
    // article of the current issue) and "目录管理" (the current issue's articles).
    void showAllContents();
    void addContents();
    void manageContents();
    // Set: called with the contents window once it holds its list, instead of showing it
    // modally (and before "添加目录" opens its editor).
    std::function<void(PeriodicalContentsWindow&)> contentsOpened;

protected:
    std::unique_ptr<RecordEditSession> makeSession() override;
    RecordEditor* makeEditor(RecordEditSession& session) override;

private:
    static CatalogueExtras extras(PeriodicalWindow* self);
    // The current issue's title and designation; none for an empty list.
    std::optional<std::pair<QString, QString>> currentIssue();
    void openContents(const std::function<void(PeriodicalContentsWindow&)>& prepare);
};

} // namespace cangshu
