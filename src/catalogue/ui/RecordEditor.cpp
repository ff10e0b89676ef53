/*
 * Runs a keyboard-first record editor whose widgets mirror one row held by a RecordEditSession.
 * Edits flow into the session through storeField, and loadFields pulls the whole row back out
 * under the m_loading guard, so reloading never writes anything back. The event filter sends Enter
 * on a field to that field's form-defined action and then moves focus to its next field, while the
 * arrow keys follow the field table's up and down links. Each showing resets the per-showing state
 * and reloads the fields. The picker, camera, cover and lookup commands each change the session
 * and then call loadFields, and save posts with options read from the option panel.
 */
#include "RecordEditor.h"

#include "BookChooser.h"
#include "ClassTreeWindow.h"
#include "PublisherWindow.h"
#include "catalogue/ItemRows.h"
#include "core/Dictionary.h"
#include "lookup/MasterChoice.h"
#include "widgets/ActionGuard.h"
#include "widgets/CameraRequest.h"
#include "widgets/EnlargedPicture.h"
#include "widgets/Messages.h"
#include "widgets/PickList.h"
#include "widgets/WindowOpener.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace cangshu {

namespace {

// Reads the three text-bearing editor kinds; a QDateEdit or a null widget gives an empty string,
// so callers must read dates themselves, as storeField does.
QString textOf(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText();
    return {};
}

// Both the main Return key and the keypad Enter count as Enter.
bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

// Linear search by exact caption; null when the form built no option panel (the list is empty) or
// no caption matches.
QCheckBox* RecordEditor::option(const QString& caption) const {
    for (QCheckBox* b : m_optionBoxes)
        if (b->text() == caption)
            return b;
    return nullptr;
}

// Keeps at most one option box checked. The others are unchecked with their signals blocked, so
// this handler does not run again for them and their unchecking does not reach the else branch.
// Any option also switches the sequence choice to "不变", and clearing the checked one switches it
// back to "递增".
void RecordEditor::optionToggled(QCheckBox* box, bool checked) {
    if (checked) {
        for (QCheckBox* other : m_optionBoxes)
            if (other != box) {
                const QSignalBlocker block(other);
                other->setChecked(false);
            }
        m_same->setChecked(true);
    } else {
        m_rising->setChecked(true);
    }
}

// The sequence choice always comes from the radios. The kind starts as the copy-next box's
// CopyThis (insert state only), and a checked panel box then overrides it; with no panel box
// checked, the copy-next result stands.
SaveOptions RecordEditor::saveOptions() const {
    SaveOptions o;
    o.incrementSequence = m_rising->isChecked();
    if (m_copyNext && m_copyNext->isChecked() &&
        m_session.state() == RecordEditSession::State::Insert)
        o.kind = SaveOptions::Kind::CopyThis;
    // When editing with the panel hidden, the boxes are ignored, but while inserting they are read
    // even if the panel is hidden.
    if (m_optionBoxes.isEmpty() ||
        (!m_options->isVisible() && m_session.state() != RecordEditSession::State::Insert))
        return o;
    // The indexes follow the order in which buildOptions adds the boxes: copies, copy this,
    // volumes, two parts, three parts; for example, the copies box with its spin box at 2 gives
    // Kind::Copies with count 2.
    if (m_optionBoxes[0]->isChecked()) {
        o.kind = SaveOptions::Kind::Copies;
        o.count = m_copies->value();
    } else if (m_optionBoxes[1]->isChecked()) {
        o.kind = SaveOptions::Kind::CopyThis;
    } else if (m_optionBoxes[2]->isChecked()) {
        o.kind = SaveOptions::Kind::Volumes;
        o.count = m_volumes->value();
        o.unit = m_unit->currentText();
    } else if (m_optionBoxes[3]->isChecked()) {
        o.kind = SaveOptions::Kind::TwoParts;
    } else if (m_optionBoxes[4]->isChecked()) {
        o.kind = SaveOptions::Kind::ThreeParts;
    }
    return o;
}

// Refills every Dictionary combo from the database at each showing, so values added elsewhere
// appear.
void RecordEditor::fillDictionaries() {
    for (const FormField& def : m_form.fields) {
        if (def.control != FieldControl::Dictionary)
            continue;
        // The static_cast relies on buildEditor making a QComboBox for every Dictionary control.
        auto* combo = static_cast<QComboBox*>(m_fields.value(def.column));
        // Blocked so that clearing does not fire currentTextChanged and store an empty text into
        // the session.
        const QSignalBlocker block(combo);
        combo->clear();
        try {
            combo->addItems(dictionaryValues(m_db, def.column));
        } catch (const DatabaseError&) {
            // A missing dictionary leaves its list empty; typing still works.
        }
    }
}

void RecordEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A placed control is visible when its rule is Always, or when its rule's setting is on.
    for (const auto& [w, shown] : std::as_const(m_placed))
        w->setVisible(shown == PlacedControl::Shown::Always ||
                      (shown == PlacedControl::Shown::MasterLookup && m_settings.masterLookup) ||
                      (shown == PlacedControl::Shown::TitleSearch && m_settings.titleSearch));
    // The master catalogue opens through the shell; without it the buttons stay disabled.
    for (QWidget* w : std::as_const(m_masterButtons))
        w->setEnabled(canOpenWindow(m_form.masterWindowKey));
    // So does the camera, a window of the readers.
    if (m_cameraButton)
        m_cameraButton->setEnabled(canOpenWindow(kCameraWindow));
    // Clearing the combos can drop their edit text, so this must come before loadFields sets it
    // again.
    fillDictionaries();
    // The option panel only appears when the window carries the add title; the caller switches the
    // title for editing.
    m_options->setVisible(m_form.optionsPanel && windowTitle() == m_form.addTitle);
    const ItemKind& kind = m_session.kind();
    // Total and stock counts are derived in a one-to-one session, so they are made read-only
    // there.
    for (const QString& c : {kind.totalColumn, kind.stockColumn})
        if (auto* e = qobject_cast<QLineEdit*>(m_fields.value(c)))
            e->setReadOnly(m_session.oneToOne());
    // Starting the next record from this one is chosen afresh at every showing.
    if (QCheckBox* copyThis = option(QStringLiteral("复制本书")))
        copyThis->setChecked(false);
    if (m_copyNext)
        m_copyNext->setChecked(false);
    // The saved flag describes this showing only, and is reset before the fields reload.
    m_session.resetSaved();
    loadFields();
    for (QLineEdit* box : std::as_const(m_searchBoxes))
        box->clear();
    // Focus starts in the first search box when the form has one, otherwise in the first field.
    if (lookupBox())
        lookupBox()->setFocus();
    else if (!m_form.fields.isEmpty())
        focusField(m_form.fields.first().column);
}

