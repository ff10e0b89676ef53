/*
 * Builds the editor from its RecordForm in a fixed order: the lookup group, the field grid (beside
 * the cover, or on a tab page with the cover on another), the option panel, and a bottom bar of
 * sequence radios, tools, save and cancel. Every editing widget is registered by column in
 * m_fields and by field-table row in m_defOf, and gets the dialog as its event filter; the key and
 * focus handling in the editor finds fields through these. Lookup, master and camera controls are
 * created disabled and recorded in m_placed, and the master buttons and camera button are also
 * kept separately, so that showEvent can show and enable them.
 */
#include "RecordEditor.h"

#include "widgets/WindowOpener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// The editor's widgets, built from its form; what they do is in RecordEditor.cpp.
namespace cangshu {

namespace {

// The caption doubles as the object name so that buttons can be found by name. Auto-default is off
// so that Enter in a field is left to the editor's key handling and presses no button.
QPushButton* makeButton(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

RecordEditor::RecordEditor(Database& db, const Home& home, RecordEditSession& session,
                           RecordForm form, RecordEditorSettings settings, QWidget* parent)
    : QDialog(parent), m_db(db), m_home(home), m_session(session), m_form(std::move(form)),
      m_settings(std::move(settings)) {
    setWindowTitle(m_form.addTitle);
    // The session is told the kind's picture folder as a full path under the home.
    if (!session.kind().pictureFolder.isEmpty())
        m_session.setPictureFolder(m_home.path(session.kind().pictureFolder));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(buildSearchGroup());

    auto* record = new QGroupBox(this);
    auto* recordLayout = new QHBoxLayout(record);
    auto* fieldsBox = new QWidget(record);
    buildFields(fieldsBox);
    recordLayout->addWidget(fieldsBox, 1);
    // Without a fields page the cover sits to the right of the fields, and only when the form
    // names a cover caption.
    if (m_form.fieldsPage.isEmpty()) {
        if (!m_form.coverCaption.isEmpty())
            recordLayout->addWidget(buildCover());
        layout->addWidget(record, 1);
    } else {
        // The fields keep their rows together at the top of their page.
        auto* grid = static_cast<QGridLayout*>(fieldsBox->layout());
        // An empty stretching row after the last one keeps the rows at the top.
        grid->setRowStretch(grid->rowCount(), 1);
        // m_pages exists before buildCover runs, which gives the cover its larger page size.
        m_pages = new QTabWidget(this);
        m_pages->addTab(record, m_form.fieldsPage);
        m_pages->addTab(buildCover(), m_form.picturePage);
        layout->addWidget(m_pages, 1);
    }
    layout->addWidget(buildOptions());

    // Bottom bar: 种次号 choice, tools, save and cancel.
    auto* bottom = new QHBoxLayout;
    auto* sequence = new QLabel(QStringLiteral("种次号："), this);
    m_rising = new QRadioButton(QStringLiteral("递增"), this);
    m_same = new QRadioButton(QStringLiteral("不变"), this);
    // Rising is the default, and the option boxes switch it to "不变".
    m_rising->setChecked(true);
    bottom->addWidget(sequence);
    bottom->addWidget(m_rising);
    bottom->addWidget(m_same);
    bottom->addSpacing(16);
    // A kind without a sequence column hides the whole choice; the radios still exist, so
    // saveOptions can read them.
    if (session.kind().sequenceColumn.isEmpty())
        for (QWidget* w : {static_cast<QWidget*>(sequence), static_cast<QWidget*>(m_rising),
                           static_cast<QWidget*>(m_same)})
            w->hide();
    if (session.kind().numbering) {
        QPushButton* width = makeButton(QStringLiteral("编号宽度"), this);
        connect(width, &QPushButton::clicked, this,
                [this] { openWindow(QStringLiteral("NumberSettings"), {}, this); });
        bottom->addWidget(width);
    }
    if (!m_form.copyExistingCaption.isEmpty()) {
        QPushButton* copy = makeButton(m_form.copyExistingCaption, this);
        connect(copy, &QPushButton::clicked, this, &RecordEditor::copyExistingRecord);
        bottom->addWidget(copy);
    }
    if (!m_form.masterCaption.isEmpty())
        bottom->addWidget(placeMasterButton(this));
    if (!m_form.copyNextCaption.isEmpty()) {
        m_copyNext = new QCheckBox(m_form.copyNextCaption, this);
        m_copyNext->setObjectName(m_form.copyNextCaption);
        bottom->addWidget(m_copyNext);
    }
    bottom->addStretch();
    m_saveButton = makeButton(QStringLiteral("保存信息(&S)"), this);
    m_cancelButton = makeButton(QStringLiteral("取消退出(&C)"), this);
    connect(m_saveButton, &QPushButton::clicked, this, &RecordEditor::save);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(m_saveButton);
    bottom->addWidget(m_cancelButton);
    layout->addLayout(bottom);
    // The filter lets Down and Up move between save, cancel and the lookup box.
    m_saveButton->installEventFilter(this);

    // F2 returns to the first search box from anywhere in the dialog.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, [this] {
        if (lookupBox())
            lookupBox()->setFocus();
    });
}

// Each placed control starts disabled and keeps its caption as a property, so placedControl can
// find it later; its Shown rule is recorded for showEvent.
QWidget* RecordEditor::placeControl(const PlacedControl& placed, QWidget* parent) {
    QWidget* w = nullptr;
    if (placed.checkBox)
        w = new QCheckBox(placed.caption, parent);
    else
        w = makeButton(placed.caption, parent);
    w->setEnabled(false);
    w->setProperty("caption", placed.caption);
    m_placed.append({w, placed.shown});
    return w;
}

// Returns the first control whose caption matches.
QWidget* RecordEditor::placedControl(const QString& caption) const {
    for (const auto& [w, shown] : m_placed)
        if (w->property("caption").toString() == caption)
            return w;
    return nullptr;
}

QWidget* RecordEditor::placeMasterButton(QWidget* parent) {
    // Placed with the MasterLookup rule, so it is visible only when the master lookup setting is
    // on.
    QWidget* w =
        placeControl({m_form.masterCaption, false, PlacedControl::Shown::MasterLookup}, parent);
    // It is wired and recorded for enabling only when the form names a master window key;
    // otherwise the button stays disabled.
    if (auto* button = qobject_cast<QPushButton*>(w); button && !m_form.masterWindowKey.isEmpty()) {
        connect(button, &QPushButton::clicked, this, &RecordEditor::searchMasterCatalogue);
        m_masterButtons << button;
    }
    return w;
}

QWidget* RecordEditor::buildSearchGroup() {
    auto* group = new QGroupBox(m_form.lookupCaption, this);
    auto* row = new QHBoxLayout(group);
    for (const RecordForm::SearchBox& def : m_form.searchBoxes) {
        auto* box = new QLineEdit(group);
        box->setPlaceholderText(def.hint);
        box->setToolTip(def.hint);
        // A null entry stands in for a plain label, so m_searchOptions stays index-aligned with
        // m_searchBoxes.
        if (def.option) {
            // Radio options within the group exclude each other.
            auto* option = new QRadioButton(def.label, group);
            option->setObjectName(def.label);
            row->addWidget(option);
            m_searchOptions << option;
        } else {
            row->addWidget(new QLabel(def.label, group));
            m_searchOptions << nullptr;
        }
        row->addWidget(box);
        box->installEventFilter(this);
        m_searchBoxes << box;
    }
    // The online searches come with the remote sources; their controls wait here disabled.
    for (const PlacedControl& placed : m_form.lookupControls)
        row->addWidget(placeControl(placed, group));
    if (!m_form.lookupStatus.isEmpty()) {
        m_lookupStatus = new QLabel(m_form.lookupStatus, group);
        row->addWidget(m_lookupStatus);
    }
    // A form without lookups has no group to show.
    group->setVisible(!m_form.searchBoxes.isEmpty() || !m_form.lookupControls.isEmpty() ||
                      !m_form.lookupStatus.isEmpty());
    return group;
}

QWidget* RecordEditor::buildEditor(const FormField& def, QWidget* box) {
    const QString column = def.column;
    switch (def.control) {
    case FieldControl::Edit: {
        auto* edit = new QLineEdit(box);
        // textEdited fires only for user edits, so loadFields' setText does not store anything
        // here.
        connect(edit, &QLineEdit::textEdited, this, [this, column] { storeField(column); });
        return edit;
    }
    case FieldControl::Dictionary:
    case FieldControl::FixedList: {
        auto* combo = new QComboBox(box);
        combo->setEditable(true);
        // Typed text is not added to the list; activated means the user chose an item, which is
        // stored and followed by a move to the next field.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(def.items);
        const QString next = def.next;
        connect(combo, &QComboBox::currentTextChanged, this,
                [this, column] { storeField(column); });
        connect(combo, &QComboBox::activated, this, [this, column, next] {
            storeField(column);
            focusField(next);
        });
        return combo;
    }
    case FieldControl::Memo: {
        auto* memo = new QPlainTextEdit(box);
        // Tab leaves the memo, since Enter there types new lines.
        memo->setTabChangesFocus(true);
        memo->setFixedHeight(52);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, column] { storeField(column); });
        return memo;
    }
    case FieldControl::Date: {
        auto* date = new QDateEdit(box);
        // The calendar popup lets the date be picked, and dateChanged stores every change.
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        connect(date, &QDateEdit::dateChanged, this, [this, column] { storeField(column); });
        return date;
    }
    }
    return nullptr;
}

