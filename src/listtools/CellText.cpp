/*
 * Turns database values into the text the grids and exports show: null and binary as empty, dates
 * in ISO form, booleans as 是/否, numbers through numberText, and money through Money with thousands
 * separators.
 */
#include "CellText.h"

#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace cangshu {

QString numberText(double value) {
    // Finite whole numbers below 1e18 print as plain integers, so 3.0 gives "3"; 1e20 takes the
    // fixed path below.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e18)
        return QString::number(static_cast<qint64>(value));
    // Round off binary noise, then drop the trailing zeros.
    QString s = QString::number(QString::number(value, 'g', 15).toDouble(), 'f', 10);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

QString cellText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight shows as a date only, so a real midnight time shows no
        // time.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QByteArray:
        return {};
    default:
        return value.toString();
    }
}

QString moneyText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return {};
    // Through the exact amount, so that a stored 1.005 shows as 1.01 here as everywhere.
    QString fixed;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        fixed = Money::fromVariant(value).toFixed2();
    } else {
        const auto amount = Money::parse(value.toString());
        // Text that does not parse as an amount is shown unchanged.
        if (!amount)
            return value.toString();
        fixed = amount->toFixed2();
    }
    const bool negative = fixed.startsWith(u'-');
    if (negative)
        fixed.remove(0, 1);
    // For "-1234567.50": the sign is removed, whole is "1234567", commas go in at 4 and then 1 to
    // give "1,234,567", and the result is "-￥1,234,567.50".
    QString whole = fixed.left(fixed.size() - 3);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u',');
    const QString text = QStringLiteral("￥") + whole + fixed.right(3);
    return negative ? u'-' + text : text;
}

} // namespace cangshu
