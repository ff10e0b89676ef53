#pragma once
#include "RecordEditor.h"
#include "widgets/ListWindow.h"

#include <memory>

class QLabel;
class QPushButton;
class QTreeWidgetItem;

namespace cangshu {

class ClassTreeWidget;

// "音像制品管理": the audio-visual items (音像制品) beside their class tree and picture, with
// the record editor of the kind. In query mode the editing commands are hidden and a
// double-click opens nothing. No paging: every matching item is listed.
class AudioVisualWindow : public ListWindow {
    Q_OBJECT
public:
    AudioVisualWindow(Database& db, const Home& home, QWidget* parent = nullptr);

    static QStringList editingCommands();
    void setMode(ListMode mode);
    bool isManagement() const { return m_management; }
    // 一对一 = 1: the 在馆状态 column is shown and the copy counts are the desks' alone.
    void setOneToOne(bool oneToOne);
    void setKindCondition(const QString& condition) { m_kindCondition = condition; }

    ClassTreeWidget* classTree() const { return m_tree; }
    QLabel* picture() const { return m_picture; }
    // The editor as the window opens it, on the window's session.
    RecordEditor* editor();
    RecordEditSession& session();

    // The commands.
    void toggleClassTree();
    bool classClicked(QTreeWidgetItem* item);
    void addRecord();
    void changeRecord();
    bool deleteCurrent();
    void printLabels();
    void designLabels();
    qint64 currentId() const;
    int currentRow() const;

protected:
    void showEvent(QShowEvent* event) override;
    // Marked items with open loans are refused, inside the deletion's transaction.
    void beforeDeleteMarked(Database& db) override;

private:
    static ListWindowSpec declaration(AudioVisualWindow* self);
    void showCurrentPicture();
    void openEditor(const QString& title);
    QList<QVariantMap> listedRows();

    ClassTreeWidget* m_tree;
    QLabel* m_picture;
    QWidget* m_treePanel;
    QPushButton* m_treeButton;
    bool m_management = true;
    bool m_oneToOne = true;
    QString m_kindCondition;
    std::unique_ptr<RecordEditSession> m_session;
    RecordEditor* m_editor = nullptr;
};

} // namespace cangshu
