/*
 * Drives the editing of one catalogue record as a small state machine of Browse, Insert and Edit.
 * The working values live in m_values, while m_read keeps the row as it was opened so that a
 * change writes only what differs from it. The cataloguing aids (numbering, publisher by ISBN,
 * recall, class lookup and cover pictures) fill m_values without touching the table. post() is the
 * only caller of insertRow and postChanges, and it expands the values into one or more rows by the
 * save options inside one transaction. beginInsert() or beginEdit() must come first, because
 * post() refuses in Browse.
 */
#include "RecordEditSession.h"

#include "Publishers.h"
#include "core/Money.h"
#include "core/Numbering.h"
#include "core/RowWrite.h"
#include "core/TextRoutines.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace cangshu {

namespace {

// Columns every catalogue table names alike.
const QString kPinyin = QStringLiteral("拼音");
const QString kAdded = QStringLiteral("入库时间");
const QString kPlace = QStringLiteral("出版地点");
const QString kMarked = QStringLiteral("选中");
// Kept by the desks beside the kind's status and lend count.
const QString kFavourites = QStringLiteral("收藏次数");
// The status a new or copied record starts with.
const QString kOnShelf = QStringLiteral("在馆");

const QString kNotAPicture = QStringLiteral("照片格式不对！");

// The 种次号 a step further on, when it is a plain number; unchanged otherwise.
QString sequenceAfter(const QString& sequence, int steps) {
    bool ok = false;
    // The text is trimmed before parsing, so " 12 " with steps 2 gives "14", while "12a" fails to
    // parse and comes back unchanged.
    const qint64 n = sequence.trimmed().toLongLong(&ok);
    return ok ? QString::number(n + steps) : sequence;
}

} // namespace

// The item table's column names are read once here, and insertRow and postChanges drop any value
// whose column the table lacks.
RecordEditSession::RecordEditSession(Database& db, const ItemKind& kind, RecordRules rules,
                                     bool oneToOne, QString kindCondition)
    : m_db(db), m_kind(kind), m_rules(std::move(rules)), m_oneToOne(oneToOne),
      m_kindCondition(std::move(kindCondition)), m_columns(db.columns(kind.itemTable)) {}

// Sets only the date and, where the kind has one, the status, and leaves every other value already
// present in place; copyFrom and startNextRecord rely on that.
void RecordEditSession::setDefaults() {
    m_values.insert(kAdded, m_db.today());
    if (!m_kind.statusColumn.isEmpty())
        m_values.insert(m_kind.statusColumn, kOnShelf);
}

// Starts from an empty map; a kind with stock counts gets one copy in total and one on the shelf.
void RecordEditSession::newValues() {
    m_values.clear();
    setDefaults();
    if (m_kind.hasStockCounts()) {
        m_values.insert(m_kind.totalColumn, 1);
        m_values.insert(m_kind.stockColumn, 1);
    }
}

// Resets every piece of per-record state, so an earlier preview number, stored IDs or edit
// snapshot cannot carry over into the new record.
void RecordEditSession::beginInsert() {
    newValues();
    m_read.clear();
    m_issued.clear();
    m_saved = false;
    m_storedIds.clear();
    m_state = State::Insert;
}

// m_read takes a copy of the row as loaded, and postChanges compares against it both to pick the
// changed columns and, through updateChangedColumns, to notice changes made elsewhere.
bool RecordEditSession::beginEdit(qint64 id) {
    const auto r = m_db.row(
        QStringLiteral("select * from [%1] where [%2]=?").arg(m_kind.itemTable, m_kind.keyColumn),
        {id});
    if (!r)
        return false;
    m_values = recordMap(*r);
    m_read = m_values;
    m_issued.clear();
    m_saved = false;
    m_storedIds.clear();
    m_state = State::Edit;
    return true;
}

// m_values are left as they are; only the state and the preview number are dropped, so post
// refuses until the next begin.
void RecordEditSession::cancel() {
    m_state = State::Browse;
    m_issued.clear();
}

