#pragma once
#include "CatalogueLookups.h"
#include "core/Database.h"
#include "core/ItemKind.h"
#include "core/Outcome.h"

#include <QByteArray>
#include <QVariantMap>

namespace cangshu {

// How a new record is stored, chosen in the editor's options panel.
struct SaveOptions {
    enum class Kind {
        Single, // one record; the editor closes
        Copies, // 书籍为复本: `count` copies of the title
        CopyThis, // 复制本书 (复制上本信息, 复制当前信息): store, then start the next record from
                  // it
        Volumes,    // 书籍为卷或集: `count` records 第1<unit> .. 第n<unit>
        TwoParts,   // 书籍为上、下册录入: 上册, 下册
        ThreeParts, // 书籍为上、中、下册录入: 上册, 中册, 下册
    };
    Kind kind = Kind::Single;
    int count = 2;
    QString unit = QStringLiteral("卷");
    // 种次号 "递增": every further record gets the next 种次号 (and call number);
    // "不变": they share it.
    bool incrementSequence = true;
};

// The record-edit session behind a record editor: one row of the kind's item table being
// inserted or changed, with the cataloguing aids that fill it. The editor window, the
// camera and the cover search all write through it; only post() touches the table.
class RecordEditSession {
public:
    enum class State { Browse, Insert, Edit };

    RecordEditSession(Database& db, const ItemKind& kind, RecordRules rules, bool oneToOne,
                      QString kindCondition);

    const ItemKind& kind() const { return m_kind; }
    State state() const { return m_state; }
    bool isAdding() const { return m_state == State::Insert; }
    bool oneToOne() const { return m_oneToOne; }
    // Where pictures kept as files (a name in the row, not the bytes) are written and read.
    void setPictureFolder(const QString& folder) { m_pictureFolder = folder; }
    // A new record with today's date, "在馆" and one copy on the shelf.
    void beginInsert();
    // The stored row; false when it is gone.
    bool beginEdit(qint64 id);
    void cancel();

    QVariant value(const QString& column) const { return m_values.value(column); }
    QString text(const QString& column) const { return m_values.value(column).toString(); }
    const QVariantMap& values() const { return m_values; }
    // A change of the title also renews 拼音.
    void setValue(const QString& column, const QVariant& value);

    // "自动编号": the kind's next number into its number column, a preview. When a record
    // still carrying it is stored, the numbers are issued anew inside the saving transaction
    // (another workstation may have taken this one meanwhile) and the counter moves on with
    // them. Empty for a kind without numbering.
    QString issueNumber();
    QString issuedNumber() const { return m_issued; }

    // The publisher of an ISBN's prefix into 出版社名 and 出版地点 (and the text into the
    // standard-number column when asked); false when none is found.
    bool fillPublisherFromIsbn(const QString& isbn, bool alsoSetIsbn);
    void setPublisher(const QString& name, const QString& place);
    // Recall: the candidates (from the kind's table unless another is named), then the one
    // chosen.
    QList<QVariantMap> recallCandidates(RecallBy by, const QString& table = {}) const;
    void applyRecall(const QVariantMap& source, RecallBy by);
    // Class lookup by the typed class number; false when it is known nowhere.
    bool completeClass(const QString& classText);
    // A class taken from the picker: number, name and, where the kind keeps them, 种次号 and
    // call number.
    void chooseClass(const QString& number, const QString& name);
    // Enter in 种次号: the call number from the class number and the 种次号 as typed.
    void recomputeCallNumber();
    // Copying an existing record: its data, a new number of its own (none), today's date,
    // "在馆" and all its copies on the shelf.
    void copyFrom(const QVariantMap& record);

    // Cover pictures: JPEG bytes in the row where the kind keeps them there, else the file
    // written under its own name into the picture folder. "照片格式不对！" when the file is
    // no picture.
    Outcome setCoverFromFile(const QString& path);
    // Where pictures are kept as files: the folder already holds another picture under the
    // file's name (another record's cover, perhaps), which storing it would overwrite.
    bool coverNameTaken(const QString& path) const;
    Outcome setCoverImage(const QByteArray& imageBytes, const QString& fileName = {});
    void clearCover();
    bool hasCover() const;
    // The picture's bytes, from the row or its file; empty when there is none.
    QByteArray coverBytes() const;

    // "保存信息(&S)". Checks the number and the title (the kind's messages, with the field
    // wanting the focus), stores the record(s) in one transaction and returns to browse, or
    // stays in insert with the next record's data for CopyThis. A change writes only the
    // fields the operator changed, never the circulation state (status, lend count; the
    // copy counts only in one-to-many mode), and refuses with
    // "此记录已被其他操作员修改，请重新打开！" when another workstation changed one of them
    // since the record was opened.
    Outcome post(const SaveOptions& options = {});
    bool saved() const { return m_saved; }
    void resetSaved() { m_saved = false; }
    // A record was stored since the editor opened, though another one is being begun now.
    void markSaved() { m_saved = true; }
    // IDs of the rows the last post stored.
    const QList<qint64>& storedIds() const { return m_storedIds; }

private:
    void setDefaults();
    void newValues();
    void startNextRecord(bool issued, bool incrementSequence);
    QList<QVariantMap> expand(const SaveOptions& options) const;
    qint64 insertRow(const QVariantMap& row) const;
    QVariantList boundValues(const QStringList& columns, const QVariantMap& row) const;
    bool isCount(const QString& column) const;
    bool keptByDesks(const QString& column) const;
    Outcome postChanges();
    // The file a picture of this name is kept in; empty where pictures are kept in the row.
    QString pictureTarget(const QString& path) const;

    Database& m_db;
    const ItemKind& m_kind;
    RecordRules m_rules;
    bool m_oneToOne;
    QString m_kindCondition;
    QString m_pictureFolder;
    State m_state = State::Browse;
    QVariantMap m_values;
    QVariantMap m_read; // the row as opened, to find what the operator changed
    QString m_issued;
    bool m_saved = false;
    QList<qint64> m_storedIds;
    QStringList m_columns; // of the item table, as the engine names them
};

} // namespace cangshu
