/*
 * A dialog for adding or changing one reader, driven mainly from the keyboard. buildUi creates
 * each field and records it in m_fields under its column name. Every later lookup goes through
 * that map: fill, collect, focusField, the arrow map and the event filter. fill copies a
 * ReaderRecord into the widgets, and collect builds a record back from them on top of the loaded
 * one. save stores it under an action guard and then either starts a fresh record or closes. The
 * card readers, the ID-card reader, the camera and the photo file chooser all write into the same
 * fields.
 */
#include "ReaderEditor.h"

#include "CameraWindow.h"
#include "ReaderTypesWindow.h"
#include "core/Dictionary.h"
#include "core/Numbering.h"
#include "readers/Photos.h"
#include "widgets/ActionGuard.h"
#include "widgets/Messages.h"
#include "widgets/WindowOpener.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cangshu {

namespace {

const QDate noDate(1900, 1, 1); // a date editor at its minimum shows and means "no date"

// These two columns are named in several places (fill, collect, setUnlimitedCard, the arrow map,
// the style loop), so each is defined once.
const QString unlimitedColumn = QStringLiteral("无限制");
const QString expiryColumn = QStringLiteral("截止日期");

// Turns the sentinel back into an invalid QDate. For example, a birth field left at 1900-01-01
// collects as no date, while any other day passes through unchanged.
QDate dateOf(const QDateEdit* e) {
    return e->date() == noDate ? QDate() : e->date();
}

} // namespace

ReaderEditor::ReaderEditor(const ReadersUiContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    // No close box: leaving goes through "取消退出(&C)" or Esc.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    // buildUi must run first, because startNew fills widgets it finds through m_fields, and the
    // map is empty until then.
    buildUi();
    startNew();
}

// Each typed accessor returns null when the column is unknown or its widget is of another kind,
// since qobject_cast then fails.
QLineEdit* ReaderEditor::lineEdit(const QString& column) const {
    return qobject_cast<QLineEdit*>(m_fields.value(column));
}
QComboBox* ReaderEditor::comboBox(const QString& column) const {
    return qobject_cast<QComboBox*>(m_fields.value(column));
}
QDateEdit* ReaderEditor::dateEdit(const QString& column) const {
    return qobject_cast<QDateEdit*>(m_fields.value(column));
}
// Buttons are found by object name, which makeButton sets to the caption with its mnemonic
// included, e.g. "保存信息(&S)".
QPushButton* ReaderEditor::button(const QString& caption) const {
    return findChild<QPushButton*>(caption);
}