void RecordEditor::done(int result) {
    // Whatever was not stored is dropped with the window.
    if (m_session.state() != RecordEditSession::State::Browse)
        m_session.cancel();
    // The camera closes with the editor that opened it.
    if (std::exchange(m_cameraOpen, false))
        openWindow(kCameraWindow, QVariant::fromValue(CameraRequest{}), this);
    QDialog::done(result);
}

// The camera saves under the record's number, so an empty or blank number field stops here with a
// notice and focus on that field.
void RecordEditor::openCamera() {
    const QString numberColumn = m_session.kind().numberColumn;
    auto* number = qobject_cast<QLineEdit*>(m_fields.value(numberColumn));
    if (!number || number->text().trimmed().isEmpty()) {
        showNotice(this, m_form.cameraNumberMissing);
        focusField(numberColumn);
        return;
    }
    CameraRequest request;
    request.save =
        m_form.cameraSavesPeriodical ? CameraRequest::Save::Periodical : CameraRequest::Save::Book;
    // The callbacks hold QPointers, so once the field or the editor is gone they return an empty
    // number or do nothing.
    const QPointer<QLineEdit> field(number);
    // The number is read when the camera asks for it, so changing the field after opening changes
    // the name the picture is saved under.
    request.number = [field] { return field ? field->text().trimmed() : QString(); };
    const QPointer<RecordEditor> self(this);
    request.focusNumber = [self, numberColumn] {
        if (self)
            self->focusField(numberColumn);
    };
    request.saved = [self](const QString& file, const QByteArray& jpeg) {
        if (self)
            self->takeCameraPicture(file, jpeg);
    };
    // The result is remembered so that done knows whether there is a camera window to close.
    m_cameraOpen = openWindow(kCameraWindow, QVariant::fromValue(request), this);
    if (!m_cameraOpen)
        showNotice(this, QStringLiteral("照相机不可用！"));
}

