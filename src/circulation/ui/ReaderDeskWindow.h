#pragma once
#include "circulation/DeskSettings.h"
#include "core/Outcome.h"
#include "widgets/CirculationFrame.h"

#include <functional>
#include <memory>
#include <optional>

namespace cangshu {

class IdCardDevice;
class ReaderPanel;
struct ItemKind;

// A circulation desk of one item kind that starts from a reader: the reader panel with its
// card reader, the reader field's key and a window cleared each time it is shown; its calls of
// the desk run guarded (widgets/ActionGuard), database failures shown instead of thrown.
class ReaderDeskWindow : public CirculationFrame {
    Q_OBJECT
public:
    void setIdCardDevice(IdCardDevice* device);
    ReaderPanel* readerPanel() const { return m_reader; }

    // The parameters and operator of the current login; empties the desk.
    virtual void setSettings(DeskSettings settings) = 0;
    // Empties the desk and the window for the next reader.
    virtual void clearWindow() = 0;

protected:
    ReaderDeskWindow(const QString& title, Database& db, const ItemKind& kind, ReaderPanel* reader,
                     QWidget* parent = nullptr);

    void focusReaderField() override;
    void clearDesk() override { clearWindow(); }
    void showEvent(QShowEvent* event) override;
    // What a desk does before it is cleared on being shown.
    virtual void prepareToShow() {}

    // The clock, the operator and the reader panel as for a new reader.
    void resetReaderArea();
    // The commands and tool buttons of a desk that works on ticked rows.
    void addTickingCommands(const QString& commitCaption, const QString& commitTip,
                            const std::function<void()>& commit,
                            const std::function<void(bool)>& tickAll);

    Database& m_db;
    const ItemKind& m_kind;
    ReaderPanel* const m_reader;
};

// A reader desk over its logic (LendingDesk, RenewalDesk, ReturnDesk), made anew for the
// parameters and operator of each login.
template <typename Desk> class DeskWindow : public ReaderDeskWindow {
public:
    const Desk& desk() const { return *m_desk; }
    void setSettings(DeskSettings settings) override {
        setOperatorName(settings.operatorName);
        m_desk = std::make_unique<Desk>(m_db, m_kind, std::move(settings));
        settingsChanged();
        clearWindow();
    }

protected:
    using ReaderDeskWindow::ReaderDeskWindow;
    // What else follows the login's operator.
    virtual void settingsChanged() {}

    std::unique_ptr<Desk> m_desk;
};

} // namespace cangshu
