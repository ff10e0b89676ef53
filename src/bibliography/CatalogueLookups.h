#pragma once
#include "core/Database.h"
#include "core/KindCondition.h"

#include <QHash>
#include <QSet>
#include <QVariantMap>
#include <optional>

namespace cangshu {

// The 种次号 of a new title in the class: the titles already catalogued there, plus one, or
// the class's next number when an import has taken numbers beyond that (so that none is
// given twice).
QString nextSequenceNumber(const Database& db, const QString& classNumber,
                           const QString& kindCondition);
// "<class>/<种次号>".
QString callNumber(const QString& classNumber, const QString& sequence);

// Takes count 种次号 of the class for an import, record after record: the first is the one
// nextSequenceNumber gives, the rest follow it. One statement, under the lock of the class's
// counter row, so that parallel imports never share a number; a number once taken is used
// up, as the book numbers are.
QStringList takeSequenceNumbers(const Database& db, const QString& classNumber,
                                const QString& kindCondition, int count);
// The same for many: the first number taken (the others follow it).
qint64 takeSequenceRange(const Database& db, const QString& classNumber,
                         const QString& kindCondition, int count);

// A class number completed from 图书类型, else from the reference table ztfl.
struct ClassMatch {
    QString number;
    QString name;
    QString sequence;
    QString callNumber;
};
std::optional<ClassMatch> lookupClass(const Database& db, const QString& classText,
                                      const QString& kindCondition);

// The price digits of a price text: digits and full stops up to the first comma or semicolon.
QString priceDigits(const QString& text);

// A book record as a map of the system's column names (ID with its capitals on both engines).
QVariantMap recordMap(const QSqlRecord& record);

// Recall of an existing record with the same ISBN or the same title.
enum class RecallBy { Isbn, Title };
// The records of the table (书籍资料, or 书籍预编) holding exactly that value.
QList<QVariantMap> recallCandidates(const Database& db, RecallBy by, const QString& value,
                                    const QString& table = QStringLiteral("书籍资料"));
// The columns a recall copies into the edited record, in order.
const QStringList& recalledColumns(RecallBy by);
// The question asked before a recall.
QString recallQuestion(RecallBy by);
// Copies the recalled columns that the source has; the edited record keeps the rest.
void applyRecall(QVariantMap& edited, const QVariantMap& source, RecallBy by);

} // namespace cangshu