void RecordEditor::takeCameraPicture(const QString& jpegFile, const QByteArray& jpeg) {
    // Only the file's name, without its folder, goes to the session; on failure the fields are
    // left as they were.
    const Outcome out = m_session.setCoverImage(jpeg, QFileInfo(jpegFile).fileName());
    if (!out.ok) {
        showNotice(this, out.message);
        return;
    }
    loadFields();
}

void RecordEditor::loadFields() {
    // The setters below fire currentTextChanged, textChanged and dateChanged; the flag makes
    // storeField ignore them, so loading never writes back into the session.
    m_loading = true;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const QVariant v = m_session.value(it.key());
        if (auto* e = qobject_cast<QLineEdit*>(it.value())) {
            e->setText(v.toString());
            // Shows the start of a long text rather than its end.
            e->setCursorPosition(0);
        } else if (auto* c = qobject_cast<QComboBox*>(it.value())) {
            c->setEditText(v.toString());
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(it.value())) {
            m->setPlainText(v.toString());
        } else if (auto* d = qobject_cast<QDateEdit*>(it.value())) {
            // A date arrives either as a QDate or as an ISO string; when neither is valid, the
            // widget shows the database's today, but that value is not stored.
            QDate date = v.toDate();
            if (!date.isValid())
                date = QDate::fromString(v.toString(), Qt::ISODate);
            d->setDate(date.isValid() ? date : m_db.today());
        }
    }
    m_loading = false;
    // The cover is refreshed with every reload, so callers that change the picture only need to
    // call loadFields.
    showCover();
}

void RecordEditor::storeField(const QString& column) {
    // Skips the change signals caused by loadFields.
    if (m_loading)
        return;
    QWidget* w = m_fields.value(column);
    if (auto* d = qobject_cast<QDateEdit*>(w))
        m_session.setValue(column, d->date());
    else
        m_session.setValue(column, textOf(w));
}

// An unknown or empty column does nothing; a line edit's text is selected so that typing replaces
// it.
void RecordEditor::focusField(const QString& column) {
    if (QWidget* w = m_fields.value(column)) {
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->selectAll();
    }
}

// Recall applies only to a box the form built, that is checked, and only while adding.
bool RecordEditor::recallChecked(const QCheckBox* box) const {
    return box && box->isChecked() && m_session.isAdding();
}

// Returns false only when the user agreed to recall and then cancelled the chooser; having no
// candidates, declining, or applying all return true, and the caller then moves on.
bool RecordEditor::recall(RecallBy by) {
    const QList<QVariantMap> found = m_session.recallCandidates(by);
    if (found.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), recallQuestion(by),
                    QMessageBox::Yes | QMessageBox::No, this);
    if (box.exec() != QMessageBox::Yes)
        return true;
    const QVariantMap* chosen = BookChooser::pick(found, this);
    if (!chosen)
        return false; // cancelled: the focus stays
    m_session.applyRecall(*chosen, by);
    loadFields();
    return true;
}

