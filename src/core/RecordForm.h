#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace cangshu {

// How a field is edited.
enum class FieldControl {
    Edit,
    Dictionary, // a drop-down filled from the dictionary table of the column's name
    FixedList,  // a drop-down of the field's own items
    Memo,       // several lines; memos share the last row of the form
    Date,
};

// A field's own work on Enter, done before the focus moves to the field's `next`.
enum class EnterAction {
    MoveOn,
    Number,      // empty: a number is issued; 13 or 10 characters: a scanned ISBN's publisher
    Isbn,        // the publisher of the prefix, then in add mode the recall by ISBN
    Title,       // in add mode the recall by title
    Publisher,   // empty: the publisher picker instead of the move
    ClassNumber, // empty: the class picker instead of the move; else the class lookup
    ClassPicker, // empty: the class picker instead of the move (a scheme without lookup)
    CallNumber,  // the call number from the class number and the 种次号; the focus stays
};

// What stands beside a field.
enum class FieldAid {
    None,
    IssueNumber,
    PublisherPicker,
    ClassPicker,
    EnterHint,
    FileName, // a file dialog; the chosen file's name without its folder
};

// Bold text in a colour, for the fields the eye looks for first.
enum class FieldInk { Plain, Blue, Red };

// One row of the field table. The constructor takes where Enter (or choosing in a drop-down)
// and the arrow keys move the focus; an empty target leaves it where it is.
struct FormField {
    QString label;
    QString column;
    QString next;
    QString down;
    QString up;
    FieldControl control = FieldControl::Edit;
    QStringList items; // of a FixedList
    EnterAction enter = EnterAction::MoveOn;
    FieldAid aid = FieldAid::None;
    FieldInk ink = FieldInk::Plain;
    bool tinted = false;   // the light background of the key fields
    bool highlight = true; // aqua while focused
    QString toolTip;

    FormField(QString label, QString column, QString next = {}, QString down = {}, QString up = {})
        : label(std::move(label)), column(std::move(column)), next(std::move(next)),
          down(std::move(down)), up(std::move(up)) {}
    FormField& doing(EnterAction action) {
        enter = action;
        return *this;
    }
    FormField& as(FieldControl kind, QStringList fixedItems = {}) {
        control = kind;
        items = std::move(fixedItems);
        return *this;
    }
    FormField& with(FieldAid beside) {
        aid = beside;
        return *this;
    }
    FormField& inked(FieldInk colour) {
        ink = colour;
        return *this;
    }
    // The key fields: tinted, and not turning aqua.
    FormField& key() {
        tinted = true;
        return unlit();
    }
    FormField& unlit() {
        highlight = false;
        return *this;
    }
    FormField& tip(QString text) {
        toolTip = std::move(text);
        return *this;
    }
};

// A control of a lookup that comes with the remote sources: placed, disabled until then.
struct PlacedControl {
    enum class Shown { Always, TitleSearch, MasterLookup };
    QString caption;
    bool checkBox = false;
    Shown shown = Shown::Always;
};

// What a kind's record editor does on copying: the columns it takes over.
struct RecordRules {
    // Copying an existing record takes these columns, in this order; never the number.
    QStringList copiedColumns;
    // After a CopyThis save the next record starts from the defaults and keeps these columns
    // of the stored one; empty: it keeps everything entered.
    QStringList carriedColumns;
};

// One record editor: its words, its lookups, its save choices and its field table. A kind's
// editor is one of these with the session of that kind.
struct RecordForm {
    QString addTitle;    // the title of add mode: options shown, recalls active
    QString changeTitle; // change mode

    // The lookup group on top; Enter or Down in the first box goes on to the first field.
    struct SearchBox {
        QString label;
        QString hint;
        bool option = false; // the label is a radio option choosing this box's search
    };
    QString lookupCaption;
    QList<SearchBox> searchBoxes;
    QList<PlacedControl> lookupControls;
    QString lookupStatus;

    QList<FormField> fields; // in the order of the form
    int fieldsPerRow = 3;
    // Check boxes under the fields that turn the recalls on; empty: the form has none.
    QString recallIsbnCaption;
    QString recallTitleCaption;
    // Where the focus goes after a pick.
    QString afterClassPick;
    QString afterPublisherPick;
    QString classPickerTitle;
    // The class maintenance window of that title doubles as the picker ("选中当前类型(&S)").
    bool classWindowPicks = false;
    // The publisher's ISBN prefix goes into the standard number too.
    bool publisherSetsIsbn = false;

    QString coverCaption;        // the picture panel
    QString cameraCaption;       // the camera button beside the cover; none without it
    QString cameraNumberMissing; // said when the camera is asked for without a number
    bool cameraSavesPeriodical = false;
    QString masterCaption;   // the master-catalogue search, shown with MasterLookup
    QString masterWindowKey; // the window it opens, by key through the shell
    bool masterBesideCover = false;

    // Save choices: the options panel (copies, volumes, 复制本书), or one check box that
    // starts the next record from the stored one.
    bool optionsPanel = false;
    QString copyNextCaption;
    QString copyExistingCaption; // the button that copies an existing record
    QString chooserTitle;        // its question for the number
    // Asked after a new record was stored ("保存成功！是否继续添加？（Y/N）"): Yes starts the
    // next one afresh; empty: "保存成功！" and the editor closes.
    QString continueQuestion;

    // Tab pages: the fields on the first, the picture on the second; empty: one page.
    QString fieldsPage;         // "【基础信息】"
    QString picturePage;        // "【图片】"
    QString picturePlaceholder; // shown while there is no picture ("此处为图片")
};

} // namespace cangshu
