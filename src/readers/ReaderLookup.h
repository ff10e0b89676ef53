#pragma once
#include "core/Database.h"
#include "core/Money.h"
#include "core/Outcome.h"

#include <QByteArray>
#include <QDate>
#include <optional>

namespace cangshu {

// Field names that outcomes of the reader and circulation logic point the focus at.
namespace focus {
inline const QString reader = QStringLiteral("reader");
inline const QString item = QStringLiteral("item");
inline const QString amount = QStringLiteral("amount");
} // namespace focus

// One row of 读者资料 as the circulation windows show it.
struct Reader {
    QString number; // 读者编号, as stored
    QString name;
    QString gender;
    QString type;
    QString idNumber;
    QString status;        // "正常", "挂失", "注销"
    QString unlimitedCard; // 无限制: "否" = the card ends at 截止日期
    QDate expiry;
    Money deposit;
    QByteArray photo; // JPEG bytes or empty
    int lendCount = 0;

    // "否" with an end date before today; an end date of today is still valid.
    bool isExpired(const QDate& today) const;
};

// The columns readerFromRecord reads, each prefixed with `alias.` when one is given (for a
// statement that joins other tables). Named rather than `*`: fewer values to convert, and a
// statement that names its columns stays valid when a table gains one.
QString readerColumns(const QString& alias = {});
Reader readerFromRecord(const QSqlRecord& record);
std::optional<Reader> findReader(const Database& db, const QString& number);
std::optional<Reader> findReaderByIdNumber(const Database& db, const QString& idNumber);

// The outcome of identifying a reader at a circulation desk, with the reader when found.
struct ReaderCheck {
    Outcome outcome;
    std::optional<Reader> reader;
    bool passed() const { return outcome.ok && reader.has_value(); }
};

enum class ExpiryRule { Checked, Ignored };

// The desk's reader lookup in its order: number given, reader found, not lost, not
// cancelled, and (unless ignored, as at return) card not expired. The number is trimmed.
ReaderCheck vetReader(const Database& db, const QString& numberText, ExpiryRule expiry);
// The same checks of a reader already read (none: not found).
ReaderCheck checkReader(std::optional<Reader> reader, ExpiryRule expiry, const QDate& today);

// The columns checkReader looks at, for a statement that reads them back.
inline const QString kReaderCheckColumns =
    QStringLiteral("[读者编号],[读者状态],[无限制],[截止日期]");

} // namespace cangshu