void ReaderEditor::buildUi() {
    auto* form = new QFormLayout;
    // Auto-default is turned off so that Enter in a field never presses a button. The object name
    // is what button() searches for.
    const auto makeButton = [this](const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        return b;
    };
    // The field helpers register each widget under its column name. That name is the only key
    // fill, collect, focusField and the arrow map use, so a misspelt column leaves the field out
    // of all of them.
    const auto line = [&](const QString& column) {
        auto* e = new QLineEdit(this);
        m_fields.insert(column, e);
        return e;
    };
    const auto combo = [&](const QString& column, const QStringList& items, bool editable) {
        auto* c = new QComboBox(this);
        c->setEditable(editable);
        c->addItems(items);
        m_fields.insert(column, c);
        return c;
    };
    // The minimum date means empty: the special value text, a single space, is displayed instead
    // of 1900-01-01.
    const auto date = [&](const QString& column) {
        auto* d = new QDateEdit(this);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setMinimumDate(noDate);
        d->setSpecialValueText(QStringLiteral(" "));
        m_fields.insert(column, d);
        return d;
    };
    // The field takes the row's stretch and never gets narrower than 200 pixels; the buttons keep
    // their preferred size.
    const auto withButtons = [&](QWidget* field, std::initializer_list<QPushButton*> buttons) {
        auto* row = new QHBoxLayout;
        field->setMinimumWidth(200);
        row->addWidget(field, 1);
        for (QPushButton* b : buttons) {
            b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            row->addWidget(b);
        }
        return row;
    };

    QPushButton* issue = makeButton(QStringLiteral("自动编号"));
    QPushButton* read = makeButton(QStringLiteral("读卡"));
    QPushButton* write = makeButton(QStringLiteral("写卡"));
    form->addRow(QStringLiteral("读者编号："),
                 withButtons(line(QStringLiteral("读者编号")), {issue, read, write}));
    QPushButton* idCard = makeButton(QStringLiteral("读身份证"));
    form->addRow(QStringLiteral("身份证号："),
                 withButtons(line(QStringLiteral("身份证号")), {idCard}));
    form->addRow(QStringLiteral("读者姓名："), line(QStringLiteral("读者姓名")));
    QPushButton* types = makeButton(QStringLiteral("…"));
    types->setMaximumWidth(40);
    types->setToolTip(QStringLiteral("选择读者类型"));
    form->addRow(QStringLiteral("读者类型："),
                 withButtons(line(QStringLiteral("读者类型")), {types}));
    QComboBox* gender =
        combo(QStringLiteral("读者性别"), {QStringLiteral("男"), QStringLiteral("女")}, false);
    form->addRow(QStringLiteral("读者性别："), gender);
    // This combo is editable and starts with no items; fill loads the department dictionary into
    // it.
    QComboBox* department = combo(QStringLiteral("单位部门"), {}, true);
    form->addRow(QStringLiteral("单位部门："), department);
    form->addRow(QStringLiteral("押金金额："), line(QStringLiteral("押金金额")));
    form->addRow(QStringLiteral("出生日期："), date(QStringLiteral("出生日期")));
    form->addRow(QStringLiteral("办证日期："), date(QStringLiteral("办证日期")));
    QComboBox* unlimited =
        combo(unlimitedColumn, {QStringLiteral("否"), QStringLiteral("是")}, false);
    form->addRow(QStringLiteral("无截止日期："), unlimited);
    form->addRow(QStringLiteral("截止日期："), date(expiryColumn));
    form->addRow(QStringLiteral("联系电话："), line(QStringLiteral("联系电话")));
    form->addRow(QStringLiteral("电子邮件："), line(QStringLiteral("电子邮件")));
    form->addRow(QStringLiteral("联系地址："), line(QStringLiteral("联系地址")));
    form->addRow(QStringLiteral("读者状态："),
                 combo(QStringLiteral("读者状态"),
                       {QStringLiteral("正常"), QStringLiteral("挂失"), QStringLiteral("注销")},
                       false));
    // Remarks are multi-line, and Tab leaves the box instead of inserting a tab. The box is
    // registered like the other fields, so the event filter watches it too.
    m_remarks = new QPlainTextEdit(this);
    m_remarks->setTabChangesFocus(true);
    m_remarks->setMaximumHeight(70);
    m_fields.insert(QStringLiteral("备注信息"), m_remarks);
    form->addRow(QStringLiteral("备注信息："), m_remarks);

    m_photoLabel = new QLabel(QStringLiteral("此处为照片"), this);
    m_photoLabel->setFixedSize(150, 200);
    m_photoLabel->setAlignment(Qt::AlignCenter);
    m_photoLabel->setFrameShape(QFrame::Box);
    QPushButton* pickPhoto = makeButton(QStringLiteral("选择照片"));
    QPushButton* dropPhoto = makeButton(QStringLiteral("取消照片"));
    QPushButton* camera = makeButton(QStringLiteral("视频照相"));
    auto* photoColumn = new QVBoxLayout;
    photoColumn->addWidget(m_photoLabel);
    photoColumn->addWidget(pickPhoto);
    photoColumn->addWidget(dropPhoto);
    photoColumn->addWidget(camera);
    photoColumn->addStretch();

    QPushButton* save = makeButton(QStringLiteral("保存信息(&S)"));
    QPushButton* cancel = makeButton(QStringLiteral("取消退出(&C)"));
    QPushButton* widths = makeButton(QStringLiteral("设置编号宽度"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(widths);
    bottom->addStretch();
    bottom->addWidget(save);
    bottom->addWidget(cancel);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(photoColumn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);

    connect(issue, &QPushButton::clicked, this, &ReaderEditor::issueNumber);
    connect(read, &QPushButton::clicked, this, &ReaderEditor::readCard);
    connect(write, &QPushButton::clicked, this, &ReaderEditor::writeCard);
    connect(idCard, &QPushButton::clicked, this, &ReaderEditor::readIdCard);
    connect(types, &QPushButton::clicked, this, &ReaderEditor::chooseType);
    // Picking from the gender or department list moves focus on to the next field of the form.
    connect(gender, &QComboBox::activated, this,
            [this] { focusField(QStringLiteral("单位部门")); });
    connect(department, &QComboBox::activated, this,
            [this] { focusField(QStringLiteral("押金金额")); });
    // activated is emitted only for a user's choice. fill's setCurrentText therefore does not
    // reset the expiry date of a loaded reader.
    connect(unlimited, &QComboBox::activated, this,
            [this, unlimited] { setUnlimitedCard(unlimited->currentText()); });
    // The file dialog starts in the home's cover folder. A cancelled dialog returns an empty path,
    // and the photo stays as it was.
    connect(pickPhoto, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("选择照片"), m_context.home.coverFolder(),
            QStringLiteral(
                "All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"));
        if (!path.isEmpty())
            choosePhotoFile(path);
    });
    connect(dropPhoto, &QPushButton::clicked, this, &ReaderEditor::clearPhoto);
    connect(camera, &QPushButton::clicked, this, &ReaderEditor::openCamera);
    connect(save, &QPushButton::clicked, this, &ReaderEditor::save);
    connect(cancel, &QPushButton::clicked, this, &ReaderEditor::reject);
    connect(widths, &QPushButton::clicked, this, &ReaderEditor::openNumberSettings);

    // Up and Down walk the fields in the form's order.
    const QStringList chain{
        QStringLiteral("读者编号"), QStringLiteral("身份证号"), QStringLiteral("读者姓名"),
        QStringLiteral("读者类型"), QStringLiteral("读者性别"), QStringLiteral("押金金额"),
        QStringLiteral("出生日期"), QStringLiteral("办证日期"), unlimitedColumn,
        QStringLiteral("联系电话"), QStringLiteral("电子邮件"), QStringLiteral("联系地址"),
        QStringLiteral("读者状态")};
    // Each field in the chain is mapped to its (previous, next) pair, with null at both ends. So
    // Up on 读者编号 and Down on 读者状态 go nowhere.
    for (int i = 0; i < chain.size(); ++i)
        m_arrows.insert(m_fields.value(chain[i]),
                        {i > 0 ? m_fields.value(chain[i - 1]) : nullptr,
                         i + 1 < chain.size() ? m_fields.value(chain[i + 1]) : nullptr});
    // The department is not in the chain, so Up from the deposit is pointed at it. The department
    // itself has no entry, and its drop-down keeps its own arrow keys.
    m_arrows[m_fields.value(QStringLiteral("押金金额"))].first =
        m_fields.value(QStringLiteral("单位部门"));
    // The expiry date has its own entry, between the unlimited-card choice and the phone. The
    // chain itself links 无截止日期 directly to 联系电话.
    m_arrows.insert(m_fields.value(expiryColumn),
                    {m_fields.value(unlimitedColumn), m_fields.value(QStringLiteral("联系电话"))});

    const QString aqua = QStringLiteral(":focus { background-color: aqua; }");
    for (const QString& c :
         {QStringLiteral("押金金额"), QStringLiteral("出生日期"), QStringLiteral("办证日期"),
          unlimitedColumn, expiryColumn, QStringLiteral("联系电话"), QStringLiteral("电子邮件"),
          QStringLiteral("联系地址"), QStringLiteral("读者状态")}) {
        QWidget* w = m_fields.value(c);
        // The selector is prefixed with the widget's class name, e.g. "QLineEdit:focus {…}". This
        // limits the aqua focus colour to widgets of the field's own class.
        w->setStyleSheet(QString::fromLatin1(w->metaObject()->className()) + aqua);
    }
    // Keys reach the edit box inside a drop-down or date editor first: watch those too.
    for (QWidget* w : std::as_const(m_fields)) {
        // The dialog filters both the field and any line edit inside it. A key typed into an
        // editable combo or a date editor arrives at that inner edit.
        w->installEventFilter(this);
        for (QLineEdit* inner : w->findChildren<QLineEdit*>())
            inner->installEventFilter(this);
    }
}

