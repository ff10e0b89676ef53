/*
 * Cuts MARC exchange data into records and keeps a file's records reachable without holding them
 * in memory. MarcRecordReader streams a QIODevice through a buffer in 64 KiB chunks, choosing the
 * separator once from the file's first bytes and noting each record's device offset and length.
 * MarcRecordFile::open runs the reader once, storing those places with the file's size and
 * modification time. record() seeks to one stored place; read() streams the file again and fails
 * when the size, time or any record's offset no longer match. The free functions run the reader
 * over a byte array or a whole file.
 */
#include "MarcFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace cangshu {

namespace {

constexpr char RecordTerminator = 0x1D;
// A record's length has five digits, so a file cut by terminators shows one this early.
constexpr qsizetype LongestRecord = 100000;
constexpr qsizetype ChunkSize = 64 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Only ASCII blanks: the field terminator 0x1E that ends a record's last field stays.
QByteArrayView trimmed(QByteArrayView piece) {
    while (!piece.isEmpty() && isBlank(piece.front()))
        piece = piece.sliced(1);
    while (!piece.isEmpty() && isBlank(piece.back()))
        piece.chop(1);
    return piece;
}

} // namespace

MarcRecordReader::MarcRecordReader(QIODevice* device) : m_device(device) {}

bool MarcRecordReader::fill() {
    if (m_end)
        return false;
    // The consumed front is dropped only once it fills at least half the buffer, which spreads out
    // the cost of compacting. For example, a buffer of 100000 bytes with m_position at 60000 loses
    // 60000 bytes, and m_bufferStart advances by 60000.
    if (m_position > 0 && m_position >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_position);
        m_bufferStart += m_position;
        m_searched -= m_position;
        m_position = 0;
    }
    // Read straight into the buffer's free end: the bytes are copied once.
    const qsizetype held = m_buffer.size();
    // Grows by a full chunk and shrinks back to what was actually read; a failed read (-1) counts
    // as zero bytes.
    m_buffer.resize(held + ChunkSize);
    const qint64 got = m_device->read(m_buffer.data() + held, ChunkSize);
    m_buffer.resize(held + std::max<qint64>(got, 0));
    if (got <= 0) {
        m_end = true;
        return false;
    }
    return true;
}

bool MarcRecordReader::next(QByteArray* record) {
    if (m_separator == 0) {
        // Reads until a terminator appears, 100000 bytes are held, or the device ends. If no 0x1D
        // turns up in that stretch, the file is taken as one record per line.
        while (!m_buffer.contains(RecordTerminator) && m_buffer.size() < LongestRecord && fill()) {
        }
        m_separator = m_buffer.contains(RecordTerminator) ? RecordTerminator : '\n';
    }
    for (;;) {
        // Bytes already searched are not searched again after more are read.
        const qsizetype at = m_buffer.indexOf(m_separator, std::max(m_position, m_searched));
        if (at < 0) {
            m_searched = m_buffer.size();
            // No record is this long: what is held is handed on cut (it reads as a damaged
            // record) and the rest up to the next separator is passed over unread.
            if (m_buffer.size() - m_position > LongestRecord)
                return overlong(record);
            // With more bytes the search runs again. When the device has ended, the code falls
            // through with at < 0 and hands out whatever is left as the last record.
            if (fill())
                continue;
        }
        const qsizetype end = at < 0 ? m_buffer.size() : at;
        // Nothing left after the last separator ends the reading.
        if (at < 0 && m_position >= end)
            return false;
        const QByteArrayView piece =
            trimmed(QByteArrayView(m_buffer).sliced(m_position, end - m_position));
        m_position = at < 0 ? end : at + 1;
        // Pieces made only of blanks, such as the newline after a terminator or an empty line, are
        // skipped.
        if (piece.isEmpty())
            continue;
        // The offset is that of the trimmed piece, so reading it back from there skips the
        // surrounding blanks.
        m_lastOffset = m_bufferStart + (piece.data() - m_buffer.constData());
        m_lastLength = piece.size();
        // The caller's array is written over in place when nothing else shares it.
        const bool terminated = piece.endsWith(RecordTerminator);
        if (!record->isDetached())
            *record = QByteArray();
        // The cut stops before the separator, so in terminator mode the 0x1D is added here; a line
        // that already ends with one is kept as it is.
        record->resize(piece.size() + (terminated ? 0 : 1));
        char* out = record->data();
        std::memcpy(out, piece.data(), piece.size());
        if (!terminated)
            out[piece.size()] = RecordTerminator;
        return true;
    }
}

bool MarcRecordReader::overlong(QByteArray* record) {
    // Only the first LongestRecord bytes are kept, and lastLength records that cut length.
    m_lastOffset = m_bufferStart + m_position;
    m_lastLength = LongestRecord;
    *record = m_buffer.mid(m_position, LongestRecord);
    record->append(RecordTerminator);
    // Chunks are then thrown away until a separator appears, and reading resumes just after it. If
    // the device ends first, the next call to next() returns false.
    for (;;) {
        m_bufferStart += m_buffer.size();
        m_buffer.clear();
        m_position = m_searched = 0;
        if (!fill())
            break;
        const qsizetype at = m_buffer.indexOf(m_separator);
        if (at >= 0) {
            m_position = m_searched = at + 1;
            break;
        }
    }
    return true;
}

