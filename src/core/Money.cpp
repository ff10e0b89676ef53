/*
 * Converts Money to and from text. parse() is the one conversion from text: parseAmount() and
 * fromVariant() both pass through it, so its shape check, digit limit and rounding hold for them
 * too. toString() and toFixed2() format the magnitude and put the sign back at the end.
 */
#include "Money.h"

#include <QRegularExpression>

namespace cangshu {

std::optional<Money> Money::parse(const QString& text) {
    // Captures the sign, the whole digits and the decimals after a dot; a lone "." matches but is
    // refused below.
    static const QRegularExpression shape(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = shape.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Twelve digits times a million stays well within qint64.
    if (whole.size() > 12)
        return std::nullopt; // beyond any amount of money the tables can hold
    qint64 micros = whole.isEmpty() ? 0 : whole.toLongLong() * Scale;
    // Rounds on the seventh decimal of the magnitude, so the sign applied after makes it half away
    // from zero: "0.0000005" gives one micro.
    const bool roundUp = fraction.size() > 6 && fraction.at(6) >= u'5';
    fraction = fraction.left(6).leftJustified(6, u'0');
    micros += fraction.toLongLong() + (roundUp ? 1 : 0);
    return Money(m.captured(1) == QLatin1String("-") ? -micros : micros);
}

std::optional<Money> Money::parseAmount(const QString& text) {
    const QString t = text.trimmed();
    const qsizetype dot = t.indexOf(u'.');
    // Counts the characters after the dot: "1.50" passes, "1.005" does not.
    if (dot >= 0 && t.size() - dot - 1 > 2)
        return std::nullopt;
    return parse(t);
}

Money Money::fromVariant(const QVariant& value) {
    if (value.isNull())
        return {};
    QString text;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        text = QString::number(value.toDouble(), 'f', 6); // 15 significant digits at most
    else
        text = value.toString();
    return parse(text).value_or(Money());
}

QString Money::toString() const {
    const qint64 a = m_micros < 0 ? -m_micros : m_micros;
    QString s = QString::number(a / Scale);
    if (const qint64 frac = a % Scale) {
        QString f = QStringLiteral("%1").arg(frac, 6, 10, QLatin1Char('0'));
        while (f.endsWith(u'0'))
            f.chop(1);
        s += u'.' + f;
    }
    return m_micros < 0 ? u'-' + s : s;
}

QString Money::toFixed2() const {
    const qint64 a = m_micros < 0 ? -m_micros : m_micros;
    // Adds half a cent (5000 micros) before dividing: 1005000 micros gives 101 cents, "1.01".
    const qint64 cents = (a + Scale / 200) / (Scale / 100);
    const QString s =
        QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
    // An amount that rounds to zero cents prints as "0.00" without a minus.
    return m_micros < 0 && cents != 0 ? u'-' + s : s;
}

} // namespace cangshu