// The field with its picker button or hint beside it.
QWidget* RecordEditor::buildAid(const FormField& def, QWidget* editor, QWidget* box) {
    // FieldAid::None returns the editor itself; every other aid is placed after the editor in a
    // cell where the editor takes the stretch.
    QWidget* aid = nullptr;
    switch (def.aid) {
    case FieldAid::None:
        return editor;
    case FieldAid::IssueNumber: {
        QPushButton* b = makeButton(QStringLiteral("自动编号"), box);
        connect(b, &QPushButton::clicked, this, &RecordEditor::issueNumber);
        aid = b;
        break;
    }
    case FieldAid::PublisherPicker: {
        QPushButton* b = makeButton(QStringLiteral("…"), box);
        b->setObjectName(QStringLiteral("选择出版社"));
        connect(b, &QPushButton::clicked, this, &RecordEditor::pickPublisher);
        aid = b;
        break;
    }
    case FieldAid::ClassPicker: {
        QPushButton* b = makeButton(QStringLiteral("…"), box);
        b->setObjectName(QStringLiteral("选择分类"));
        connect(b, &QPushButton::clicked, this, &RecordEditor::pickClass);
        aid = b;
        break;
    }
    case FieldAid::EnterHint:
        aid = new QLabel(QStringLiteral("回车修改"), box);
        break;
    case FieldAid::FileName: {
        QPushButton* b = makeButton(QStringLiteral("…"), box);
        b->setObjectName(QStringLiteral("选择文件"));
        const QString column = def.column;
        connect(b, &QPushButton::clicked, this, [this, column] { chooseFileName(column); });
        aid = b;
        break;
    }
    }
    auto* cell = new QWidget(box);
    auto* h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(editor, 1);
    aid->setParent(cell);
    // The aid never takes focus, so Tab and the Enter chain skip it.
    aid->setFocusPolicy(Qt::NoFocus);
    h->addWidget(aid);
    return cell;
}