// Copies share a Data through a pointer to const, so open builds a new Data and installs it only
// on success; on failure the old one is left untouched.
struct MarcRecordFile::Data {
    QString path;
    qint64 fileSize = 0;
    QDateTime modified;
    struct Place {
        qint64 offset;
        qint32 length;
    };
    std::vector<Place> places;
    QList<QByteArray> records; // given in memory
    bool inMemory = true;
};

MarcRecordFile::MarcRecordFile() : m_data(std::make_shared<Data>()) {}

// Records given in memory keep the default inMemory = true, so size, record and read use the list
// and never a path.
MarcRecordFile::MarcRecordFile(QList<QByteArray> records) {
    auto data = std::make_shared<Data>();
    data->records = std::move(records);
    m_data = data;
}

MarcRecordFile::MarcRecordFile(std::initializer_list<QByteArray> records)
    : MarcRecordFile(QList<QByteArray>(records)) {}

bool MarcRecordFile::open(const QString& path, QString* error,
                          const std::function<void(qsizetype)>& found) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    auto data = std::make_shared<Data>();
    data->path = path;
    data->inMemory = false;
    data->fileSize = file.size();
    data->modified = QFileInfo(file).lastModified();
    MarcRecordReader reader(&file);
    QByteArray record;
    while (reader.next(&record)) {
        // Checked before adding, so a file of exactly kMostMarcRecords records opens and one with
        // more is refused.
        if (data->places.size() >= size_t(kMostMarcRecords)) {
            if (error)
                *error = QStringLiteral("Marc文件太大：超过%1条记录").arg(kMostMarcRecords);
            return false;
        }
        data->places.push_back({reader.lastOffset(), qint32(reader.lastLength())});
        // Reports every 1000 records and once more with the total; for example, 2500 records give
        // 1000, 2000, then 2500.
        if (found && data->places.size() % 1000 == 0)
            found(qsizetype(data->places.size()));
    }
    if (found)
        found(qsizetype(data->places.size()));
    m_data = data;
    return true;
}

qsizetype MarcRecordFile::size() const {
    return m_data->inMemory ? m_data->records.size() : qsizetype(m_data->places.size());
}

namespace {

// A record as the reader hands it on: ending with its terminator.
QByteArray terminated(QByteArray bytes) {
    // An empty read stays empty, so callers see it as a record that cannot be read.
    if (!bytes.isEmpty() && !bytes.endsWith(RecordTerminator))
        bytes.append(RecordTerminator);
    return bytes;
}

} // namespace

QByteArray MarcRecordFile::record(qsizetype index) const {
    if (index < 0 || index >= size())
        return {};
    if (m_data->inMemory)
        return m_data->records.at(index);
    QFile file(m_data->path);
    const Data::Place& place = m_data->places[size_t(index)];
    // The file is opened on every call; a failed open or seek, or a short read from a shortened
    // file, gives an empty record.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(place.offset))
        return {};
    const QByteArray bytes = file.read(place.length);
    // The stored length leaves out any terminator the reader added, so it is appended again to
    // match what next() handed out.
    return bytes.size() == place.length ? terminated(bytes) : QByteArray();
}

bool MarcRecordFile::read(const std::function<bool(qsizetype, const QByteArray&)>& use,
                          QString* error) const {
    if (m_data->inMemory) {
        for (qsizetype i = 0; i < m_data->records.size(); ++i)
            if (!use(i, m_data->records.at(i)))
                break;
        return true;
    }
    QFile file(m_data->path);
    const auto changed = [&] {
        if (error)
            *error = QStringLiteral("Marc文件【%1】已经改变，请重新打开！").arg(m_data->path);
        return false;
    };
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Size and time are a cheap first check; the offset check below catches files whose size and
    // time match but whose records are cut differently.
    if (file.size() != m_data->fileSize || QFileInfo(file).lastModified() != m_data->modified)
        return changed();
    MarcRecordReader reader(&file);
    QByteArray record;
    for (size_t i = 0; reader.next(&record); ++i) {
        // A record beyond those found, or one starting at another offset, counts as a changed
        // file; when use stops early, the result is still true.
        if (i >= m_data->places.size() || reader.lastOffset() != m_data->places[i].offset)
            return changed();
        if (!use(qsizetype(i), record))
            break;
    }
    return true;
}

QList<QByteArray> splitMarcRecords(const QByteArray& contents) {
    // QBuffer takes a non-const array, hence the local copy.
    QByteArray copy = contents;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    MarcRecordReader reader(&buffer);
    QList<QByteArray> records;
    QByteArray record;
    while (reader.next(&record))
        records.append(record);
    return records;
}

QList<QByteArray> readMarcFile(const QString& path, QString* error) {
    QFile file(path);
    // The reason goes to error and the list stays empty; an empty list can also mean a file with
    // no records.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    MarcRecordReader reader(&file);
    QList<QByteArray> records;
    QByteArray record;
    while (reader.next(&record))
        records.append(record);
    return records;
}

} // namespace cangshu