bool ReaderEditor::eventFilter(QObject* watched, QEvent* event) {
    QWidget* w = qobject_cast<QWidget*>(watched);
    // A double click on the number field issues a new number and is consumed.
    if (event->type() == QEvent::MouseButtonDblClick && w == field(QStringLiteral("读者编号"))) {
        issueNumber();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt and Ctrl combinations go to the default handling, so Alt mnemonics such as &S and &C
        // still reach their buttons.
        if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
            return QDialog::eventFilter(watched, event);
        // An edit box inside a field stands for the field.
        const QList<QWidget*> fields = m_fields.values();
        if (w && !fields.contains(w) && fields.contains(w->parentWidget()))
            w = w->parentWidget();
        // Only widgets that have an entry in m_arrows use Up and Down here; other widgets keep
        // their usual arrow behaviour.
        const auto arrows = m_arrows.constFind(w);
        if (arrows != m_arrows.constEnd() &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            QWidget* next = key->key() == Qt::Key_Up ? arrows->first : arrows->second;
            if (next && next->isEnabled())
                next->setFocus();
            else if (next == m_fields.value(expiryColumn)) // disabled: skip it
                focusField(QStringLiteral("联系电话"));
            // The arrow key is consumed even when there is no neighbour to move to.
            return true;
        }
        // Enter in a one-line field moves on, so that a scanner's Enter does not save.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && w != m_remarks &&
            fields.contains(w)) {
            // Focus moves along the dialog's tab focus chain, not along the arrow map.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Every showing clears savedNumber, so the caller only reads a number stored during this showing.
void ReaderEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_savedNumber.clear();
    focusField(QStringLiteral("读者编号"));
}

// A column with no field is ignored, which matters when a save outcome names a focus column. Line
// edits get their text selected, so typing replaces it.
void ReaderEditor::focusField(const QString& column) {
    if (QWidget* w = m_fields.value(column)) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
    }
}

