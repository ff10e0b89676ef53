#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace cangshu {

// Reads the records of a MARC exchange file one at a time, holding only the record being
// cut. A file that holds the record terminator 0x1D is cut there (line breaks and blanks
// around records are dropped); a file without one holds one record per line. Blank pieces
// are no records. Every record comes back ending with its terminator.
class MarcRecordReader {
public:
    explicit MarcRecordReader(QIODevice* device);
    // The next record; false at the end of the file.
    bool next(QByteArray* record);
    // Where the last record lies in the device (its bytes as cut, before a terminator is
    // added), so that it can be read again from there.
    qint64 lastOffset() const { return m_lastOffset; }
    qsizetype lastLength() const { return m_lastLength; }

private:
    bool fill();
    bool overlong(QByteArray* record);

    QIODevice* m_device;
    QByteArray m_buffer;
    qint64 m_bufferStart = 0; // the device's offset of m_buffer[0]
    qint64 m_lastOffset = 0;
    qsizetype m_lastLength = 0;
    qsizetype m_position = 0;
    qsizetype m_searched = 0; // no separator before this index from m_position on
    bool m_end = false;
    char m_separator = 0; // decided from the start of the file
};

// A file of more records is refused: their places alone would take more memory than a
// workstation can spare.
inline constexpr qsizetype kMostMarcRecords = 5'000'000;

// The records of a MARC file, found once and read again from the file whenever they are
// wanted: it holds where each one lies, not the records (records given in memory are held).
// Copies share what they hold.
class MarcRecordFile {
public:
    MarcRecordFile();
    MarcRecordFile(QList<QByteArray> records);
    MarcRecordFile(std::initializer_list<QByteArray> records);

    // Finds the records of the file, calling found(n) now and then; false with the reason when
    // the file cannot be read.
    bool open(const QString& path, QString* error,
              const std::function<void(qsizetype)>& found = {});

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The record at the index; empty when it cannot be read any more.
    QByteArray record(qsizetype index) const;
    // Reads the records in order, handing each to use(index, record) until it returns false.
    // False with the reason when the file changed since it was opened or cannot be read.
    bool read(const std::function<bool(qsizetype, const QByteArray&)>& use,
              QString* error = nullptr) const;

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

// All records of a file's contents, cut as MarcRecordReader does.
QList<QByteArray> splitMarcRecords(const QByteArray& contents);

// Reads a MARC file and splits it; on failure returns nothing and the reason.
QList<QByteArray> readMarcFile(const QString& path, QString* error);

} // namespace cangshu
