/*
 * Holds what every reader desk window shares: the database, the item kind and the reader panel,
 * focus on the reader field, clearing on each showing, and the command set of desks that tick
 * rows.
 */
#include "ReaderDeskWindow.h"

#include "ReaderPanel.h"
#include "core/Database.h"
#include "widgets/Messages.h"

#include <QLineEdit>
#include <QShowEvent>
#include <QStyle>

namespace cangshu {

ReaderDeskWindow::ReaderDeskWindow(const QString& title, Database& db, const ItemKind& kind,
                                   ReaderPanel* reader, QWidget* parent)
    : CirculationFrame(title, parent), m_db(db), m_kind(kind), m_reader(reader) {}

void ReaderDeskWindow::setIdCardDevice(IdCardDevice* device) {
    m_reader->setIdCardDevice(device);
}

void ReaderDeskWindow::focusReaderField() {
    m_reader->numberField()->setFocus();
    m_reader->numberField()->selectAll(); // the next scan replaces it
}

void ReaderDeskWindow::showEvent(QShowEvent* event) {
    CirculationFrame::showEvent(event);
    // Shows that the window system makes itself, such as restoring a minimised window, keep the
    // desk as it was. Only a show() from the program reloads and clears.
    if (event->spontaneous())
        return;
    // prepareToShow runs first, so that on the lending desk the reader names are reloaded before
    // the window is cleared.
    prepareToShow();
    clearWindow();
}

void ReaderDeskWindow::resetReaderArea() {
    refreshClock();
    setOperatorName(operatorName());
    // clearAll also empties the reader number, which clearReader does not.
    m_reader->clearAll();
}

void ReaderDeskWindow::addTickingCommands(const QString& commitCaption, const QString& commitTip,
                                          const std::function<void()>& commit,
                                          const std::function<void(bool)>& tickAll) {
    addCommand(commitCaption, commit);
    addCommand(QStringLiteral("选中全部"), [tickAll] { tickAll(true); });
    addCommand(QStringLiteral("取消选中"), [tickAll] { tickAll(false); });
    addCommand(QStringLiteral("清空【F7】"), [this] { clearWindow(); });
    addCommand(QStringLiteral("关闭ESC"), [this] { close(); });
    addTool(QStyle::SP_DialogApplyButton, commitTip, commit);
    addTool(QStyle::SP_DialogNoButton, QStringLiteral("取消选中"), [tickAll] { tickAll(false); });
    addTool(QStyle::SP_DialogResetButton, QStringLiteral("清空"), [this] { clearWindow(); });
    addTool(QStyle::SP_DialogCloseButton, QStringLiteral("关闭"), [this] { close(); });
    addTool(QStyle::SP_DialogYesButton, QStringLiteral("选中全部"), [tickAll] { tickAll(true); });
}

} // namespace cangshu
