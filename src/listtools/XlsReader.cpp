#include "CellText.h"
#include "SheetBuilder.h"
#include "Spreadsheet.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define CANGSHU_ADDRESS_SANITIZER
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CANGSHU_ADDRESS_SANITIZER
#endif
#endif
#ifdef CANGSHU_ADDRESS_SANITIZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace cangshu {

namespace {

// The .xls library writes outside its buffers on some damaged files (found by fuzzing), so it
// runs in a child process with a limit of memory. The child sends the cells through a pipe; a
// child that crashes, runs out of memory or stops answering is a file that cannot be read.

// What the child sends: a tag, then for a cell its row (4 bytes), column (2) and value.
enum Tag : char {
    NotAWorkbook = 'O',
    NoSheet = 'S',
    Dimensions = 'X', // rows (4), columns (2)
    Integer = 'i',    // 8 bytes
    Double = 'd',     // 8 bytes
    Text = 't',       // length (4), UTF-8 bytes
    Date = 'D',       // like Text; the date part is kept
    End = 'E',
};

constexpr unsigned kMaxRows = 65536; // the format holds no more rows and columns
constexpr unsigned kMaxColumns = 256;
constexpr rlim_t kChildMemory = rlim_t(1) << 30; // beyond what the child already has
constexpr int kSilenceMs = 120000;               // a child silent this long is stuck

class ChildWriter {
public:
    explicit ChildWriter(int fd) : m_fd(fd) {}
    void put(const void* data, size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(m_fd, p, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                _exit(1);
            p += n;
            size -= size_t(n);
        }
    }
    void tag(Tag t) { put(&t, 1); }
    void cell(Tag t, unsigned row, unsigned short column) {
        tag(t);
        put(&row, 4);
        put(&column, 2);
    }

private:
    int m_fd;
};

// The child's address space now, in bytes (0 when unknown).
rlim_t currentAddressSpace() {
    char buf[64] = {};
    const int fd = ::open("/proc/self/statm", O_RDONLY);
    if (fd < 0)
        return 0;
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    return rlim_t(std::strtoull(buf, nullptr, 10)) * rlim_t(sysconf(_SC_PAGESIZE));
}

// Runs in the child: only the library and plain C, no Qt.
[[noreturn]] void readInChild(const char* path, int fd) {
#ifndef CANGSHU_ADDRESS_SANITIZER
    // The sanitizer reserves vast address space of its own; elsewhere the child may grow by
    // kChildMemory.
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0) {
        const rlim_t wanted = currentAddressSpace() + kChildMemory;
        if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max)
            limit.rlim_cur = wanted;
        setrlimit(RLIMIT_AS, &limit);
    }
#else
    // The library's faults on damaged files are what this child is there to hold: under the
    // sanitizer one ends the child, quietly, as it would without it, and the parent reads
    // that as a file it cannot read. The fuzzer's own process goes on; its findings are ours.
    if (const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC); devNull >= 0)
        __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t(devNull)));
    __sanitizer_set_death_callback(nullptr);
#endif
    ChildWriter out(fd);
    const void* handle = nullptr;
    if (freexl_open(path, &handle) != FREEXL_OK) {
        out.tag(NotAWorkbook);
        _exit(0);
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        out.tag(NoSheet);
        _exit(0);
    }
    out.tag(Dimensions);
    out.put(&rows, 4);
    out.put(&columns, 2);
    if (rows > kMaxRows || columns > kMaxColumns)
        _exit(0);
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                continue;
            switch (v.type) {
            case FREEXL_CELL_INT: {
                const qint64 n = v.value.int_value;
                out.cell(Integer, r, c);
                out.put(&n, 8);
                break;
            }
            case FREEXL_CELL_DOUBLE:
                out.cell(Double, r, c);
                out.put(&v.value.double_value, 8);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_TIME:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                const bool date = v.type == FREEXL_CELL_DATE || v.type == FREEXL_CELL_DATETIME;
                const char* text = v.value.text_value ? v.value.text_value : "";
                const quint32 size = quint32(std::strlen(text));
                out.cell(date ? Date : Text, r, c);
                out.put(&size, 4);
                out.put(text, size);
                break;
            }
            default:
                break;
            }
        }
    }
    out.tag(End);
    freexl_close(handle);
    _exit(0);
}

