/*
 * Validates reader records, stores them in 读者资料 and loads one back for the editor. saveNewReader
 * and saveReaderChanges first pass the input through checkRecord. They then run their writes
 * inside storeOrExplain, which turns a database error into the duplicate-number refusal when the
 * number turns out to be taken. storedColumns and storedValues pair up by position: the insert
 * binds them in that order and the change diff compares them index by index. A changed reader
 * number is rewritten, in the same transaction, in every table that references returns.
 */
#include "ReaderRecord.h"

#include "core/ItemKind.h"
#include "core/Money.h"
#include "core/Numbering.h"
#include "core/RowWrite.h"
#include "core/TextRoutines.h"

namespace cangshu {

namespace {

// Shared by the check inside the transaction and the check after a database error, so both ways of
// finding a duplicate give the same message.
const QString duplicate = QStringLiteral("读者编号已经存在！请重新输入！");

// An invalid date, such as a birth date left empty, is bound as a typed null QDate rather than as
// an invalid value.
QVariant dateOrNull(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// An empty byte array is bound as a typed null, so a reader without a picture gets NULL in Image
// rather than an empty blob.
QVariant imageOrNull(const QByteArray& bytes) {
    return bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes);
}

// The order must match storedValues entry for entry. 借阅次数 and 选中 are left out: an insert sets them
// as constants and an edit never writes them.
const QStringList& storedColumns() {
    static const QStringList columns{
        QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("拼音"),
        QStringLiteral("读者类型"), QStringLiteral("读者性别"), QStringLiteral("单位部门"),
        QStringLiteral("押金金额"), QStringLiteral("身份证号"), QStringLiteral("出生日期"),
        QStringLiteral("办证日期"), QStringLiteral("截止日期"), QStringLiteral("无限制"),
        QStringLiteral("联系电话"), QStringLiteral("电子邮件"), QStringLiteral("联系地址"),
        QStringLiteral("读者状态"), QStringLiteral("照片"),     QStringLiteral("Image"),
        QStringLiteral("备注信息")};
    return columns;
}

// 拼音 comes from the trimmed name, so a changed name also shows up as a changed 拼音 in
// saveReaderChanges. The deposit arrives already parsed instead of as the text in r.deposit.
QVariantList storedValues(const ReaderRecord& r, const Money& deposit) {
    return {r.number,
            r.name,
            pinyinInitials(r.name.trimmed()),
            r.type,
            r.gender,
            r.department,
            deposit.toVariant(),
            r.idNumber,
            dateOrNull(r.birth),
            dateOrNull(r.registered),
            dateOrNull(r.expiry),
            r.unlimitedCard,
            r.phone,
            r.email,
            r.address,
            r.status,
            r.photoFile,
            imageOrNull(r.image),
            r.remarks};
}

// Validates the editor's input; on success the deposit as an amount.
std::optional<Money> checkRecord(const ReaderRecord& r, Outcome* refusal) {
    // The checks run in this order and only the first failure is reported, together with the field
    // to focus. An empty deposit counts as zero; any other text must pass Money::parseAmount, so
    // "12.5" is accepted and "abc" gets the 押金金额 refusal. `refusal` is written only on failure.
    if (r.number.trimmed().isEmpty())
        *refusal = Outcome::refused(QStringLiteral("请输入读者编号！"), readerfield::number);
    else if (r.name.trimmed().isEmpty())
        *refusal = Outcome::refused(QStringLiteral("请输入读者名称！"), readerfield::name);
    else if (r.type.trimmed().isEmpty())
        *refusal = Outcome::refused(QStringLiteral("请选择读者类型！"), readerfield::type);
    else if (const auto deposit =
                 r.deposit.trimmed().isEmpty() ? Money() : Money::parseAmount(r.deposit))
        return deposit;
    else
        *refusal = Outcome::refused(QStringLiteral("押金金额必须是数字！"), readerfield::deposit);
    return std::nullopt;
}

// The row with ID exceptId is not counted, so an edited reader does not collide with itself.
// saveNewReader passes 0, and storeOrExplain passes r.id, which saveNewReader has already set to
// 0.
bool numberTaken(const Database& db, const QString& number, qint64 exceptId) {
    return db.scalar(
                 QStringLiteral("select count(*) from [读者资料] where [读者编号]=? and [ID]<>?"),
                 {number, exceptId}, 0)
               .toInt() > 0;
}

// The tables that refer to a reader by number, and the column that holds it.
struct Reference {
    const char16_t* table;
    const char16_t* column;
};
// Each of these tables keys the reader by 读者编号; the loan and history tables, which use 读者索引, come
// from ItemKind instead.
const Reference readerTables[] = {
    {u"读者预定", u"读者编号"},   {u"申请归还", u"读者编号"}, {u"丢失罚款", u"读者编号"},
    {u"读者充押金", u"读者编号"}, {u"我的收藏", u"读者编号"}, {u"我的借书车", u"读者编号"},
    {u"我的评论", u"读者编号"},
};

// Every kind's loans and returns (by 读者索引), then the readers' own tables.
QList<std::pair<QString, QString>> references() {
    QList<std::pair<QString, QString>> out;
    const QString index = QStringLiteral("读者索引");
    for (const ItemKind* k : ItemKind::all())
        if (k->lendable())
            out << std::pair{k->loanTable, index};
    for (const ItemKind* k : ItemKind::all())
        if (k->lendable())
            out << std::pair{k->historyTable, index};
    for (const Reference& r : readerTables)
        out << std::pair{QString::fromUtf16(r.table), QString::fromUtf16(r.column)};
    return out;
}

// Runs the writes of a save; a unique-key violation is told apart from other errors by
// looking again, after the rollback, whether the number is taken.
Outcome storeOrExplain(Database& db, const ReaderRecord& r, const std::function<Outcome()>& write) {
    // Only DatabaseError is caught; any other exception propagates. When the number is not taken,
    // the engine's own message is returned unchanged.
    try {
        return write();
    } catch (const DatabaseError& e) {
        if (numberTaken(db, r.number, r.id))
            return Outcome::refused(duplicate, readerfield::number, Reason::Duplicate);
        return Outcome::refused(e.message());
    }
}

} // namespace

// Only the registration date is set; every other default comes from ReaderRecord's member
// initializers.
ReaderRecord newReaderRecord(const QDate& today) {
    ReaderRecord r;
    r.registered = today;
    return r;
}

// Returns nullopt when no row has the number. issuedNumber stays empty, so saving the loaded
// record never issues a new number.
std::optional<ReaderRecord> loadReaderRecord(const Database& db, const QString& number) {
    const auto row =
        db.row(QStringLiteral("select * from [读者资料] where [读者编号]=?"), {number});
    if (!row)
        return std::nullopt;
    const auto text = [&](const char16_t* c) {
        return row->value(QString::fromUtf16(c)).toString();
    };
    ReaderRecord r;
    r.id = row->value(QStringLiteral("ID")).toLongLong();
    r.number = text(u"读者编号");
    r.idNumber = text(u"身份证号");
    r.name = text(u"读者姓名");
    r.type = text(u"读者类型");
    r.gender = text(u"读者性别");
    r.department = text(u"单位部门");
    // The deposit is read through Money and turned back into text, so the editor shows it in
    // Money's format.
    r.deposit = Money::fromVariant(row->value(QStringLiteral("押金金额"))).toString();
    // A NULL date becomes an invalid QDate, which dateOrNull turns back into NULL when the record
    // is saved.
    r.birth = row->value(QStringLiteral("出生日期")).toDate();
    r.registered = row->value(QStringLiteral("办证日期")).toDate();
    r.unlimitedCard = text(u"无限制");
    r.expiry = row->value(QStringLiteral("截止日期")).toDate();
    r.phone = text(u"联系电话");
    r.email = text(u"电子邮件");
    r.address = text(u"联系地址");
    r.status = text(u"读者状态");
    r.photoFile = text(u"照片");
    r.image = row->value(QStringLiteral("Image")).toByteArray();
    r.remarks = text(u"备注信息");
    return r;
}

// Each year counts as 365 days and leap days are ignored; for example, 2 years adds 730 days.
QDate cardExpiryFrom(const QDate& today, int cardYears) {
    return today.addDays(365 * qint64(cardYears));
}

Outcome saveNewReader(Database& db, const ReaderRecord& input, QString* storedNumber) {
    Outcome refusal;
    const auto deposit = checkRecord(input, &refusal);
    if (!deposit)
        return refusal;
    ReaderRecord r = input;
    // With id 0, the duplicate check after an error counts every row that has the number.
    r.id = 0;
    return storeOrExplain(db, r, [&] {
        Transaction tx(db);
        // A number is taken from the counter on every save, even when the user typed one. Because
        // it happens inside the transaction, the counter moves only if the insert commits.
        const QString issued = Numbering(db).take(NumberKind::Reader).front();
        // The issued number replaces the form's number only while the form still shows the number
        // 自动编号 put there; a number the user typed or edited is kept.
        if (!r.issuedNumber.isEmpty() && r.number == r.issuedNumber)
            r.number = issued;
        // This check runs inside the transaction. A duplicate that slips past it makes the insert
        // fail, and storeOrExplain then reports it the same way.
        if (numberTaken(db, r.number, 0))
            return Outcome::refused(duplicate, readerfield::number, Reason::Duplicate);
        QStringList marks;
        for (int i = 0; i < storedColumns().size(); ++i)
            marks << QStringLiteral("?");
        // One placeholder per stored column; 借阅次数 starts at 0 and 选中 at FALSE.
        db.execute(QStringLiteral("insert into [读者资料] ([%1], [借阅次数], [选中]) "
                                  "values (%2, 0, FALSE)")
                       .arg(storedColumns().join(QStringLiteral("], [")),
                            marks.join(QStringLiteral(", "))),
                   storedValues(r, *deposit));
        tx.commit();
        // storedNumber may be null. It receives the issued number whenever that number replaced
        // the form's.
        if (storedNumber)
            *storedNumber = r.number;
        return Outcome::done(QStringLiteral("读者保存成功！是否继续添加新读者"));
    });
}

Outcome saveReaderChanges(Database& db, const ReaderRecord& read, const ReaderRecord& r) {
    Outcome refusal;
    const auto deposit = checkRecord(r, &refusal);
    if (!deposit)
        return refusal;
    // The loaded deposit is parsed again so both sides compare as amounts; a loaded text that does
    // not parse counts as zero.
    const QVariantList before = storedValues(read, Money::parse(read.deposit).value_or(Money()));
    const QVariantList after = storedValues(r, *deposit);
    QVariantMap readValues, changes;
    // Only columns whose old and new values differ enter readValues and changes; editing only the
    // phone puts just 联系电话 into both maps.
    for (int i = 0; i < storedColumns().size(); ++i) {
        if (sameValue(before.at(i), after.at(i)))
            continue;
        readValues.insert(storedColumns().at(i), before.at(i));
        changes.insert(storedColumns().at(i), after.at(i));
    }
    return storeOrExplain(db, r, [&] {
        Transaction tx(db);
        // Only a changed number needs the duplicate check, and the check leaves out this row by
        // its ID.
        if (changes.contains(readerfield::number) && numberTaken(db, r.number, r.id))
            return Outcome::refused(duplicate, readerfield::number, Reason::Duplicate);
        // Each refusal returns before commit, so nothing of this save is kept.
        switch (updateChangedColumns(db, QStringLiteral("读者资料"), QStringLiteral("ID"), r.id,
                                     readValues, changes)) {
        case RowUpdate::Gone:
            return Outcome::refused(QStringLiteral("没有找到该读者，请重新输入读者编号！"));
        case RowUpdate::ChangedMeanwhile:
            return Outcome::refused(kChangedMeanwhile);
        case RowUpdate::Done:
            break;
        }
        if (changes.contains(readerfield::number)) {
            // Rows that still hold the old number are moved to the new one, table by table.
            for (const auto& [table, column] : references()) {
                if (db.hasTable(table) && db.hasColumn(table, column))
                    db.execute(
                        QStringLiteral("update [%1] set [%2]=? where [%2]=?").arg(table, column),
                        {r.number, read.number});
            }
        }
        tx.commit();
        return Outcome::done(QStringLiteral("读者资料修改成功！"));
    });
}

// Only cards whose 无限制 is '否' can expire. A NULL 截止日期 fails the comparison, so such readers never
// match.
SqlWithParams expiredReadersCondition(const QDate& today) {
    return {QStringLiteral("[无限制]='否' and [截止日期]<?"), {today}};
}

// All the updates happen in one transaction. Progress is reported for every row, including those
// skipped for an empty name, and the return value counts only the rows that were updated.
int refreshReaderPinyin(Database& db,
                        const std::function<void(int, int, const QString&)>& progress) {
    Transaction tx(db);
    const auto rows = db.rows(
        QStringLiteral("select [ID], [读者编号], [读者姓名] from [读者资料] order by [读者编号]"));
    int changed = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QString number = rows[i].value(1).toString();
        if (progress)
            progress(i + 1, int(rows.size()), number);
        const QString name = rows[i].value(2).toString();
        if (name.isEmpty())
            continue;
        db.execute(QStringLiteral("update [读者资料] set [拼音]=? where [ID]=?"),
                   {pinyinInitials(name.trimmed()), rows[i].value(0)});
        ++changed;
    }
    tx.commit();
    return changed;
}

} // namespace cangshu
