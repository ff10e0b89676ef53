/*
 * Registers the catalogue part's window factories and turns the login's session and startup values
 * into the settings those windows read. Each factory pairs a maker, which returns null when no
 * database is open, with a callback run at each showing that sets up the window it made. Book,
 * periodical and pre-catalogue windows are registered before the loop over all kinds, and the loop
 * only fills keys still free. Class-tree, publisher and withdrawal windows are added afterwards.
 */
#include "CatalogueWindows.h"

#include "BookWindow.h"
#include "ClassTreeWindow.h"
#include "PeriodicalWindow.h"
#include "PreCatalogueWindow.h"
#include "PublisherWindow.h"
#include "ShellSettings.h"

namespace cangshu {

CatalogueSettings catalogueSettings(const ShellContext& c) {
    // A fresh value per call, so a window sees login changes at its next showing.
    CatalogueSettings s;
    // ViewMode "0" is the reduced display; any other value shows everything.
    s.fullMode = c.startup->viewMode() != QStringLiteral("0");
    // Only exactly 1 counts as one-to-one; 0, 2 or any other value gives false.
    s.oneToOne = c.session.oneToOne == 1;
    s.kindCondition = c.session.kindColumns;
    s.operatorName = c.session.operatorName;
    return s;
}

RecordEditorSettings editorSettings(const ShellContext& c) {
    RecordEditorSettings s;
    // Like oneToOne, each startup flag is on only when it equals 1.
    s.masterLookup = c.startup->masterLookup() == 1;
    s.titleSearch = c.startup->titleSearch() == 1;
    s.kindCondition = c.session.kindColumns;
    // The lookups search the currently open database as the local library.
    s.lookup.library = c.db();
    s.lookup.remote = c.startup->remote.get();
    s.lookup.z3950 = z3950Target(c.startup->z3950);
    return s;
}

namespace {

// Listed as the first base so that its session is built before the editor base, which is handed a
// reference to it; base classes are constructed in declaration order, so swapping the bases would
// pass a reference to a session not yet made.
template <typename Session> struct SessionHolder { std::unique_ptr<Session> ownSession; };

// An editor with lookups of its own, opened on its own (新增书籍, F7): it owns its session.
template <typename Session, typename Editor>
class StandaloneEditor : private SessionHolder<Session>, public Editor {
public:
    // `this->ownSession` is needed because the holder is a dependent base of the template.
    StandaloneEditor(ShellContext& c, QWidget* parent)
        : SessionHolder<Session>{std::make_unique<Session>(*c.db(), c.session.oneToOne == 1,
                                                           c.session.kindColumns)},
          Editor(*c.db(), c.home(), *this->ownSession, editorSettings(c), parent) {}
};

// The record editor a kind declares, opened on its own.
class StandaloneRecordEditor : private SessionHolder<RecordEditSession>, public RecordEditor {
public:
    // The session takes the kind's record rules, and the editor takes the form the kind declares.
    StandaloneRecordEditor(ShellContext& c, const ItemKind& kind, QWidget* parent)
        : SessionHolder{std::make_unique<RecordEditSession>(
              *c.db(), kind, kind.recordRules, c.session.oneToOne == 1, c.session.kindColumns)},
          RecordEditor(*c.db(), c.home(), *ownSession, kind.editor, editorSettings(c), parent) {}
};

// An editor starts on a new record under the command's title, or the form's add title.
WindowFactory editorFactory(std::function<RecordEditor*(ShellContext&, QWidget*)> make) {
    // Both makers check the database before calling `make`, so a window is never made without one.
    return {[make](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? make(c, parent) : nullptr;
            },
            [](ShellContext&, QWidget* window, const Command& command) {
                // The cast holds because this callback only ever receives a window made by the
                // maker above, which returns a RecordEditor.
                auto* e = static_cast<RecordEditor*>(window);
                e->session().beginInsert();
                // An empty command title falls back to the form's add title.
                e->setWindowTitle(command.windowTitle.isEmpty() ? e->form().addTitle
                                                                : command.windowTitle);
            }};
}

// A catalogue window reads the login's settings at every showing; where management and query
// share it, the command's right tells the mode.
WindowFactory catalogueFactory(std::function<CatalogueWindow*(ShellContext&, QWidget*)> make) {
    return {[make](ShellContext& c, QWidget* parent) -> QWidget* {
                return c.db() ? make(c, parent) : nullptr;
            },
            [](ShellContext& c, QWidget* window, const Command& command) {
                // Settings are set again at every showing, so a window left open picks up the
                // current login's values.
                auto* w = static_cast<CatalogueWindow*>(window);
                w->setSettings(catalogueSettings(c));
                w->setEditorSettings(editorSettings(c));
                // Only a view that declares a query mode is switched; a Management gate gives
                // management, and any other gate gives query.
                if (w->view().queryMode)
                    w->setMode(command.gate == Gate::Management ? ListMode::Management
                                                                : ListMode::Query);
            }};
}

WindowFactory classWindow(const ClassScheme& scheme, bool choosing) {
    return {[scheme, choosing](ShellContext& c, QWidget* parent) -> QWidget* {
                // With no database open the factory returns null, as the catalogue factories do.
                if (!c.db())
                    return nullptr;
                auto* w =
                    new ClassTreeWindow(*c.db(), c.home(), scheme, scheme.windowTitle, parent);
                // Choosing is turned on once, when the window is made; the empty second callback
                // adds nothing at later showings.
                if (choosing)
                    w->enableChoosing();
                return w;
            },
            {}};
}

} // namespace

void addCatalogueWindows(WindowFactories& factories) {
    // The kinds whose windows do more than their declaration: the lookups of the book and
    // periodical editors, the periodical contents, the repairs.
    factories.add(ItemKind::books().catalogue.windowKey,
                  catalogueFactory([](ShellContext& c, QWidget* parent) {
                      return new BookWindow(*c.db(), c.home(), parent);
                  }));
    factories.add(ItemKind::books().windowKey("Editor"),
                  editorFactory([](ShellContext& c, QWidget* parent) {
                      return new StandaloneEditor<BookEditSession, BookEditor>(c, parent);
                  }));
    factories.add(ItemKind::periodicals().catalogue.windowKey,
                  catalogueFactory([](ShellContext& c, QWidget* parent) {
                      return new PeriodicalWindow(*c.db(), c.home(), parent);
                  }));
    factories.add(ItemKind::periodicals().windowKey("Editor"),
                  editorFactory([](ShellContext& c, QWidget* parent) {
                      return new StandaloneEditor<PeriodicalEditSession, PeriodicalEditor>(c,
                                                                                           parent);
                  }));
    factories.add(ItemKind::preCatalogue().catalogue.windowKey,
                  catalogueFactory([](ShellContext& c, QWidget* parent) {
                      return new PreCatalogueWindow(*c.db(), c.home(), parent);
                  }));
    // Every other kind: the catalogue window and the editor its declaration describes.
    for (const ItemKind* kind : ItemKind::all()) {
        const QString key = kind->catalogue.windowKey;
        // An empty key means the kind declares no catalogue window; a key already taken keeps the
        // window registered above, e.g. the book key keeps BookWindow.
        if (!key.isEmpty() && !factories.find(key))
            factories.add(key, catalogueFactory([kind](ShellContext& c, QWidget* parent) {
                              return new CatalogueWindow(*c.db(), c.home(), *kind, {}, parent);
                          }));
        const QString editorKey = kind->windowKey("Editor");
        // A kind whose editor declares no fields gets no standalone editor.
        if (!kind->editor.fields.isEmpty() && !factories.find(editorKey))
            factories.add(editorKey, editorFactory([kind](ShellContext& c, QWidget* parent) {
                              return new StandaloneRecordEditor(c, *kind, parent);
                          }));
    }

    // The audio-visual classes' window doubles as the editor's class picker.
    factories.add(QStringLiteral("BookClasses"), classWindow(ClassScheme::books(), false));
    factories.add(QStringLiteral("MediaClasses"), classWindow(ClassScheme::audioVisual(), true));
    factories.add(QStringLiteral("Publishers"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new PublisherWindow(*c.db(), parent) : nullptr;
                   },
                   [](ShellContext&, QWidget* window, const Command&) {
                       // Each showing through a command resets the publisher window out of picker
                       // mode.
                       static_cast<PublisherWindow*>(window)->setPickerMode(false);
                   }});
    addWithdrawalWindows(factories);
}

} // namespace cangshu