void RecordEditor::enterPressed(const FormField& def) {
    // The value is trimmed and read before any action, so the actions see the text as typed.
    const QString value = textOf(m_fields.value(def.column)).trimmed();
    // A return inside the lambda skips the final move to the next field; the pickers set their own
    // focus.
    guarded(this, [&] {
        switch (def.enter) {
        case EnterAction::MoveOn:
            break;
        case EnterAction::Number:
            // An empty number field asks for a new number; a 10- or 13-character entry is taken as
            // a scanned ISBN, for example a 13-digit barcode read into the number field.
            if (value.isEmpty()) {
                issueNumber();
            } else if (value.size() == 13 || value.size() == 10) {
                // A scanned ISBN in the number field.
                if (m_session.fillPublisherFromIsbn(value, true))
                    loadFields();
            }
            break;
        case EnterAction::Isbn:
            if (value.isEmpty())
                break;
            // The publisher is filled from the ISBN before recall runs, so recall sees the filled
            // columns.
            if (m_session.fillPublisherFromIsbn(value, false))
                loadFields();
            if (recallChecked(m_recallIsbn) && !recall(RecallBy::Isbn))
                return;
            break;
        case EnterAction::Title:
            if (!value.isEmpty() && recallChecked(m_recallTitle) && !recall(RecallBy::Title))
                return;
            break;
        case EnterAction::Publisher:
            if (value.isEmpty()) {
                // An empty publisher opens the picker, which sets focus to the form's
                // after-publisher field.
                pickPublisher();
                return;
            }
            break;
        case EnterAction::ClassNumber:
        case EnterAction::ClassPicker:
            if (value.isEmpty()) {
                pickClass();
                return;
            }
            // Only a typed class number is completed; the ClassPicker action accepts a non-empty
            // text as it stands.
            if (def.enter == EnterAction::ClassNumber && m_session.completeClass(value))
                loadFields();
            break;
        case EnterAction::CallNumber:
            // Stored first because the session recomputes the call number from its stored values.
            storeField(def.column);
            m_session.recomputeCallNumber();
            loadFields();
            break;
        }
        focusField(def.next);
    });
}

bool RecordEditor::eventFilter(QObject* watched, QEvent* event) {
    // A click on the cover shows it enlarged and is consumed.
    if (watched == m_cover && event->type() == QEvent::MouseButtonPress) {
        enlargeCover();
        return true;
    }
    const auto defAt = m_defOf.find(watched);
    // Maps the watched widget back to its row of the field table; null for widgets that are not
    // editing fields.
    const FormField* def = defAt == m_defOf.end() ? nullptr : &m_form.fields.at(defAt.value());
    const bool searchBox = m_searchBoxes.contains(watched);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (searchBox || (def && def->highlight))) {
            QPalette p = w->palette();
            // Focus turns the base colour cyan and leaving restores the application's colour;
            // false is returned so the widget still gets its focus event.
            p.setColor(QPalette::Base, event->type() == QEvent::FocusIn
                                           ? QColor(Qt::cyan)
                                           : QApplication::palette().color(QPalette::Base));
            w->setPalette(p);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = isEnter(key);
    if (searchBox) {
        // Enter on a typed text in the first box searches it; else the first box goes on to
        // the record.
        const bool first = watched == lookupBox();
        if (first && enter && !lookupBox()->text().trimmed().isEmpty() && searchTyped())
            return true;
        if (watched == titleLookupBox() && enter && searchTitleTyped())
            return true;
        if (first && (enter || key->key() == Qt::Key_Down) && !m_form.fields.isEmpty()) {
            focusField(m_form.fields.first().column);
            return true;
        }
        // Any other Enter in a search box is swallowed so it goes nowhere else.
        return enter;
    }
    // Down and Up on the save button reach cancel and the first search box.
    if (watched == m_saveButton) {
        if (key->key() == Qt::Key_Down) {
            m_cancelButton->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Up && lookupBox()) {
            lookupBox()->setFocus();
            return true;
        }
        return false;
    }
    if (!def)
        return false;
    // Memos keep Enter for new lines. A combo stores its text and moves on without a lookup, while
    // other fields run their Enter action.
    if (enter && def->control != FieldControl::Memo) {
        if (qobject_cast<QComboBox*>(watched)) {
            storeField(def->column);
            focusField(def->next);
            return true;
        }
        enterPressed(*def);
        return true;
    }
    // Alt+Down (and Alt+Up) opens a drop-down's list, as F4 does.
    if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
        !(key->modifiers() & Qt::AltModifier)) {
        const QString target = key->key() == Qt::Key_Down ? def->down : def->up;
        if (!target.isEmpty()) {
            focusField(target);
            return true;
        }
    }
    return false;
}

