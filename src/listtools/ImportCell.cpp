/*
 * Turns one spreadsheet cell's text into the value stored for a column's type, or gives the reason
 * in Chinese why it cannot. importCellValue switches on the column type and uses local helpers:
 * one for yes/no words, one for dates with an optional time of day, and one that counts characters
 * with a surrogate pair as one.
 */
#include "ImportCell.h"

#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace cangshu {

namespace {

// A yes/no cell as the export writes it ("是"/"否") or as people type it.
std::optional<bool> yesNo(const QString& cell) {
    const QString t = cell.trimmed().toLower();
    // The text is trimmed and lowered before comparing, so " YES " is true; "√" has no matching
    // word for no.
    if (t == u"是" || t == u"true" || t == u"1" || t == u"yes" || t == u"y" || t == u"√")
        return true;
    if (t == u"否" || t == u"false" || t == u"0" || t == u"no" || t == u"n")
        return false;
    return std::nullopt;
}

// "2024-05-01", "2024/5/1", either with a time of day after a blank or a T.
std::optional<QDateTime> dateAndTime(const QString& cell, bool* hasTime) {
    // "2024/5/1 9:30" gives 2024-05-01 09:30:00 with hasTime set. Fractional seconds are matched
    // but dropped, and a date such as 2024-02-30 fails the validity check.
    static const QRegularExpression shape(
        QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ "
                       "T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const QRegularExpressionMatch m = shape.match(cell.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.hasCaptured(4) ? QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                                m.hasCaptured(6) ? m.captured(6).toInt() : 0)
                                        : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    *hasTime = m.hasCaptured(4);
    return QDateTime(date, time);
}

qsizetype characters(const QString& text) {
    qsizetype n = 0;
    // A character beyond the BMP takes two UTF-16 units; skipping low surrogates counts it once,
    // so the length limit is in characters.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate())
            ++n;
    return n;
}

} // namespace

bool importCellValue(const ColumnDef& column, const QString& cell, QVariant* value, QString* why) {
    const bool text = column.type == ColumnType::Text || column.type == ColumnType::Memo;
    // Only an exactly empty cell counts here: " " in an integer column is trimmed to nothing and
    // refused.
    if (cell.isEmpty()) {
        // An empty cell stays an empty text, and leaves any other column null.
        *value = text ? QVariant(QString()) : QVariant();
        return true;
    }
    switch (column.type) {
    case ColumnType::Text:
        if (column.length > 0 && characters(cell) > column.length) {
            *why = QStringLiteral("长于%1个字符").arg(column.length);
            return false;
        }
        *value = cell;
        return true;
    case ColumnType::Memo:
        *value = cell;
        return true;
    case ColumnType::Key:
    case ColumnType::Integer: {
        static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
        bool ok = false;
        const QString t = cell.trimmed();
        // The digit pattern lets only a sign and digits reach toLongLong, and a value past the int
        // range, such as 3000000000, is refused instead of narrowed.
        const qlonglong n = digits.match(t).hasMatch() ? t.toLongLong(&ok) : 0;
        if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
            *why = QStringLiteral("不是整数");
            return false;
        }
        *value = int(n);
        return true;
    }
    case ColumnType::Money: {
        const std::optional<Money> m = Money::parseAmount(cell);
        if (!m) {
            *why = QStringLiteral("不是金额");
            return false;
        }
        *value = m->toVariant();
        return true;
    }
    case ColumnType::Number: {
        static const QRegularExpression number(
            QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
        const QString t = cell.trimmed();
        const double d = t.toDouble();
        if (!number.match(t).hasMatch() || !std::isfinite(d)) {
            *why = QStringLiteral("不是数字");
            return false;
        }
        *value = d;
        return true;
    }
    case ColumnType::Date:
    case ColumnType::DateTime: {
        bool hasTime = false;
        const std::optional<QDateTime> at = dateAndTime(cell, &hasTime);
        if (!at) {
            *why = QStringLiteral("不是日期");
            return false;
        }
        // A Date column keeps only the date of "2024-05-01 08:00", and a DateTime column given no
        // time stores a QDate.
        if (column.type == ColumnType::DateTime && hasTime)
            *value = *at;
        else
            *value = at->date();
        return true;
    }
    case ColumnType::YesNo: {
        const std::optional<bool> b = yesNo(cell);
        if (!b) {
            *why = QStringLiteral("不是“是”或“否”");
            return false;
        }
        *value = *b;
        return true;
    }
    // Image columns leave the switch and get the refusal below.
    case ColumnType::Image:
        break;
    }
    *why = QStringLiteral("不能从表格导入");
    return false;
}

} // namespace cangshu