void ReaderEditor::fill(const ReaderRecord& r) {
    m_record = r;
    // Both copies start equal. m_record is the base collect builds on, carrying fields that have
    // no widget. m_loaded stays as it was loaded, for saveReaderChanges to compare against.
    m_loaded = r;
    QComboBox* department = comboBox(QStringLiteral("单位部门"));
    // The department list is reloaded on every fill, so new dictionary entries appear. The
    // reader's own department is set as text afterwards, even when it is not in the list.
    department->clear();
    try {
        department->addItems(dictionaryValues(*m_context.db, QStringLiteral("单位部门")));
    } catch (const DatabaseError&) {
        // An older database without the dictionary: the department is typed.
    }
    lineEdit(QStringLiteral("读者编号"))->setText(r.number);
    lineEdit(QStringLiteral("身份证号"))->setText(r.idNumber);
    lineEdit(QStringLiteral("读者姓名"))->setText(r.name);
    lineEdit(QStringLiteral("读者类型"))->setText(r.type);
    // Any value other than 女 shows as 男, so an empty gender becomes index 0.
    comboBox(QStringLiteral("读者性别"))->setCurrentIndex(r.gender == QStringLiteral("女") ? 1 : 0);
    department->setCurrentText(r.department);
    lineEdit(QStringLiteral("押金金额"))->setText(r.deposit);
    const auto setDate = [this](const QString& column, const QDate& d) {
        // An invalid date is shown as the editor's minimum, which displays as blank.
        dateEdit(column)->setDate(d.isValid() ? d : noDate);
    };
    setDate(QStringLiteral("出生日期"), r.birth);
    setDate(QStringLiteral("办证日期"), r.registered);
    setDate(expiryColumn, r.expiry);
    // Only an exact 否 counts as a card with an end date. Any other value, empty included, shows 是
    // and disables the expiry editor.
    comboBox(unlimitedColumn)
        ->setCurrentText(r.unlimitedCard == QStringLiteral("否") ? QStringLiteral("否")
                                                                 : QStringLiteral("是"));
    dateEdit(expiryColumn)->setEnabled(r.unlimitedCard == QStringLiteral("否"));
    lineEdit(QStringLiteral("联系电话"))->setText(r.phone);
    lineEdit(QStringLiteral("电子邮件"))->setText(r.email);
    lineEdit(QStringLiteral("联系地址"))->setText(r.address);
    QComboBox* status = comboBox(QStringLiteral("读者状态"));
    // For an unknown status findText returns -1, and qMax turns that into index 0, 正常.
    status->setCurrentIndex(qMax(0, status->findText(r.status)));
    m_remarks->setPlainText(r.remarks);
    setPhoto(r.image);
}