bool RecordEditor::save() {
    // Read before posting, because post changes the state.
    const bool adding = m_session.isAdding();
    Outcome out;
    // A false from guarded means the post did not complete, and the dialog stays as it is.
    if (!guarded(this, [&] { out = m_session.post(saveOptions()); }))
        return false;
    if (!out.ok) {
        if (!out.message.isEmpty())
            showNotice(this, out.message);
        // The session names the field to return to; an empty message shows nothing.
        focusField(out.focus);
        return false;
    }
    const bool asksToGoOn = adding && !m_form.continueQuestion.isEmpty();
    // When post itself leaves the session inserting, the dialog stays open on the next record,
    // with focus on its number.
    if (m_session.state() == RecordEditSession::State::Insert) {
        // The next record starts from this one; a form that asks to go on says nothing here.
        if (!asksToGoOn)
            showSuccess(this, QStringLiteral("保存成功！"));
        loadFields();
        focusField(m_session.kind().numberColumn);
        return true;
    }
    if (asksToGoOn) {
        // Going on starts a fresh insert, while declining closes the dialog as accepted.
        if (askToGoOn(this, m_form.continueQuestion)) {
            m_session.beginInsert();
            // The window behind relists for the record just stored.
            m_session.markSaved();
            loadFields();
            focusField(m_session.kind().numberColumn);
        } else {
            accept();
        }
        return true;
    }
    showSuccess(this, QStringLiteral("保存成功！"));
    accept();
    return true;
}

void RecordEditor::issueNumber() {
    // A failed issue leaves the fields unreloaded.
    if (!guarded(this, [&] { m_session.issueNumber(); }))
        return;
    loadFields();
}

void RecordEditor::pickClass() {
    std::optional<ClassParts> chosen;
    // The form chooses between the class tree window and the plain picker; both give an optional
    // number and name, and an empty one means cancelled.
    if (m_form.classWindowPicks) {
        ClassTreeWindow window(m_db, m_home, m_session.kind().classScheme, m_form.classPickerTitle,
                               this);
        window.enableChoosing();
        window.exec();
        chosen = window.chosen();
    } else {
        ClassPicker picker(m_db, m_home, m_session.kind().classScheme, m_form.classPickerTitle,
                           this);
        picker.exec();
        chosen = picker.chosen();
    }
    if (!chosen)
        return;
    if (!guarded(this, [&] { m_session.chooseClass(chosen->number, chosen->name); }))
        return;
    loadFields();
    focusField(m_form.afterClassPick);
}

void RecordEditor::pickPublisher() {
    PublisherWindow window(m_db, this);
    window.setPickerMode(true);
    window.exec();
    const auto chosen = window.chosen();
    if (!chosen)
        return;
    m_session.setPublisher(chosen->name, chosen->place);
    // When the form asks for it, the ISBN column is overwritten with the chosen publisher's ISBN
    // prefix.
    if (m_form.publisherSetsIsbn)
        m_session.setValue(m_session.kind().isbnColumn, chosen->isbnPrefix);
    loadFields();
    focusField(m_form.afterPublisherPick);
}

