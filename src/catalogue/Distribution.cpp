/*
 * Runs the 书籍发放 desk. A recipient is looked up or typed, and books are added to m_pending with
 * their quantities checked against 馆内剩余. addBook and addChosen read 书籍资料 rows into maps through
 * toMap, and both end in addRow. commit checks the reader and the counts again inside one
 * transaction and writes one 书籍发放 record per pending entry. Only a commit that succeeds fills
 * m_written and empties m_pending.
 */
#include "Distribution.h"

#include "readers/ReaderLookup.h"

#include <QRegularExpression>
#include <map>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// Table names and the two refusals shared by adding and committing; commit puts the book number in
// front of the refusals.
const QString kBooks = u"书籍资料"_s;
const QString kRecords = u"书籍发放"_s;
const QString kTooMany = u"此书馆内剩余数量小于发放数量！"_s;
const QString kNotFound = u"没有找到该书籍编号！"_s;

// The book columns a record copies, in the order of the record.
// (书籍价格 is the fifth.)
const QStringList& copiedColumns() {
    // The order matters: commit reads these columns by position and inserts them under the same
    // names, so the select and the insert must agree.
    static const QStringList c{u"书籍编号"_s, u"书籍名称"_s, u"标准ISBN"_s, u"作者信息"_s,
                               u"书籍价格"_s, u"中图分类"_s, u"分类名称"_s, u"出版社名"_s,
                               u"出版地点"_s, u"出版日期"_s, u"书籍页码"_s};
    return c;
}

// A key column spelled "id" in any case is stored as "ID", so addRow and the caller's choice of
// candidate can read book.value("ID") whatever case the engine returns.
QVariantMap toMap(const QSqlRecord& r) {
    QVariantMap m;
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i).compare(u"id"_s, Qt::CaseInsensitive) == 0 ? u"ID"_s
                                                                           : r.fieldName(i),
                 r.value(i));
    return m;
}

// Done, with the field that wants the focus next.
Outcome goOn(const QString& message, const QString& focus) {
    return {true, message, focus};
}

QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QuantityCheck parseQuantity(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {Outcome::refused(u"请输入发放数量！"_s, distributionFocus::quantity), 0};
    // The pattern takes one to nine digits with an optional plus, so the number always fits an
    // int. "+12" gives 12; "0", "-3", "1.5" or ten digits give 0 and are refused below.
    static const QRegularExpression whole(u"^\\+?\\d{1,9}$"_s);
    const int n = whole.match(t).hasMatch() ? t.toInt() : 0;
    if (n < 1)
        return {Outcome::refused(u"发放数量输入错误！"_s, distributionFocus::quantity), 0};
    return {Outcome::done(), n};
}

Money distributionValue(const QVariant& price, int quantity) {
    return Money::fromVariant(price) * quantity;
}

QList<ListColumn> distributionColumns() {
    // Width defaults to 90. Footers give a label under 读者编号, a count under 读者姓名 and sums under
    // quantity, value and price.
    auto c = [](const QString& field, int width = 90, FooterKind footer = FooterKind::None,
                ColumnLook look = ColumnLook::Plain) {
        return ListColumn::of(field, width, footer).looking(look);
    };
    return {c(u"读者编号"_s, 100, FooterKind::Label),
            c(u"读者姓名"_s, 90, FooterKind::Count),
            c(u"书籍编号"_s, 100),
            c(u"书籍名称"_s, 200),
            c(u"发放数量"_s, 70, FooterKind::Sum),
            c(u"价值金额"_s, 90, FooterKind::Sum, ColumnLook::Money),
            c(u"发放日期"_s),
            c(u"标准ISBN"_s, 120),
            c(u"作者信息"_s, 120),
            c(u"书籍价格"_s, 90, FooterKind::Sum, ColumnLook::RedMoney),
            c(u"中图分类"_s, 80),
            c(u"分类名称"_s, 100),
            c(u"出版社名"_s, 140),
            c(u"出版地点"_s, 80),
            c(u"出版日期"_s, 80),
            c(u"书籍页码"_s, 70),
            c(u"读者类型"_s, 80)};
}

