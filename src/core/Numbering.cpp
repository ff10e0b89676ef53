/*
 * Builds book, periodical and reader numbers from the single 系统信息 row and edits that row's
 * numbering settings. columnsOf maps each kind to its five column names, and the other functions
 * read or write those columns through it. shape only reads a kind's settings for a preview, while
 * takeRange advances the counter in one UPDATE … RETURNING and works back to the first number
 * issued; take then formats each number in that range. The settings functions keep Book,
 * Periodical and Reader in the kKinds order, which is the index order of NumberSettingsInput's
 * arrays.
 */
#include "Numbering.h"

namespace cangshu {

namespace {

struct KindColumns {
    const char16_t* width;
    const char16_t* prefix;
    const char16_t* suffix;
    const char16_t* counter;
    const char16_t* label; // 书籍 / 期刊 / 读者, as the messages name the kind
};

// Any kind other than Periodical or Reader gets the book columns. The tables are function statics,
// so the returned reference stays valid for the whole program.
const KindColumns& columnsOf(NumberKind kind) {
    static const KindColumns book{u"编号宽度", u"前置字符", u"后置字符", u"编号值", u"书籍"};
    static const KindColumns periodical{u"期刊编号宽度", u"期刊前置字符", u"期刊后置字符",
                                        u"期刊编号值", u"期刊"};
    static const KindColumns reader{u"读者编号宽度", u"读者前置字符", u"读者后置字符",
                                    u"读者编号值", u"读者"};
    switch (kind) {
    case NumberKind::Periodical:
        return periodical;
    case NumberKind::Reader:
        return reader;
    default:
        return book;
    }
}

QString col(const char16_t* name) {
    return QString::fromUtf16(name);
}

// A column the row lacks reads as an empty string, which toInt and toLongLong turn into 0. Every
// value is trimmed.
QString textOf(const QSqlRecord& r, const char16_t* column) {
    const int i = r.indexOf(col(column));
    return i < 0 ? QString() : r.value(i).toString().trimmed();
}

constexpr NumberKind kKinds[] = {NumberKind::Book, NumberKind::Periodical, NumberKind::Reader};

} // namespace

// With no row in the table the default shape comes back (width 0, counter 0, no prefix or suffix),
// and format turns that into "0".
NumberShape Numbering::shape(NumberKind kind) const {
    const KindColumns& c = columnsOf(kind);
    NumberShape s;
    const auto r = m_db.row(QStringLiteral("select * from [系统信息]"));
    if (!r)
        return s;
    s.width = textOf(*r, c.width).toInt();
    s.counter = textOf(*r, c.counter).toLongLong();
    s.prefix = textOf(*r, c.prefix);
    s.suffix = textOf(*r, c.suffix);
    return s;
}

int Numbering::numLength(NumberKind kind) const {
    return shape(kind).width;
}

QString Numbering::nextNumber(NumberKind kind) const {
    return format(shape(kind));
}

// Example: the stored counter is 10 and count is 3. The update stores 13, takeRange returns 10,
// and the loop formats 10, 11 and 12.
QStringList Numbering::take(NumberKind kind, int count) const {
    if (count <= 0)
        return {};
    NumberShape s = takeRange(kind, count);
    const qint64 first = s.counter;
    QStringList numbers;
    for (qint64 n = first; n < first + count; ++n) {
        s.counter = n;
        numbers << format(s);
    }
    return numbers;
}

NumberShape Numbering::takeRange(NumberKind kind, int count) const {
    const KindColumns& c = columnsOf(kind);
    const QString counter = col(c.counter);
    // coalesce makes a null counter count as 0. RETURNING gives the row as it stands after the
    // update, within the same statement.
    QSqlQuery q = m_db.run(
        QStringLiteral("update [系统信息] set [%1]=coalesce([%1],0)+? returning *").arg(counter),
        {count});
    if (!q.next())
        throw DatabaseError(QStringLiteral("系统信息 has no row"), counter);
    const QSqlRecord r = q.record();
    NumberShape s;
    s.width = textOf(r, c.width).toInt();
    s.prefix = textOf(r, c.prefix);
    s.suffix = textOf(r, c.suffix);
    // Subtracting count recovers the value before this update, which is the first number issued
    // here.
    s.counter = textOf(r, c.counter).toLongLong() - count;
    return s;
}

QString Numbering::format(const NumberShape& shape) {
    QString digits = QString::number(shape.counter < 0 ? -shape.counter : shape.counter);
    const qsizetype fixed = shape.prefix.size() + shape.suffix.size();
    // Example: width 8, prefix "B", no suffix, counter 42. The prefix and suffix take 1 character
    // and "42" takes 2, so 5 zeros are added, giving "B0000042". A number already at or past the
    // width is left as it is.
    if (digits.size() + fixed < shape.width)
        digits = QString(shape.width - fixed - digits.size(), u'0') + digits;
    return shape.prefix + digits + shape.suffix;
}

bool isAllowedNumberSettingChar(NumberField field, QChar c) {
    // Backspace, tab and the line ends always pass, so the box stays editable. Only ASCII digits
    // or letters are accepted after that.
    if (c == u'\b' || c == u'\t' || c == u'\r' || c == u'\n')
        return true;
    const char16_t u = c.unicode();
    if (field == NumberField::Width || field == NumberField::Counter)
        return u >= u'0' && u <= u'9';
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// The width must leave at least one digit beside the prefix and suffix. For example, prefix "AB"
// and suffix "C" need a width of at least 4. A width that is not a number reads as 0 and fails
// this test.
NumberSettingsCheck validateNumberSettings(const NumberSettingsInput& in) {
    for (int i = 0; i < 3; ++i) {
        const NumberKind kind = kKinds[i];
        const QString label = col(columnsOf(kind).label);
        const QString width = in.width[i].trimmed();
        auto fail = [&](const QString& message, NumberField field) {
            return NumberSettingsCheck{false, message, kind, field};
        };
        if (width.isEmpty())
            return fail(QStringLiteral("输入%1编号宽度！").arg(label), NumberField::Width);
        if (in.counter[i].trimmed().isEmpty())
            return fail(QStringLiteral("输入%1编号数值！").arg(label), NumberField::Counter);
        if (width.toInt() < in.prefix[i].trimmed().size() + in.suffix[i].trimmed().size() + 1)
            return fail(QStringLiteral("%1编号宽度太小！").arg(label), NumberField::Width);
    }
    return {};
}

NumberSettingsInput loadNumberSettings(const Database& db) {
    NumberSettingsInput in;
    const auto r = db.row(QStringLiteral("select * from [系统信息]"));
    if (!r)
        return in;
    for (int i = 0; i < 3; ++i) {
        const KindColumns& c = columnsOf(kKinds[i]);
        in.width[i] = textOf(*r, c.width);
        in.prefix[i] = textOf(*r, c.prefix);
        in.suffix[i] = textOf(*r, c.suffix);
        in.counter[i] = textOf(*r, c.counter);
    }
    return in;
}

void saveNumberSettings(const Database& db, const NumberSettingsInput& in) {
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < 3; ++i) {
        const KindColumns& c = columnsOf(kKinds[i]);
        sets << QStringLiteral("[%1]=?").arg(col(c.width))
             << QStringLiteral("[%1]=?").arg(col(c.counter));
        // Width and counter are stored as numbers, so text that is not a number is saved as 0.
        values << in.width[i].trimmed().toInt() << in.counter[i].trimmed().toLongLong();
        // Older databases lack the prefix and suffix columns: store what the table can hold.
        if (db.hasColumn(QStringLiteral("系统信息"), col(c.prefix))) {
            sets << QStringLiteral("[%1]=?").arg(col(c.prefix));
            values << in.prefix[i].trimmed();
        }
        if (db.hasColumn(QStringLiteral("系统信息"), col(c.suffix))) {
            sets << QStringLiteral("[%1]=?").arg(col(c.suffix));
            values << in.suffix[i].trimmed();
        }
    }
    // Each placeholder is appended together with its value, so they match by position. The UPDATE
    // has no WHERE clause, so it applies to every row.
    db.execute(QStringLiteral("update [系统信息] set ") + sets.join(u','), values);
}

} // namespace cangshu
