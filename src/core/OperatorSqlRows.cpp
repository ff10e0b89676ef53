// The rows of an operator's statement: memory first, then a temporary file.
#include "OperatorSqlDetail.h"

#include <QDateTime>
#include <QDir>

namespace cangshu::operator_sql {

// Rows stay in memory until their estimated cost would pass this figure (64 MiB); it is static, so
// it holds for every store.
qint64 RowStore::memoryBytes = qint64(64) << 20;
// The whole result, memory estimate plus file bytes written or still buffered, may not pass this;
// append throws once it does.
qint64 RowStore::maxBytes = kMaxOperatorSqlResultBytes;

namespace {

constexpr int kIndexEvery = 256; // a file offset kept for every this many rows

// What a value costs in memory, roughly: the variant and what its text or bytes hold.
qint64 costOf(const QVariant& v) {
    // Text counts two bytes a character, as QString holds UTF-16: "abc" costs 32 + 6 = 38. Any
    // other type costs a flat 16.
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return 32 + 2 * qint64(v.toString().size());
    case QMetaType::QByteArray:
        return 32 + qint64(v.toByteArray().size());
    default:
        return 16;
    }
}

template <typename T> void put(QByteArray& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putBytes(QByteArray& out, const QByteArray& bytes) {
    put(out, quint32(bytes.size()));
    out.append(bytes);
}

// Each value is a qint32 type id and a null flag byte, then the payload of a non-null value: Int
// and LongLong as 8 bytes, a date as its Julian day, a time as milliseconds since midnight, and
// any unlisted type as UTF-8 text, which decode returns as a QString.
void encode(QByteArray& out, const QVariant& v) {
    const int type = v.metaType().id();
    put(out, qint32(type));
    put(out, quint8(v.isNull()));
    if (v.isNull())
        return;
    switch (type) {
    case QMetaType::Bool:
        put(out, quint8(v.toBool()));
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        put(out, qint64(v.toLongLong()));
        break;
    case QMetaType::Double:
        put(out, v.toDouble());
        break;
    case QMetaType::QDate:
        put(out, qint64(v.toDate().toJulianDay()));
        break;
    case QMetaType::QTime:
        put(out, qint32(v.toTime().msecsSinceStartOfDay()));
        break;
    case QMetaType::QByteArray:
        putBytes(out, v.toByteArray());
        break;
    case QMetaType::QDateTime:
        putBytes(out, v.toDateTime().toString(Qt::ISODateWithMs).toUtf8());
        break;
    default:
        putBytes(out, v.toString().toUtf8());
    }
}

// ok turns false at the first short read and stays false; callers check it before trusting what
// they got.
class Reader {
public:
    explicit Reader(QIODevice& in) : m_in(in) {}
    bool ok = true;
    template <typename T> T get() {
        T value{};
        if (m_in.read(reinterpret_cast<char*>(&value), sizeof value) != qint64(sizeof value))
            ok = false;
        return value;
    }
    QByteArray bytes() {
        const quint32 n = get<quint32>();
        QByteArray b = ok ? m_in.read(n) : QByteArray();
        ok = ok && b.size() == qsizetype(n);
        return b;
    }

private:
    QIODevice& m_in;
};

// A null keeps its stored type, and an Int read as 8 bytes is narrowed back to int.
QVariant decode(Reader& in) {
    const int type = in.get<qint32>();
    const bool null = in.get<quint8>();
    if (!in.ok)
        return {};
    if (null)
        return QVariant(QMetaType(type));
    switch (type) {
    case QMetaType::Bool:
        return bool(in.get<quint8>());
    case QMetaType::Int:
        return int(in.get<qint64>());
    case QMetaType::LongLong:
        return qlonglong(in.get<qint64>());
    case QMetaType::Double:
        return in.get<double>();
    case QMetaType::QDate:
        return QDate::fromJulianDay(in.get<qint64>());
    case QMetaType::QTime:
        return QTime::fromMSecsSinceStartOfDay(in.get<qint32>());
    case QMetaType::QByteArray:
        return in.bytes();
    case QMetaType::QDateTime:
        return QDateTime::fromString(QString::fromUtf8(in.bytes()), Qt::ISODateWithMs);
    default:
        return QString::fromUtf8(in.bytes());
    }
}

} // namespace

// Rows are encoded into buffer and written out in 1 MiB chunks. index holds the offset of every
// 256th spilled row, and nextRow lets consecutive reads go on without seeking.
struct RowStore::File {
    QTemporaryFile file{QDir::tempPath() + QStringLiteral("/cangshu-rows-XXXXXX")};
    QList<qint64> index;    // offset of row n * kIndexEvery
    qsizetype nextRow = -1; // the row the read position stands at; -1: unknown
    bool writing = true;
    QByteArray buffer;
};

RowStore::RowStore() = default;
RowStore::~RowStore() = default;
RowStore::RowStore(RowStore&&) noexcept = default;
RowStore& RowStore::operator=(RowStore&&) noexcept = default;

// Once a row does not fit in memory, every later row goes to the file, so memory holds rows 0 to
// m-1 and the file holds the rest in order. A row of "abc" and an integer costs 16 + 38 + 16 = 70.
void RowStore::append(QList<QVariant> row) {
    if (!m_file) {
        qint64 cost = 16;
        for (const QVariant& v : row)
            cost += costOf(v);
        if (m_memoryBytes + cost <= memoryBytes) {
            m_memoryBytes += cost;
            m_memory.append(std::move(row));
            return;
        }
        m_file = std::make_unique<File>();
        if (!m_file->file.open())
            throw DatabaseError(resultTooBigMessage(), {});
    }
    File& f = *m_file;
    // Where this row will start once the buffer is written: the file position plus what is still
    // buffered.
    if (m_spilled % kIndexEvery == 0)
        f.index.append(f.file.pos() + f.buffer.size());
    put(f.buffer, quint32(row.size()));
    for (const QVariant& v : row)
        encode(f.buffer, v);
    ++m_spilled;
    if (f.buffer.size() >= (1 << 20)) {
        if (f.file.write(f.buffer) != f.buffer.size())
            throw DatabaseError(resultTooBigMessage(), {});
        f.buffer.clear();
    }
    if (m_memoryBytes + f.file.pos() + f.buffer.size() > maxBytes)
        throw DatabaseError(resultTooBigMessage(), {});
}

// The first read flushes the buffer and ends writing. Example: 1000 rows in memory and i = 1300
// give n = 300, a seek to index[1] (row 256) and 45 rows decoded. That leaves nextRow at 301, so
// row 1301 then costs one decode.
QList<QVariant> RowStore::at(qsizetype i) {
    if (i < m_memory.size())
        return m_memory.at(i);
    if (!m_file)
        return {};
    File& f = *m_file;
    if (f.writing) {
        f.writing = false;
        f.file.write(f.buffer);
        f.buffer = QByteArray();
        f.file.flush();
        f.nextRow = -1;
    }
    const qsizetype n = i - m_memory.size();
    if (f.nextRow < 0 || n < f.nextRow || n - f.nextRow > kIndexEvery) {
        const qsizetype mark = n / kIndexEvery;
        if (!f.file.seek(f.index.value(mark)))
            return {};
        f.nextRow = mark * kIndexEvery;
    }
    Reader in(f.file);
    QList<QVariant> row;
    for (;;) {
        const quint32 columns = in.get<quint32>();
        row.clear();
        row.reserve(columns);
        for (quint32 c = 0; c < columns && in.ok; ++c)
            row.append(decode(in));
        if (!in.ok) {
            f.nextRow = -1;
            return {};
        }
        // The post-increment compares the row just decoded, then moves nextRow past it.
        if (f.nextRow++ == n)
            return row;
    }
}

} // namespace cangshu::operator_sql