void RecordEditor::searchMasterCatalogue() {
    // The master window calls back with the found record's columns, which fillFound copies into
    // the session.
    const MasterChoice choice{[this](const QVariantMap& columns) { fillFound(columns); }};
    openWindow(m_form.masterWindowKey, QVariant::fromValue(choice), this);
}

void RecordEditor::fillFound(const QVariantMap& columns) {
    // Ignored in browse state, since there is no row being edited.
    if (m_session.state() == RecordEditSession::State::Browse)
        return;
    const QString pinyinColumn = QStringLiteral("拼音");
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
        if (it.key() != pinyinColumn)
            m_session.setValue(it.key(), it.value());
    // The catalogue's own pinyin when it has one, else the one the title gave.
    if (const QString pinyin = columns.value(pinyinColumn).toString(); !pinyin.isEmpty())
        m_session.setValue(pinyinColumn, pinyin);
    loadFields();
}

void RecordEditor::copyExistingRecord() {
    const ItemKind& kind = m_session.kind();
    // The kind's searchable pick list, below the button that opened it.
    const std::optional<PickListSpec> list = itemPickList(kind);
    if (!list)
        return;
    // The list opens under the button that sent the click, or under the dialog when it was called
    // directly.
    auto* button = qobject_cast<QWidget*>(sender());
    const std::optional<QString> picked = PickList::pick(m_db, *list, button ? button : this);
    const QString number = picked.value_or(QString()).trimmed();
    if (number.isEmpty())
        return;
    QList<QVariantMap> found;
    if (!guarded(this, [&] { found = itemsByNumber(m_db, kind, number); }))
        return;
    const QVariantMap* chosen = BookChooser::pick(found, this);
    // The state is checked again after the dialogs, so a session that is only browsing is left
    // unchanged.
    if (!chosen || m_session.state() == RecordEditSession::State::Browse)
        return;
    m_session.copyFrom(*chosen);
    loadFields();
}

void RecordEditor::chooseCover() {
    // The kind's own picture folder under the home when it names one, otherwise the home's cover
    // folder.
    const QString folder = m_session.kind().pictureFolder.isEmpty()
                               ? m_home.coverFolder()
                               : m_home.path(m_session.kind().pictureFolder);
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("选择图片"), folder,
        QStringLiteral("图片文件 (*.jpg *.jpeg *.png *.bmp *.gif);;所有文件 (*)"));
    if (file.isEmpty())
        return;
    // A name already used in the picture folder asks before replacing, and "no" keeps the old
    // picture.
    if (m_session.coverNameTaken(file) &&
        !askYesNo(this, kCoverNameTaken.arg(QFileInfo(file).fileName()), QStringLiteral("提示")))
        return;
    const Outcome out = m_session.setCoverFromFile(file);
    if (!out.ok) {
        showNotice(this, out.message);
        return;
    }
    loadFields();
}

void RecordEditor::clearCover() {
    m_session.clearCover();
    loadFields();
}

void RecordEditor::showCover() {
    if (!m_cover)
        return;
    QPixmap pixmap;
    pixmap.loadFromData(m_session.coverBytes());
    // Empty or undecodable bytes show the form's placeholder text; otherwise the picture is
    // stretched to the label's fixed size, ignoring its aspect ratio.
    if (pixmap.isNull())
        m_cover->setText(m_form.picturePlaceholder);
    else
        m_cover->setPixmap(
            pixmap.scaled(m_cover->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void RecordEditor::chooseFileName(const QString& column) {
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选择文件"));
    if (!path.isEmpty())
        setFileName(column, path);
}

void RecordEditor::setFileName(const QString& column, const QString& path) {
    // Only the name is kept, so a path ending in a/b.pdf stores "b.pdf".
    m_session.setValue(column, QFileInfo(path).fileName());
    loadFields();
}

void RecordEditor::enlargeCover() {
    QPixmap pixmap;
    // Nothing happens when there is no picture that can be decoded.
    if (pixmap.loadFromData(m_session.coverBytes()))
        showEnlargedPicture(pixmap, this);
}

} // namespace cangshu