DistributionDesk::RecipientLookup DistributionDesk::lookUpReader(const QString& numberText) const {
    const QString number = numberText.trimmed();
    if (number.isEmpty())
        return {goOn({}, distributionFocus::name), std::nullopt};
    const std::optional<Reader> reader = findReader(m_db, number);
    if (!reader)
        return {goOn({}, distributionFocus::name), std::nullopt};
    // The status is checked before expiry, so a lost card that has also expired is reported as
    // lost.
    if (reader->status == u"挂失"_s)
        return {Outcome::refused(u"该读者已经挂失！"_s, distributionFocus::reader), std::nullopt};
    if (reader->status == u"注销"_s)
        return {Outcome::refused(u"该读者已经注销！"_s, distributionFocus::reader), std::nullopt};
    if (reader->isExpired(m_db.today()))
        return {Outcome::refused(u"该读者已经过期！"_s, distributionFocus::reader), std::nullopt};
    return {goOn({}, distributionFocus::quantity),
            Recipient{reader->number, reader->name, reader->type}};
}

DistributionDesk::AddResult DistributionDesk::addBook(const QString& quantityText,
                                                      const QString& bookNumber) {
    // The quantity is checked before the book number, so a bad quantity is reported even when the
    // number is empty.
    const QuantityCheck q = parseQuantity(quantityText);
    if (!q.outcome.ok)
        return {q.outcome, {}};
    const QString number = bookNumber.trimmed();
    if (number.isEmpty())
        return {Outcome::refused(u"请输入书籍编号！"_s, distributionFocus::bookNumber), {}};
    const QList<QSqlRecord> rows =
        m_db.rows(QStringLiteral("select * from [%1] where [书籍编号]=? order by [ID]").arg(kBooks),
                  {number});
    if (rows.isEmpty())
        return {Outcome::refused(kNotFound, distributionFocus::bookNumber, Reason::NotFound), {}};
    // When several rows share the number, nothing is added; the rows go back in ID order, and the
    // caller passes the chosen one's ID to addChosen.
    if (rows.size() > 1) {
        AddResult r;
        for (const QSqlRecord& row : rows)
            r.candidates << toMap(row);
        return r;
    }
    return addRow(q.quantity, toMap(rows.first()));
}

DistributionDesk::AddResult DistributionDesk::addChosen(const QString& quantityText, qint64 id) {
    const QuantityCheck q = parseQuantity(quantityText);
    if (!q.outcome.ok)
        return {q.outcome, {}};
    const auto row = m_db.row(QStringLiteral("select * from [%1] where [ID]=?").arg(kBooks), {id});
    if (!row)
        return {Outcome::refused(kNotFound, distributionFocus::bookNumber, Reason::NotFound), {}};
    return addRow(q.quantity, toMap(*row));
}

int DistributionDesk::pendingOf(qint64 id) const {
    int n = 0;
    // The same book may sit in the list several times, so every entry with that key counts.
    for (const PendingDistribution& p : m_pending)
        if (p.id == id)
            n += p.quantity;
    return n;
}

DistributionDesk::AddResult DistributionDesk::addRow(int quantity, const QVariantMap& book) {
    const qint64 id = book.value(u"ID"_s).toLongLong();
    // What is already pending for the same book counts against the shelf too.
    const qint64 stock = book.value(u"馆内剩余"_s).toLongLong();
    // Uses the shelf count as read now, summed in qint64. With 5 on the shelf and 3 pending,
    // adding 3 is refused (5 < 6) and adding 2 is accepted.
    if (stock < qint64(pendingOf(id)) + quantity)
        return {Outcome::refused(kTooMany, distributionFocus::bookNumber), {}};
    const QVariant price = book.value(u"书籍价格"_s);
    // The price is kept as display text; a null price stays an empty string, not a zero amount.
    m_pending.append({id, book.value(u"书籍编号"_s).toString(),
                      book.value(u"书籍名称"_s).toString(), quantity,
                      textOf(book.value(u"分类名称"_s)),
                      price.isNull() ? QString() : Money::fromVariant(price).toString(),
                      textOf(book.value(u"出版社名"_s))});
    return {goOn({}, distributionFocus::quantity), {}};
}

void DistributionDesk::remove(int index) {
    if (index >= 0 && index < m_pending.size())
        m_pending.removeAt(index);
}