ReaderRecord ReaderEditor::collect() const {
    // The record starts as m_record, so fields the form does not show survive. Most texts are
    // trimmed, but the name, remarks and combo texts are taken as they are.
    ReaderRecord r = m_record;
    r.number = lineEdit(QStringLiteral("读者编号"))->text().trimmed();
    r.idNumber = lineEdit(QStringLiteral("身份证号"))->text().trimmed();
    r.name = lineEdit(QStringLiteral("读者姓名"))->text();
    r.type = lineEdit(QStringLiteral("读者类型"))->text().trimmed();
    r.gender = comboBox(QStringLiteral("读者性别"))->currentText();
    r.department = comboBox(QStringLiteral("单位部门"))->currentText().trimmed();
    r.deposit = lineEdit(QStringLiteral("押金金额"))->text().trimmed();
    r.birth = dateOf(dateEdit(QStringLiteral("出生日期")));
    r.registered = dateOf(dateEdit(QStringLiteral("办证日期")));
    r.unlimitedCard = comboBox(unlimitedColumn)->currentText();
    r.expiry = dateOf(dateEdit(expiryColumn));
    r.phone = lineEdit(QStringLiteral("联系电话"))->text().trimmed();
    r.email = lineEdit(QStringLiteral("电子邮件"))->text().trimmed();
    r.address = lineEdit(QStringLiteral("联系地址"))->text().trimmed();
    r.status = comboBox(QStringLiteral("读者状态"))->currentText();
    r.remarks = m_remarks->toPlainText();
    r.image = m_photo;
    return r;
}

// Marks the dialog as adding and fills it with defaults made for the database's current date. This
// also resets m_loaded, m_record and the photo. save calls this again to add the next reader.
void ReaderEditor::startNew() {
    m_new = true;
    setWindowTitle(QStringLiteral("添加新读者"));
    fill(newReaderRecord(m_context.db->today()));
    focusField(QStringLiteral("读者编号"));
}

bool ReaderEditor::startEdit(const QString& number) {
    // A failure inside the guarded call becomes nullopt through value_or, just as a missing reader
    // does. Both return false with the dialog left as it was.
    const std::optional<ReaderRecord> r = guardedValue(this, [&] {
                                              return loadReaderRecord(*m_context.db, number);
                                          }).value_or(std::nullopt);
    if (!r)
        return false;
    m_new = false;
    setWindowTitle(QStringLiteral("修改读者资料"));
    fill(*r);
    return true;
}