// Pinyin is derived only when the title column itself is set, and values are stored as given with
// no type conversion here.
void RecordEditSession::setValue(const QString& column, const QVariant& value) {
    m_values.insert(column, value);
    if (column == m_kind.titleColumn)
        m_values.insert(kPinyin, pinyinInitials(value.toString()));
}

// Each call draws a fresh preview and overwrites the number column; m_issued remembers it so that
// post can tell whether the operator kept it or typed over it.
QString RecordEditSession::issueNumber() {
    if (!m_kind.numbering)
        return {};
    m_issued = Numbering(m_db).nextNumber(*m_kind.numbering);
    m_values.insert(m_kind.numberColumn, m_issued);
    return m_issued;
}

bool RecordEditSession::fillPublisherFromIsbn(const QString& isbn, bool alsoSetIsbn) {
    // A prefix with no known publisher leaves every value untouched.
    const auto p = publisherOfIsbn(m_db, isbn);
    if (!p)
        return false;
    setPublisher(p->name, p->place);
    if (alsoSetIsbn)
        m_values.insert(m_kind.isbnColumn, isbn);
    return true;
}

void RecordEditSession::setPublisher(const QString& name, const QString& place) {
    m_values.insert(m_kind.publisherColumn, name);
    m_values.insert(kPlace, place);
}

QList<QVariantMap> RecordEditSession::recallCandidates(RecallBy by, const QString& table) const {
    // Searches by whichever of the ISBN or the title is currently entered; an empty value yields
    // no candidates without querying.
    const QString value = text(by == RecallBy::Isbn ? m_kind.isbnColumn : m_kind.titleColumn);
    if (value.isEmpty())
        return {};
    return cangshu::recallCandidates(m_db, by, value, table.isEmpty() ? m_kind.itemTable : table);
}

void RecordEditSession::applyRecall(const QVariantMap& source, RecallBy by) {
    // After an ISBN recall the title may have been replaced, so its pinyin is derived again; a
    // title recall returns before that.
    cangshu::applyRecall(m_values, source, by);
    if (by == RecallBy::Title)
        return;
    // The recalled title brings its pinyin along.
    m_values.insert(kPinyin, pinyinInitials(text(m_kind.titleColumn)));
}

bool RecordEditSession::completeClass(const QString& classText) {
    // The 种次号 and call number are taken from the lookup only for a kind that keeps a 种次号 column;
    // otherwise just the class number and name are set.
    const auto m = lookupClass(m_db, classText, m_kindCondition);
    if (!m)
        return false;
    m_values.insert(m_kind.classColumn, m->number);
    m_values.insert(m_kind.categoryColumn, m->name);
    if (!m_kind.sequenceColumn.isEmpty()) {
        m_values.insert(m_kind.sequenceColumn, m->sequence);
        m_values.insert(m_kind.callNumberColumn, m->callNumber);
    }
    return true;
}

void RecordEditSession::chooseClass(const QString& number, const QString& name) {
    m_values.insert(m_kind.classColumn, number);
    m_values.insert(m_kind.categoryColumn, name);
    if (m_kind.sequenceColumn.isEmpty())
        return;
    // Unlike completeClass, the 种次号 here comes from nextSequenceNumber for the chosen class
    // number, limited by the kind condition, and the call number is built from both.
    const QString sequence = nextSequenceNumber(m_db, number, m_kindCondition);
    m_values.insert(m_kind.sequenceColumn, sequence);
    m_values.insert(m_kind.callNumberColumn, callNumber(number, sequence));
}

void RecordEditSession::recomputeCallNumber() {
    if (m_kind.callNumberColumn.isEmpty())
        return;
    m_values.insert(m_kind.callNumberColumn,
                    callNumber(text(m_kind.classColumn), text(m_kind.sequenceColumn)));
}