// The parent's side of the pipe: exact reads, each given kSilenceMs to arrive.
class ChildReader {
public:
    explicit ChildReader(int fd) : m_fd(fd) {}
    bool get(void* data, size_t size) {
        char* p = static_cast<char*>(data);
        while (size > 0) {
            pollfd pfd{m_fd, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, kSilenceMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
            const ssize_t n = ::read(m_fd, p, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            size -= size_t(n);
        }
        return true;
    }

private:
    int m_fd;
};

// Reads what the child sends into the sheet; false with the reason.
bool receiveSheet(ChildReader& in, const QString& file, Sheet* sheet, QString* error) {
    char tag = 0;
    if (!in.get(&tag, 1))
        return false;
    if (tag == NotAWorkbook) {
        *error = QStringLiteral("不是有效的Excel文件：%1").arg(file);
        return true;
    }
    if (tag == NoSheet) {
        *error = QStringLiteral("Excel文件中没有工作表：%1").arg(file);
        return true;
    }
    quint32 rows = 0;
    quint16 columns = 0;
    if (tag != Dimensions || !in.get(&rows, 4) || !in.get(&columns, 2))
        return false;
    if (rows > kMaxRows || columns > kMaxColumns) {
        *error = sheetBrokenError(QStringLiteral("工作表声明了%1行%2列").arg(rows).arg(columns));
        return true;
    }
    SheetBuilder cells;
    for (;;) {
        if (!in.get(&tag, 1))
            return false;
        if (tag == End)
            break;
        quint32 row = 0;
        quint16 column = 0;
        if (!in.get(&row, 4) || !in.get(&column, 2) || row >= rows || column >= columns)
            return false;
        QString text;
        if (tag == Integer) {
            qint64 n = 0;
            if (!in.get(&n, 8))
                return false;
            text = QString::number(n);
        } else if (tag == Double) {
            double d = 0;
            if (!in.get(&d, 8))
                return false;
            text = numberText(d);
        } else if (tag == Text || tag == Date) {
            quint32 size = 0;
            // A cell holds at most 32767 characters, of up to 3 bytes each.
            if (!in.get(&size, 4) || size > 3 * 32767)
                return false;
            QByteArray bytes(qsizetype(size), Qt::Uninitialized);
            if (!in.get(bytes.data(), size))
                return false;
            text = QString::fromUtf8(bytes);
            if (tag == Date)
                text = text.left(10);
        } else {
            return false;
        }
        if (!cells.set(int(row) + 1, int(column) + 1, text)) {
            *error = cells.refusal();
            return true;
        }
    }
    *sheet = cells.take();
    return true;
}

} // namespace

bool readXls(const QString& file, Sheet* sheet, QString* error) {
    *sheet = Sheet();
    error->clear();
    const QByteArray path = QFile::encodeName(file);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        *error = sheetBrokenError(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    std::fflush(nullptr); // nothing buffered is written twice
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        readInChild(path.constData(), fds[1]);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        *error = sheetBrokenError(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ChildReader in(fds[0]);
    const bool received = receiveSheet(in, file, sheet, error);
    ::close(fds[0]);
    ::kill(child, SIGKILL); // done, or stuck: it has nothing more to say
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!received) {
        *sheet = Sheet();
        *error = sheetBrokenError(QStringLiteral("无法读取%1").arg(file));
        return false;
    }
    if (!error->isEmpty()) {
        *sheet = Sheet();
        return false;
    }
    return true;
}

} // namespace cangshu
