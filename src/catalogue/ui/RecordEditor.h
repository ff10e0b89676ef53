#pragma once
#include "catalogue/RecordEditSession.h"
#include "core/Home.h"
#include "core/RecordForm.h"
#include "lookup/IsbnLookup.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace cangshu {

// Asked before a picture file replaces another of the same name in the picture folder.
inline const QString kCoverNameTaken =
    QStringLiteral("图片文件夹中已经存在同名图片“%1”，是否覆盖？");

// What the editor needs to know of the configuration.
struct RecordEditorSettings {
    bool masterLookup = false; // "超强版" buttons shown
    bool titleSearch = false;  // the cover search button shown
    QString kindCondition = QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN");
    LookupSources lookup; // where the ISBN search looks
};

// A record editor: one row of a kind's item table through a session that the caller has put
// into insert (the form's add title) or edit (its change title) state. Keyboard first: Enter
// moves on through the fields as the form's field table says, doing each field's lookup on
// the way.
class RecordEditor : public QDialog {
    Q_OBJECT
public:
    RecordEditor(Database& db, const Home& home, RecordEditSession& session, RecordForm form,
                 RecordEditorSettings settings, QWidget* parent = nullptr);

    const RecordForm& form() const { return m_form; }
    RecordEditSession& session() { return m_session; }
    // The editing widget of a column (QLineEdit, QComboBox, QPlainTextEdit or QDateEdit).
    QWidget* field(const QString& column) const { return m_fields.value(column); }
    QLineEdit* lookupBox() const { return m_searchBoxes.value(0); }
    // The lookup group's boxes in the form's order; null past the last.
    QLineEdit* searchBox(int index) const { return m_searchBoxes.value(index); }
    // The second search box (the title search); null when the form has one box only.
    QLineEdit* titleLookupBox() const { return m_searchBoxes.value(1); }
    // The radio option before a search box, null when its label is plain text.
    QRadioButton* searchOption(int index) const { return m_searchOptions.value(index); }
    QWidget* optionsPanel() const { return m_options; }
    QCheckBox* option(const QString& caption) const;
    QRadioButton* sequenceRising() const { return m_rising; }
    QRadioButton* sequenceSame() const { return m_same; }
    QSpinBox* copiesCount() const { return m_copies; }
    bool saved() const { return m_session.saved(); }
    // The tab pages of a form that has them; null otherwise.
    QTabWidget* pages() const { return m_pages; }
    QLabel* picture() const { return m_cover; }

    // The commands, for the buttons, the keys and tests.
    bool save();
    void issueNumber();
    void pickClass();
    void pickPublisher();
    void copyExistingRecord();
    void searchMasterCatalogue();
    void chooseCover();
    void clearCover();
    void enlargeCover();
    // "视频拍照": the workstation's camera window, saving under the number in the number field.
    void openCamera();
    // A picture the camera saved for this record becomes its cover.
    void takeCameraPicture(const QString& jpegFile, const QByteArray& jpeg);
    // The file dialog beside a file-name field: the chosen file's name without its folder.
    void chooseFileName(const QString& column);
    void setFileName(const QString& column, const QString& path);
    SaveOptions saveOptions() const;

protected:
    // A lookup control placed by the form, by caption; null when the form has none.
    QWidget* placedControl(const QString& caption) const;
    QLabel* lookupStatus() const { return m_lookupStatus; }
    const RecordEditorSettings& settings() const { return m_settings; }
    // The columns of a record found by a lookup go into the edited one.
    void fillFound(const QVariantMap& columns);
    void focusField(const QString& column);
    // Enter on a text in the first search box: true when the editor searched it.
    virtual bool searchTyped() { return false; }
    // Enter in the second search box: true when the editor searched it.
    virtual bool searchTitleTyped() { return false; }
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFields(QWidget* box);
    QWidget* buildEditor(const FormField& def, QWidget* box);
    QWidget* buildAid(const FormField& def, QWidget* editor, QWidget* box);
    QWidget* buildSearchGroup();
    QWidget* buildOptions();
    QWidget* buildCover();
    QWidget* placeControl(const PlacedControl& placed, QWidget* parent);
    QWidget* placeMasterButton(QWidget* parent);
    void fillDictionaries();
    void loadFields();
    void storeField(const QString& column);
    void enterPressed(const FormField& def);
    void optionToggled(QCheckBox* box, bool checked);
    void showCover();
    bool recall(RecallBy by);
    bool recallChecked(const QCheckBox* box) const;

    Database& m_db;
    Home m_home;
    RecordEditSession& m_session;
    RecordForm m_form;
    RecordEditorSettings m_settings;
    QHash<QString, QWidget*> m_fields;
    QHash<QObject*, int> m_defOf; // editing widget -> its row of the field table
    bool m_loading = false;
    QList<QLineEdit*> m_searchBoxes;
    QList<QRadioButton*> m_searchOptions;
    QCheckBox* m_recallIsbn = nullptr;
    QCheckBox* m_recallTitle = nullptr;
    QWidget* m_options = nullptr;
    QList<QCheckBox*> m_optionBoxes;
    QCheckBox* m_copyNext = nullptr;
    QSpinBox* m_copies = nullptr;
    QSpinBox* m_volumes = nullptr;
    QComboBox* m_unit = nullptr;
    QRadioButton* m_rising = nullptr;
    QRadioButton* m_same = nullptr;
    QLabel* m_cover = nullptr;
    QTabWidget* m_pages = nullptr;
    QList<std::pair<QWidget*, PlacedControl::Shown>> m_placed;
    QList<QWidget*> m_masterButtons;
    QPushButton* m_cameraButton = nullptr;
    bool m_cameraOpen = false;
    QLabel* m_lookupStatus = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace cangshu