bool ReaderEditor::save() {
    const ReaderRecord r = collect();
    // stored starts as the typed number. saveNewReader can replace it through the pointer, and the
    // final value becomes savedNumber.
    QString stored = r.number;
    Outcome o;
    if (!guarded(this, [&] {
            o = m_new ? saveNewReader(*m_context.db, r, &stored)
                      : saveReaderChanges(*m_context.db, m_loaded, r);
        }))
        return false;
    if (!o.ok) {
        // A duplicate gets a critical box. Any other refusal gets an error box when no field is
        // named, or a notice when one is. Focus then goes to that field, or to the number.
        if (o.reason == Reason::Duplicate)
            QMessageBox::critical(this, QStringLiteral("警告"), o.message);
        else if (o.focus.isEmpty())
            showError(this, o.message);
        else
            showNotice(this, o.message);
        focusField(o.focus.isEmpty() ? QStringLiteral("读者编号") : o.focus);
        return false;
    }
    m_savedNumber = stored;
    // After a change, the dialog shows success and closes. After an addition, it asks whether to
    // go on: yes refills the defaults and stays open, no closes. Every close dismisses the camera
    // window first.
    if (!m_new) {
        showSuccess(this, o.message);
        closeCamera();
        accept();
        return true;
    }
    if (askInformation(this, o.message)) {
        startNew();
    } else {
        closeCamera();
        accept();
    }
    return true;
}

void ReaderEditor::issueNumber() {
    guarded(this, [&] {
        // The issued number is also kept in m_record.issuedNumber, so collect carries it to the
        // save alongside whatever the field holds by then.
        m_record.issuedNumber = Numbering(*m_context.db).nextNumber(NumberKind::Reader);
        lineEdit(QStringLiteral("读者编号"))->setText(m_record.issuedNumber);
    });
}

void ReaderEditor::chooseType() {
    // The types window runs modally as a chooser. The type field changes only when a type was
    // actually chosen.
    ReaderTypesWindow types(*m_context.db, this);
    types.setChooser(true);
    types.exec();
    if (types.chosen())
        lineEdit(QStringLiteral("读者类型"))->setText(types.currentName());
}

// Called from the drop-down's activated signal with its own text, so setting the text again
// changes nothing. 是 disables the expiry date and keeps its value. Any other choice enables it and
// replaces it with a date computed from today and cardYears().
void ReaderEditor::setUnlimitedCard(const QString& choice) {
    comboBox(unlimitedColumn)->setCurrentText(choice);
    const bool ends = choice != QStringLiteral("是");
    dateEdit(expiryColumn)->setEnabled(ends);
    // The card is made valid from today, not from the day it was first issued.
    if (ends)
        dateEdit(expiryColumn)
            ->setDate(cardExpiryFrom(m_context.db->today(), m_context.cardYears()));
}

bool ReaderEditor::choosePhotoFile(const QString& path) {
    // A file photoFromFile rejects leaves the current photo in place, and the method returns
    // false.
    const auto bytes = photoFromFile(path);
    if (!bytes) {
        showNotice(this, QStringLiteral("照片格式不对！"));
        return false;
    }
    setPhoto(*bytes);
    return true;
}

void ReaderEditor::clearPhoto() {
    setPhoto({});
}