Outcome DistributionDesk::commit(const Recipient& recipient) {
    // Cleared first, so lastRecords() is empty after any refusal. A refused commit keeps
    // m_pending, so the list can be corrected and tried again.
    m_written.clear();
    if (m_pending.isEmpty())
        return Outcome::refused(u"请输入书籍信息！"_s, distributionFocus::bookNumber);
    const QDate today = m_db.today();
    QList<qint64> written;
    {
        Transaction tx(m_db);
        // A registered reader named by number must still hold a valid card.
        if (!recipient.number.trimmed().isEmpty()) {
            // The card may have changed since the dialog's lookup. A refusal returns before
            // tx.commit(), so nothing is committed.
            const RecipientLookup again = lookUpReader(recipient.number);
            if (!again.outcome.ok)
                return again.outcome;
        }
        // Per book, in key order so that two desks cannot wait on each other's rows; a count
        // falls only where the copies are still on the shelf.
        std::map<qint64, int> perBook;
        // Entries of one book are summed before the conditional update: two entries of 2 against a
        // shelf of 3 lower nothing and are refused.
        for (const PendingDistribution& p : std::as_const(m_pending))
            perBook[p.id] += p.quantity;
        for (const auto& [id, quantity] : perBook) {
            const int changed = m_db.execute(
                QStringLiteral("update [%1] set [馆内剩余]=[馆内剩余]-? where [ID]=? and "
                               "[馆内剩余]>=?")
                    .arg(kBooks),
                {quantity, id, quantity});
            // Any other count means the row is gone or holds too few copies. Returning here skips
            // tx.commit(), so counts lowered for earlier books stay uncommitted.
            if (changed == 1)
                continue;
            QString number;
            for (const PendingDistribution& p : std::as_const(m_pending))
                if (p.id == id)
                    number = p.number;
            // A second query tells the two failures apart: a row still there means too few copies,
            // no row means not found.
            const bool exists =
                m_db.scalar(QStringLiteral("select count(*) from [%1] where [ID]=?").arg(kBooks),
                            {id}, 0)
                    .toInt() > 0;
            return Outcome::refused(number + u"："_s + (exists ? kTooMany : kNotFound),
                                    distributionFocus::bookNumber);
        }
        const QString columns = u"["_s + copiedColumns().join(u"],["_s) + u"]"_s;
        const QString read =
            QStringLiteral("select %1 from [%2] where [ID]=?").arg(columns, kBooks);
        // The values are one "?," per copied column, then seven marks for reader number, name,
        // type, quantity, value, date and operator: eighteen in all.
        const QString insert =
            QStringLiteral("insert into [%1] (%2,[读者编号],[读者姓名],[读者类型],[发放数量],"
                           "[价值金额],[发放日期],[操作员]) values (%3?,?,?,?,?,?,?)")
                .arg(kRecords, columns, QStringLiteral("?,").repeated(copiedColumns().size()));
        // One record per pending entry, not per book, so a book added twice gives two records.
        // Each record reads its book row again after the updates.
        for (const PendingDistribution& p : std::as_const(m_pending)) {
            const auto book = m_db.row(read, {p.id});
            if (!book)
                return Outcome::refused(p.number + u"："_s + kNotFound,
                                        distributionFocus::bookNumber);
            QVariantList values;
            for (int i = 0; i < copiedColumns().size(); ++i)
                values << book->value(i);
            // Index 4 is 书籍价格. A null price gives a null 价值金额; otherwise 12.50 for 3 copies gives
            // 37.50.
            values << recipient.number << recipient.name << recipient.type << p.quantity
                   << (book->value(4).isNull()
                           ? QVariant()
                           : distributionValue(book->value(4), p.quantity).toVariant())
                   << today << m_operator;
            written << m_db.insert(insert, values, u"ID"_s);
        }
        tx.commit();
    }
    // The new keys are published only after the transaction has committed.
    m_written = written;
    m_pending.clear();
    return goOn(u"书籍发放成功！"_s, distributionFocus::reader);
}

void deleteDistributionRecord(Database& db, qint64 id) {
    db.execute(QStringLiteral("delete from [%1] where [ID]=?").arg(kRecords), {id});
}

} // namespace cangshu
