/*
 * Registers two window factories: the audio-visual list under "Media" and its class tree under
 * "MediaClasses". Each entry pairs a creator, which returns nullptr when no database is open, with
 * a second function that takes the window and the command. For Media that function applies the
 * session's 一对一 flag, the kind condition and the mode every time, while MediaClasses leaves it
 * empty.
 */
#include "AudioVisualWindow.h"
#include "CatalogueWindows.h"
#include "ClassTreeWindow.h"

namespace cangshu {

void addAudioVisualWindows(WindowFactories& factories) {
    // Management and query share the window: the command's right tells the mode.
    factories.add(QStringLiteral("Media"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       return c.db() ? new AudioVisualWindow(*c.db(), c.home(), parent) : nullptr;
                   },
                   [](ShellContext& c, QWidget* window, const Command& command) {
                       // The cast relies on this entry's own creator having made the window.
                       auto* w = static_cast<AudioVisualWindow*>(window);
                       // Only a oneToOne value of exactly 1 counts as one-to-one.
                       w->setOneToOne(c.session.oneToOne == 1);
                       w->setKindCondition(c.session.kindColumns);
                       // Any gate other than Management opens the window in query mode.
                       w->setMode(command.gate == Gate::Management ? ListMode::Management
                                                                   : ListMode::Query);
                   }});
    factories.add(QStringLiteral("MediaClasses"),
                  {[](ShellContext& c, QWidget* parent) -> QWidget* {
                       if (!c.db())
                           return nullptr;
                       auto* w =
                           new ClassTreeWindow(*c.db(), c.home(), ClassScheme::audioVisual(),
                                               QStringLiteral("音像制品、电子出版物分类"), parent);
                       w->enableChoosing();
                       return w;
                   },
                   {}});
}

} // namespace cangshu