// Each field takes two grid columns, label then editor, with perRow fields to a row and perRow
// forced to at least 1.
void RecordEditor::buildFields(QWidget* box) {
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    const int perRow = std::max(m_form.fieldsPerRow, 1);
    // The memos are counted first so that the last row can be split evenly among them.
    int memos = 0;
    for (const FormField& def : m_form.fields)
        memos += def.control == FieldControl::Memo ? 1 : 0;
    int index = 0;
    int row = 0;
    int memo = 0;
    for (int i = 0; i < m_form.fields.size(); ++i) {
        const FormField& def = m_form.fields.at(i);
        QWidget* editor = buildEditor(def, box);
        editor->setObjectName(def.column);
        // Wide enough for a usual publisher's name ("人民文学出版社") or ISBN.
        if (def.control != FieldControl::Memo)
            editor->setMinimumWidth(
                editor->fontMetrics().horizontalAdvance(QStringLiteral("人民文学出版社")) + 24);
        if (def.ink != FieldInk::Plain) {
            QFont bold = editor->font();
            bold.setBold(true);
            editor->setFont(bold);
            editor->setStyleSheet(def.ink == FieldInk::Red ? "color: #c00000;" : "color: #0030c0;");
        }
        if (def.tinted)
            editor->setStyleSheet(editor->styleSheet() + "background: #fff8e0;");
        if (!def.toolTip.isEmpty())
            editor->setToolTip(def.toolTip);
        editor->installEventFilter(this);
        m_fields.insert(def.column, editor);
        m_defOf.insert(editor, i);

        auto* label = new QLabel(def.label, box);
        label->setBuddy(editor);
        if (def.control == FieldControl::Memo) {
            // The memos share the last row, each an equal part of it.
            const int width = perRow * 2 / memos;
            if (memo == 0)
                row = (index + perRow - 1) / perRow;
            grid->addWidget(label, row, memo * width);
            grid->addWidget(editor, row, memo * width + 1, 1, width - 1);
            ++memo;
            continue;
        }
        // index counts only non-memo fields, so with perRow 3 the fifth field (index 4) lands in
        // row 1, columns 2 and 3.
        row = index / perRow;
        const int col = (index % perRow) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(buildAid(def, editor, box), row, col + 1);
        ++index;
    }
    // Only the editor columns stretch, so the labels keep their natural width.
    for (int c = 0; c < perRow; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);

    auto* checks = new QHBoxLayout;
    if (!m_form.recallIsbnCaption.isEmpty()) {
        // The recall boxes start checked, so recall is offered on Enter until the user turns it
        // off.
        m_recallIsbn = new QCheckBox(m_form.recallIsbnCaption, box);
        m_recallIsbn->setChecked(true);
        checks->addWidget(m_recallIsbn);
    }
    if (!m_form.recallTitleCaption.isEmpty()) {
        m_recallTitle = new QCheckBox(m_form.recallTitleCaption, box);
        m_recallTitle->setChecked(true);
        checks->addWidget(m_recallTitle);
    }
    checks->addStretch();
    // The recall boxes go in the row after the last used one, across all the columns.
    grid->addLayout(checks, row + 1, 0, 1, perRow * 2);
}