// Takes only the rule's copiedColumns, so the source's number, ID and every other column stay out.
// The shelf count is then set to the copied total, so a source with total 3 and 1 in stock starts
// with 3 and 3.
void RecordEditSession::copyFrom(const QVariantMap& record) {
    setDefaults();
    for (const QString& column : m_rules.copiedColumns)
        if (record.contains(column))
            m_values.insert(column, record.value(column));
    // A new record starts with every copy on the shelf, whatever the source has lent.
    if (m_kind.hasStockCounts())
        m_values.insert(m_kind.stockColumn, m_values.value(m_kind.totalColumn));
}

// Only the file name of path is kept, so a picture from C:/x/a.jpg maps to a.jpg inside the
// picture folder. The result is empty when pictures live in the row or no folder is set.
QString RecordEditSession::pictureTarget(const QString& path) const {
    if (!m_kind.pictureColumn.isEmpty() || m_pictureFolder.isEmpty())
        return {};
    return QDir(m_pictureFolder).filePath(QFileInfo(path).fileName());
}

bool RecordEditSession::coverNameTaken(const QString& path) const {
    const QString target = pictureTarget(path);
    // A name counts as free when there is no target, no file there yet, or the chosen file is that
    // very file; an unopenable file counts as taken, and otherwise the bytes decide.
    if (target.isEmpty() || !QFileInfo::exists(target) ||
        QFileInfo(path).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return false;
    QFile mine(path);
    QFile theirs(target);
    if (!mine.open(QIODevice::ReadOnly) || !theirs.open(QIODevice::ReadOnly))
        return true;
    return mine.readAll() != theirs.readAll();
}

Outcome RecordEditSession::setCoverFromFile(const QString& path) {
    QFile file(path);
    // An unreadable file is refused with the same message as a non-picture.
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::refused(kNotAPicture);
    const QByteArray bytes = file.readAll();
    // A picture chosen from the folder itself is only named, never written onto itself.
    const QString target = pictureTarget(path);
    // A matching canonical path means the picture already sits in the folder: it is still decoded
    // to prove it is a picture, and then only its name is recorded.
    if (!target.isEmpty() && QFileInfo::exists(target) &&
        QFileInfo(path).canonicalFilePath() == QFileInfo(target).canonicalFilePath()) {
        if (QImage image; !image.loadFromData(bytes) || image.isNull())
            return Outcome::refused(kNotAPicture);
        if (m_state == State::Browse)
            m_state = State::Edit;
        m_values.insert(m_kind.pictureFileColumn, QFileInfo(path).fileName());
        return Outcome::done();
    }
    return setCoverImage(bytes, QFileInfo(path).fileName());
}

Outcome RecordEditSession::setCoverImage(const QByteArray& imageBytes, const QString& fileName) {
    QImage image;
    // Decoding comes first, so nothing is written or stored for bytes that are no image.
    if (!image.loadFromData(imageBytes) || image.isNull())
        return Outcome::refused(kNotAPicture);
    // Only a plain name: the picture never lands outside its folder.
    const QString name = QFileInfo(fileName).fileName();
    if (m_kind.pictureColumn.isEmpty()) {
        // Kept as a file: written under its own name, the row names it.
        if (name.isEmpty() || m_pictureFolder.isEmpty() || !QDir().mkpath(m_pictureFolder))
            return Outcome::refused(kNotAPicture);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any existing picture intact.
        QSaveFile file(QDir(m_pictureFolder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(imageBytes) != imageBytes.size() ||
            !file.commit())
            return Outcome::refused(kNotAPicture);
    } else {
        // Every reader of the cover decodes JPEG, whatever format the file had.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // Converting to RGB32 drops any alpha channel before the JPEG is saved at quality 90.
        if (!image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 90))
            return Outcome::refused(kNotAPicture);
        m_values.insert(m_kind.pictureColumn, jpeg);
    }
    // Setting a cover while browsing moves the session into Edit, so that post writes the change.
    if (m_state == State::Browse)
        m_state = State::Edit;
    // Where the kind also names the file, the plain name goes into the row whichever way the bytes
    // are kept.
    if (!name.isEmpty() && !m_kind.pictureFileColumn.isEmpty())
        m_values.insert(m_kind.pictureFileColumn, name);
    return Outcome::done();
}

void RecordEditSession::clearCover() {
    // Moves into Edit even when there is nothing to clear.
    if (m_state == State::Browse)
        m_state = State::Edit;
    if (!hasCover())
        return;
    if (!m_kind.pictureColumn.isEmpty())
        m_values.insert(m_kind.pictureColumn, QVariant(QMetaType(QMetaType::QByteArray)));
    // A picture file stays in its folder; only the row forgets it.
    if (!m_kind.pictureFileColumn.isEmpty())
        m_values.insert(m_kind.pictureFileColumn, QString());
}

bool RecordEditSession::hasCover() const {
    // For a file-kept picture, a non-empty stored name counts as a cover even if the file is
    // missing.
    if (m_kind.pictureColumn.isEmpty())
        return !text(m_kind.pictureFileColumn).isEmpty();
    const QVariant v = m_values.value(m_kind.pictureColumn);
    return !v.isNull() && !v.toByteArray().isEmpty();
}

QByteArray RecordEditSession::coverBytes() const {
    if (!hasCover())
        return {};
    if (!m_kind.pictureColumn.isEmpty())
        return value(m_kind.pictureColumn).toByteArray();
    if (m_pictureFolder.isEmpty())
        return {};
    // Only the file part of the stored name is used, so a name carrying folders still reads from
    // the picture folder; a missing or unreadable file gives empty bytes.
    QFile file(
        QDir(m_pictureFolder).filePath(QFileInfo(text(m_kind.pictureFileColumn)).fileName()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QVariantMap> RecordEditSession::expand(const SaveOptions& options) const {
    QVariantMap base = m_values;
    QList<QVariantMap> rows;
    QStringList volumes;
    switch (options.kind) {
    case SaveOptions::Kind::Copies: {
        // A count below 1 is taken as 1.
        const int n = std::max(options.count, 1);
        // In one-to-many mode a kind with stock counts collapses the copies into one row whose
        // total and stock equal the count, so count 3 gives one row with 3 and 3. In one-to-one
        // mode each copy is a row of its own.
        if (!m_oneToOne && m_kind.hasStockCounts()) {
            base.insert(m_kind.totalColumn, n);
            base.insert(m_kind.stockColumn, n);
            return {base};
        }
        for (int i = 0; i < n; ++i)
            rows.append(base);
        break;
    }
    case SaveOptions::Kind::Volumes:
        // Count 3 with unit 卷 gives 第1卷, 第2卷 and 第3卷.
        for (int i = 1; i <= std::max(options.count, 1); ++i)
            volumes << QStringLiteral("第%1%2").arg(i).arg(options.unit);
        break;
    case SaveOptions::Kind::TwoParts:
        volumes << QStringLiteral("上册") << QStringLiteral("下册");
        break;
    case SaveOptions::Kind::ThreeParts:
        volumes << QStringLiteral("上册") << QStringLiteral("中册") << QStringLiteral("下册");
        break;
    case SaveOptions::Kind::Single:
    case SaveOptions::Kind::CopyThis:
        return {base};
    }
    for (const QString& v : volumes) {
        QVariantMap row = base;
        row.insert(m_kind.volumeColumn, v);
        rows.append(row);
    }
    // The first row keeps the typed 种次号 and row i gets it plus i, so 种次号 12 over three volumes
    // gives 12, 13 and 14, each with its own call number. A non-numeric 种次号 stays the same in
    // every row.
    if (options.incrementSequence && !m_kind.sequenceColumn.isEmpty()) {
        const QString classNumber = base.value(m_kind.classColumn).toString();
        for (int i = 1; i < rows.size(); ++i) {
            const QString seq = sequenceAfter(base.value(m_kind.sequenceColumn).toString(), i);
            rows[i].insert(m_kind.sequenceColumn, seq);
            if (!classNumber.isEmpty())
                rows[i].insert(m_kind.callNumberColumn, callNumber(classNumber, seq));
        }
    }
    return rows;
}

bool RecordEditSession::isCount(const QString& column) const {
    // The empty check keeps an empty column name from matching a kind that lacks one of these
    // columns.
    return column == kFavourites ||
           (!column.isEmpty() && (column == m_kind.totalColumn || column == m_kind.stockColumn ||
                                  column == m_kind.lendCountColumn));
}

// These are the columns postChanges never writes. The copy counts join them only when m_oneToOne
// is set.
bool RecordEditSession::keptByDesks(const QString& column) const {
    if (column == kFavourites || column == m_kind.statusColumn || column == m_kind.lendCountColumn)
        return true;
    return m_oneToOne && (column == m_kind.totalColumn || column == m_kind.stockColumn);
}

// Gives each value the type it is bound with, and a typed null where parsing fails. The price goes
// through Money::parseAmount, counts become integers, and the added date is taken from a date or
// ISO text. The mark becomes a bool, row-kept pictures become bytes, and everything else becomes
// text. " 5 " in a count binds 5, while "五" binds a null LongLong.
QVariantList RecordEditSession::boundValues(const QStringList& columns,
                                            const QVariantMap& row) const {
    QVariantList out;
    for (const QString& c : columns) {
        const QVariant v = row.value(c);
        if (c == m_kind.priceColumn) {
            const auto price = Money::parseAmount(v.toString());
            out << (price ? price->toVariant() : QVariant(QMetaType(QMetaType::QString)));
        } else if (isCount(c)) {
            bool ok = false;
            const qint64 n = v.toString().trimmed().toLongLong(&ok);
            out << (ok ? QVariant(n) : QVariant(QMetaType(QMetaType::LongLong)));
        } else if (c == kAdded) {
            QDate d = v.toDate();
            if (!d.isValid())
                d = QDate::fromString(v.toString(), Qt::ISODate);
            out << (d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)));
        } else if (c == kMarked) {
            out << QVariant(v.toBool());
        } else if (!m_kind.pictureColumn.isEmpty() && c == m_kind.pictureColumn) {
            out << (v.isNull() ? QVariant(QMetaType(QMetaType::QByteArray))
                               : QVariant(v.toByteArray()));
        } else {
            out << (v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString()));
        }
    }
    return out;
}

qint64 RecordEditSession::insertRow(const QVariantMap& row) const {
    QStringList columns;
    // Only keys that are real columns of the table, matched case-insensitively, and not the key
    // column are inserted; other keys in the map are dropped.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key() != m_kind.keyColumn && m_columns.contains(it.key(), Qt::CaseInsensitive))
            columns << it.key();
    QStringList bracketed, marks;
    for (const QString& c : columns) {
        bracketed << u'[' + c + u']';
        marks << QStringLiteral("?");
    }
    // The database returns the new row's key for the kind's key column.
    return m_db.insert(QStringLiteral("insert into [%1] (%2) values (%3)")
                           .arg(m_kind.itemTable, bracketed.join(u','), marks.join(u',')),
                       boundValues(columns, row), m_kind.keyColumn);
}

Outcome RecordEditSession::postChanges() {
    QStringList columns;
    // The changed columns are filtered as in insertRow, with the desks' columns removed as well.
    for (const QString& c : changedColumns(m_read, m_values)) {
        if (c == m_kind.keyColumn || !m_columns.contains(c, Qt::CaseInsensitive) || keptByDesks(c))
            continue;
        columns << c;
    }
    const QVariantList bound = boundValues(columns, m_values);
    QVariantMap changes;
    for (int i = 0; i < columns.size(); ++i)
        changes.insert(columns.at(i), bound.at(i));
    // updateChangedColumns receives both m_read and the bound changes. Any result other than Done
    // refuses with kChangedMeanwhile and returns before the commit.
    Transaction tx(m_db);
    if (updateChangedColumns(m_db, m_kind.itemTable, m_kind.keyColumn,
                             m_values.value(m_kind.keyColumn), m_read, changes) != RowUpdate::Done)
        return Outcome::refused(kChangedMeanwhile);
    tx.commit();
    // m_read takes the written values, so a second post writes only what changed after this one.
    for (const QString& c : columns)
        m_read.insert(c, m_values.value(c));
    return Outcome::done();
}

Outcome RecordEditSession::post(const SaveOptions& options) {
    const ItemKind::Messages& say = m_kind.messages;
    // The checks stop at the first failure, each naming the column to focus: number, then title,
    // then a price that is present but unparsable. An empty price passes.
    if (text(m_kind.numberColumn).trimmed().isEmpty())
        return Outcome::refused(say.numberMissing, m_kind.numberColumn);
    if (text(m_kind.titleColumn).trimmed().isEmpty())
        return Outcome::refused(say.titleMissing, m_kind.titleColumn);
    if (const QString price = text(m_kind.priceColumn).trimmed();
        !price.isEmpty() && !Money::parseAmount(price))
        return Outcome::refused(say.priceInvalid, m_kind.priceColumn);
    m_storedIds.clear();
    // An edit writes only the changes and returns to Browse, reporting the row's own ID as the
    // stored one.
    if (m_state == State::Edit) {
        const Outcome changed = postChanges();
        if (!changed.ok)
            return changed;
        m_storedIds << m_values.value(m_kind.keyColumn).toLongLong();
        m_saved = true;
        m_state = State::Browse;
        return Outcome::done();
    }
    if (m_state != State::Insert)
        return Outcome::refused(QString());

    // The preview number counts only while the number column still holds it unchanged; a typed
    // number is stored as typed.
    const bool issued = !m_issued.isEmpty() && text(m_kind.numberColumn) == m_issued;
    QList<QVariantMap> rows = expand(options);
    {
        Transaction tx(m_db);
        if (issued) {
            // Numbers are issued afresh, one per expanded row, inside the same transaction as the
            // inserts, so three volumes take three numbers in row order.
            const QStringList numbers = Numbering(m_db).take(*m_kind.numbering, int(rows.size()));
            for (int i = 0; i < rows.size(); ++i)
                rows[i].insert(m_kind.numberColumn, numbers.at(i));
        }
        for (const QVariantMap& row : std::as_const(rows))
            m_storedIds << insertRow(row);
        tx.commit();
    }
    if (issued)
        m_values.insert(m_kind.numberColumn, rows.first().value(m_kind.numberColumn));
    m_saved = true;
    // Every kind except CopyThis ends in Browse; CopyThis stays in Insert with the next record
    // prepared.
    if (options.kind != SaveOptions::Kind::CopyThis) {
        m_state = State::Browse;
        m_issued.clear();
        return Outcome::done();
    }
    startNextRecord(issued, options.incrementSequence);
    return Outcome::done();
}

void RecordEditSession::startNextRecord(bool issued, bool incrementSequence) {
    // With carried columns, a fresh record replaces the stored values and only those columns come
    // over; without them the whole stored record stays, and only the date and status are renewed.
    if (!m_rules.carriedColumns.isEmpty()) {
        // Only the listed columns of the stored record go on; the rest starts afresh.
        const QVariantMap stored = m_values;
        newValues();
        for (const QString& column : m_rules.carriedColumns)
            if (stored.contains(column))
                m_values.insert(column, stored.value(column));
    } else {
        setDefaults();
    }
    // A number of its own and, as a new record, every copy on the shelf.
    if (m_kind.hasStockCounts())
        m_values.insert(m_kind.stockColumn, m_values.value(m_kind.totalColumn));
    // A record that used an issued number gets a new preview; otherwise the number is blanked for
    // the operator to type.
    if (issued)
        issueNumber();
    else
        m_values.insert(m_kind.numberColumn, QString());
    // The next record goes one past the 种次号 held in the values, so 12 becomes 13. The call number
    // is rebuilt when a class number is present.
    if (incrementSequence && !m_kind.sequenceColumn.isEmpty() &&
        !text(m_kind.sequenceColumn).isEmpty()) {
        m_values.insert(m_kind.sequenceColumn, sequenceAfter(text(m_kind.sequenceColumn), 1));
        if (!text(m_kind.classColumn).isEmpty())
            recomputeCallNumber();
    }
}

} // namespace cangshu