void ReaderEditor::setPhoto(const QByteArray& jpeg) {
    // m_photo takes the bytes even when they do not decode. An empty or undecodable image brings
    // back the placeholder text. A valid one is scaled into the 150×200 label, keeping its aspect
    // ratio.
    m_photo = jpeg;
    const QImage image = photoImage(jpeg);
    if (image.isNull()) {
        m_photoLabel->setPixmap({});
        m_photoLabel->setText(QStringLiteral("此处为照片"));
        return;
    }
    m_photoLabel->setPixmap(QPixmap::fromImage(image).scaled(
        m_photoLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ReaderEditor::openCamera() {
    // A reader number must be typed first. The camera gets three callbacks: one reads the number
    // field each time it is called, one sends focus back to it, and one takes a saved frame as the
    // photo.
    if (lineEdit(QStringLiteral("读者编号"))->text().trimmed().isEmpty()) {
        showNotice(this, QStringLiteral("请先输入读者编号！"));
        focusField(QStringLiteral("读者编号"));
        return;
    }
    // The context's camera function may be empty or may return null; either way a notice is shown
    // and nothing opens.
    CameraWindow* camera = m_context.camera ? m_context.camera() : nullptr;
    if (!camera) {
        showNotice(this, QStringLiteral("照相机不可用！"));
        return;
    }
    camera->showFor({CameraUse::Reader,
                     [this] { return lineEdit(QStringLiteral("读者编号"))->text(); },
                     [this] { focusField(QStringLiteral("读者编号")); },
                     [this](const SavedFrame& frame) { setPhoto(frame.jpeg); }},
                    this);
}

void ReaderEditor::closeCamera() {
    // Called on every way out (a closing save and reject), so the shared camera window is not left
    // open.
    if (CameraWindow* camera = m_context.camera ? m_context.camera() : nullptr)
        camera->dismiss();
}

bool ReaderEditor::readIdCard() {
    // A missing device is passed on as null for readIdCard to handle. A failed read with an empty
    // message shows nothing. A successful read overwrites the name, ID number and address. Gender
    // changes only for 男 or 女, and the birth date only for a date parseCardDate accepts.
    const IdCardRead r = cangshu::readIdCard(m_context.cards ? m_context.cards->id.get() : nullptr,
                                             [] { QApplication::beep(); });
    if (!r.read) {
        if (!r.outcome.message.isEmpty())
            showNotice(this, r.outcome.message);
        return false;
    }
    lineEdit(QStringLiteral("读者姓名"))->setText(r.card.name);
    lineEdit(QStringLiteral("身份证号"))->setText(r.card.idNumber);
    if (r.card.sex == QStringLiteral("男") || r.card.sex == QStringLiteral("女"))
        comboBox(QStringLiteral("读者性别"))->setCurrentText(r.card.sex);
    const QDate birth = parseCardDate(r.card.birth);
    if (birth.isValid())
        dateEdit(QStringLiteral("出生日期"))->setDate(birth);
    lineEdit(QStringLiteral("联系地址"))->setText(r.card.address);
    // The card's photo path is kept in m_record even when the photo file cannot be loaded, so
    // collect passes it on.
    m_record.photoFile = r.card.photoFile;
    if (const auto photo = photoFromFile(r.card.photoFile))
        setPhoto(*photo);
    return true;
}

bool ReaderEditor::readCard() {
    // The text read from the IC card replaces the number field; any failure is shown as an error
    // box.
    const IcCardRead r = readIcCard(m_context.cards ? m_context.cards->ic.get() : nullptr);
    if (!r.outcome.ok) {
        showError(this, r.outcome.message);
        return false;
    }
    lineEdit(QStringLiteral("读者编号"))->setText(r.text);
    return true;
}

bool ReaderEditor::writeCard() {
    // The trimmed number is passed as typed, even when empty. Afterwards focus goes to the field
    // the outcome names, or to the number.
    const Outcome o = writeIcCard(m_context.cards ? m_context.cards->ic.get() : nullptr,
                                  lineEdit(QStringLiteral("读者编号"))->text().trimmed());
    if (o.ok)
        showSuccess(this, o.message);
    else
        showNotice(this, o.message);
    focusField(o.focus.isEmpty() ? QStringLiteral("读者编号") : o.focus);
    return o.ok;
}

void ReaderEditor::openNumberSettings() {
    openWindow(QStringLiteral("NumberSettings"), {}, this);
}

// Both Esc and 取消退出(&C) end here, so every cancel dismisses the camera window.
void ReaderEditor::reject() {
    closeCamera();
    QDialog::reject();
}

} // namespace cangshu