QWidget* RecordEditor::buildCover() {
    auto* panel = new QGroupBox(m_form.coverCaption, this);
    auto* v = new QVBoxLayout(panel);
    m_cover = new QLabel(panel);
    m_cover->setObjectName(QStringLiteral("picture"));
    // On a page of its own the picture has the room of the page.
    m_cover->setFixedSize(m_pages ? QSize(360, 300) : QSize(150, 200));
    m_cover->setAlignment(Qt::AlignCenter);
    m_cover->setFrameShape(QFrame::StyledPanel);
    // The filter turns a click on the picture into the enlarged view.
    m_cover->installEventFilter(this);
    v->addWidget(m_cover, 0, Qt::AlignHCenter);
    auto* buttons = new QGridLayout;
    QPushButton* choose = makeButton(QStringLiteral("选择图片"), panel);
    QPushButton* clear = makeButton(QStringLiteral("取消图片"), panel);
    connect(choose, &QPushButton::clicked, this, &RecordEditor::chooseCover);
    connect(clear, &QPushButton::clicked, this, &RecordEditor::clearCover);
    buttons->addWidget(choose, 0, 0);
    buttons->addWidget(clear, 0, 1);
    QList<QWidget*> all{choose, clear};
    // The enlarged view and the camera go with the covers of the catalogue proper.
    if (!m_form.cameraCaption.isEmpty()) {
        QPushButton* enlarge = makeButton(QStringLiteral("放大图片"), panel);
        // The camera button starts disabled, and showEvent enables it when its window can be
        // opened.
        QWidget* camera = placeControl({m_form.cameraCaption}, panel);
        if (auto* button = qobject_cast<QPushButton*>(camera)) {
            connect(button, &QPushButton::clicked, this, &RecordEditor::openCamera);
            m_cameraButton = button;
        }
        connect(enlarge, &QPushButton::clicked, this, &RecordEditor::enlargeCover);
        buttons->addWidget(enlarge, 1, 0);
        buttons->addWidget(camera, 1, 1);
        all << enlarge << camera;
    }
    v->addLayout(buttons);
    if (m_form.masterBesideCover) {
        QWidget* master = placeMasterButton(panel);
        v->addWidget(master);
        all << master;
    }
    v->addStretch();
    // The picture buttons take no focus, keeping the keyboard on the fields.
    for (QWidget* b : all)
        b->setFocusPolicy(Qt::NoFocus);
    return panel;
}

QWidget* RecordEditor::buildOptions() {
    // The panel is always created, so m_options is never null for saveOptions and showEvent; a
    // form without options gets it empty and hidden.
    m_options = new QGroupBox(this);
    auto* row = new QHBoxLayout(m_options);
    if (!m_form.optionsPanel) {
        m_options->hide();
        return m_options;
    }
    auto addBox = [&](const QString& caption) {
        auto* box = new QCheckBox(caption, m_options);
        box->setObjectName(caption);
        m_optionBoxes << box;
        row->addWidget(box);
        connect(box, &QCheckBox::toggled, this,
                [this, box](bool checked) { optionToggled(box, checked); });
        return box;
    };
    // The order of these boxes is the index order that saveOptions reads.
    addBox(QStringLiteral("书籍为复本："));
    m_copies = new QSpinBox(m_options);
    // Both counts range over 0 to 999 and start at 2.
    m_copies->setRange(0, 999);
    m_copies->setValue(2);
    row->addWidget(m_copies);
    addBox(QStringLiteral("复制本书"));
    addBox(QStringLiteral("书籍为卷或集："));
    m_volumes = new QSpinBox(m_options);
    m_volumes->setRange(0, 999);
    m_volumes->setValue(2);
    row->addWidget(m_volumes);
    m_unit = new QComboBox(m_options);
    m_unit->setEditable(true);
    m_unit->addItems({QStringLiteral("卷"), QStringLiteral("集"), QStringLiteral("册")});
    row->addWidget(m_unit);
    addBox(QStringLiteral("书籍为上、下册录入"));
    addBox(QStringLiteral("书籍为上、中、下册录入"));
    row->addStretch();
    return m_options;
}

} // namespace cangshu
