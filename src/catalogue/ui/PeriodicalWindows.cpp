/*
 * Registers two shell windows: the periodical catalogue window and the periodical editor opened on
 * its own. Each entry pairs a creator, which returns null when there is no database, with a
 * callback that prepares the created widget.
 */
#include "CatalogueWindows.h"
#include "PeriodicalWindow.h"
#include "ShellSettings.h"

namespace cangshu {

namespace {

// As the first base, SessionHolder is built before PeriodicalEditor gets a reference to its
// session, and it is destroyed after the editor.
struct SessionHolder {
    std::unique_ptr<PeriodicalEditSession> ownSession;
};

// The editor opened on its own (F8): it owns its session.
class StandalonePeriodicalEditor : private SessionHolder, public PeriodicalEditor {
public:
    StandalonePeriodicalEditor(ShellContext& c, QWidget* parent)
        : SessionHolder{std::make_unique<PeriodicalEditSession>(*c.db(), c.session.oneToOne == 1,
                                                                c.session.kindColumns)},
          PeriodicalEditor(*c.db(), c.home(), *ownSession, editorSettings(c), parent) {}
};

} // namespace

void addPeriodicalWindows(WindowFactories& factories) {
    factories.add(QStringLiteral("Periodicals"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new PeriodicalWindow(*c.db(), c.home(), parent) : nullptr;
                   },
                   [](ShellContext& c, QWidget* window, const Command&) {
                       // The cast relies on the window having come from the creator just above.
                       auto* w = static_cast<PeriodicalWindow*>(window);
                       w->setSettings(catalogueSettings(c));
                       w->setEditorSettings(editorSettings(c));
                   }});
    factories.add(QStringLiteral("PeriodicalEditor"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new StandalonePeriodicalEditor(c, parent) : nullptr;
                   },
                   [](ShellContext&, QWidget* window, const Command& command) {
                       auto* e = static_cast<StandalonePeriodicalEditor*>(window);
                       // The editor starts on a new record. Its title is the command's title, or
                       // the add title when that is empty.
                       e->session().beginInsert();
                       e->setWindowTitle(command.windowTitle.isEmpty()
                                             ? PeriodicalEditor::addTitle()
                                             : command.windowTitle);
                   }});
}

} // namespace cangshu
