/*
 * Reads a collector's barcode file and feeds it into a stocktake. readCollectorFile reads line by
 * line with bounded reads and checks each line's encoding, characters and length. It refuses the
 * whole file if any line is bad, if a size or line limit is passed, or if no number remains.
 * loadCollectorFile scans every number queued inside one transaction, adds the counts to the
 * stocktake's figures and commits. Cancelling, a refused figure update or an exception leaves the
 * transaction uncommitted.
 */
#include "CollectorFile.h"
#include "core/SqliteCache.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace cangshu {

using namespace Qt::StringLiterals;

namespace {

// More than any number needs, in bytes: a longer line is refused without being held whole.
constexpr qint64 kLineBytes = 1024;
// At most this many bad lines are listed in the refusal, while the total count of bad lines is
// still reported.
constexpr int kBadLinesShown = 10;

struct BadLine {
    int line;
    QString reason;
};

// Why one line (its bytes without the line end) is not a number, or empty when it is one (or
// blank, then `number` stays empty).
QString checkLine(const QByteArray& bytes, QString* number) {
    // Each line is decoded on its own with no state kept between lines; any invalid sequence sets
    // hasError.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return u"不是UTF-8编码的文字"_s;
    const QString trimmed = text.trimmed();
    // The check runs after trimming, so whitespace around the number is allowed but a control or
    // format character inside it is refused.
    for (const QChar c : trimmed)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return u"含有控制字符"_s;
    // The length counts UTF-16 units of the trimmed text.
    if (trimmed.size() > stocktake::kNumberLength)
        return u"超过%1个字符"_s.arg(stocktake::kNumberLength);
    *number = trimmed;
    return {};
}

} // namespace

CollectorFile readCollectorFile(const QString& path) {
    CollectorFile out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.refuse(u"无法打开采集器文件：%1"_s.arg(path), Reason::BadFile);
        return out;
    }
    // The size is checked before anything is read, so an oversized file is refused whole.
    if (file.size() > collector::kMaxBytes) {
        out.refuse(u"采集器文件太大：%1（不能超过%2MB）"_s.arg(QFileInfo(path).fileName())
                       .arg(collector::kMaxBytes / (1024 * 1024)),
                   Reason::BadFile);
        return out;
    }
    QList<BadLine> bad;
    int badCount = 0;
    const auto badLine = [&](int line, const QString& reason) {
        ++badCount;
        if (bad.size() < kBadLinesShown)
            bad.append({line, reason});
    };
    int line = 0;
    while (!file.atEnd()) {
        ++line;
        // Reads at most kLineBytes bytes; a longer line comes back without its newline.
        QByteArray bytes = file.readLine(kLineBytes + 1);
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError) {
            out.refuse(u"无法读取采集器文件：%1"_s.arg(file.errorString()), Reason::BadFile);
            return out;
        }
        // A last line with no newline also lacks the ending, but atEnd is then true, so it is
        // checked as usual.
        if (!bytes.endsWith('\n') && !file.atEnd()) {
            // Longer than any number: the rest of the line is skipped, never held.
            while (!file.atEnd() && !file.readLine(kLineBytes + 1).endsWith('\n')) {
            }
            badLine(line, u"超过%1个字符"_s.arg(stocktake::kNumberLength));
            continue;
        }
        // Both LF and CR LF endings are removed; for example "123" followed by CR LF becomes
        // "123".
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        if (line == 1 && bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        QString number;
        if (const QString why = checkLine(bytes, &number); !why.isEmpty()) {
            badLine(line, why);
            continue;
        }
        // Blank or whitespace-only lines are skipped and do not count as bad.
        if (number.isEmpty())
            continue;
        // The refusal comes only when one more number arrives after kMaxLines are held, so a file
        // with exactly kMaxLines numbers passes.
        if (out.lines.size() == collector::kMaxLines) {
            out.refuse(u"采集器文件超过%1行！"_s.arg(collector::kMaxLines), Reason::BadFile);
            out.lines.clear();
            return out;
        }
        out.lines.append({line, number});
    }
    // Any bad line rejects every number. For example, 12 bad lines list the first 10, followed by
    // an ellipsis line.
    if (badCount > 0) {
        QStringList text{u"采集器文件有%1行错误，没有导入任何数据："_s.arg(badCount)};
        for (const BadLine& b : std::as_const(bad))
            text << u"第%1行：%2"_s.arg(b.line).arg(b.reason);
        if (badCount > bad.size())
            text << u"……"_s;
        out.lines.clear();
        out.refuse(text.join(u'\n'), Reason::BadFile);
        return out;
    }
    if (out.lines.isEmpty())
        out.refuse(u"采集器文件中没有条码！"_s, Reason::BadFile);
    return out;
}

CollectorLoad loadCollectorFile(StocktakeScanner& scanner, Database& db, const QString& path,
                                ProgressSink* progress) {
    CollectorLoad out;
    // A closed stocktake is refused before the file is even opened.
    if (scanner.stocktake().isClosed()) {
        out.refuse(stocktake::kClosed, Reason::Gone);
        return out;
    }
    CollectorFile file = readCollectorFile(path);
    if (!file.ok) {
        out.refuse(file.message, file.reason);
        return out;
    }
    const int total = int(file.lines.size());
    // The batch name is the workstation plus a millisecond timestamp from the database clock, and
    // every scan of this import shares it.
    out.batch = u"%1 %2"_s.arg(scanner.workstation(),
                               db.clock().now().toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s));
    if (progress) {
        progress->setRange(total);
        progress->setLabel(u"正在导入采集器数据..."_s);
    }
    out.results.reserve(total);
    try {
        const SqliteCacheSize cache(db, 256);
        Transaction tx(db);
        // Scans are queued from here until flushScans; cancelling or an exception before commit
        // calls discardQueued.
        scanner.beginQueued();
        for (int i = 0; i < total; ++i) {
            if (progress && progress->isCancelled()) {
                scanner.discardQueued();
                out.results.clear();
                out.refuse(u"已取消导入，没有导入任何数据！"_s, Reason::Cancelled);
                return out;
            }
            const CollectorLine& l = file.lines.at(i);
            const ScanResult r = scanner.scanQueued(l.number, out.batch, l.line);
            out.results.append({l.line, l.number, r.result, r.title, r.detail});
            out.counted += r.counted ? 1 : 0;
            // Progress is updated every 256 numbers and at the last one; for example, 600 numbers
            // report 256, 512 and 600.
            if (progress && (i % 256 == 255 || i + 1 == total)) {
                progress->setLabel(u"正在导入采集器数据... %1/%2"_s.arg(i + 1).arg(total));
                progress->setValue(i + 1);
            }
        }
        scanner.flushScans();
        // The figures get the counted books and the total number of lines. If they are refused,
        // the import returns before commit, with no results.
        const Outcome figures = scanner.addToFigures(out.counted, total);
        if (!figures.ok) {
            out.results.clear();
            out.refuse(figures.message, figures.reason);
            return out;
        }
        tx.commit();
    } catch (...) {
        // Any exception drops the queued scans and is rethrown to the caller.
        scanner.discardQueued();
        throw;
    }
    out.message = u"采集器数据导入成功！共%1条，清点%2册。"_s.arg(total).arg(out.counted);
    return out;
}

} // namespace cangshu
