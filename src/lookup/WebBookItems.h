#pragma once
#include "core/Database.h"
#include "marc/MarcRecord.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace cangshu {

// One line of the Z39.50 result list "选择搜索到的信息": the title and 22 columns read from
// the record's CNMARC subfields. The editors read the columns by position.
struct WebBookItem {
    enum Column {
        Publisher,
        Author,
        PubPlace,
        PubDate,
        Price,
        Pages,
        Size,
        Language,
        Edition,
        ClassNumber,
        ClassName,
        Abstract,
        Volume,
        Series,
        Printing,
        Attachment,
        Isbn,
        Issn,
        PeriodicalPrice,
        Address,
        Frequency,
        Note,
        ColumnCount
    };
    QString title;
    QStringList columns; // ColumnCount texts
    int search = 0;      // the search that found it, so late results of another are dropped

    QString column(Column c) const { return columns.value(c); }
};

// "名称" then the 22 column captions, as the list shows them.
const QStringList& webBookCaptions();

// The line of one parsed record; a value that cannot be built is empty ("0" for prices).
WebBookItem webBookItem(const MarcRecord& record);

// The lines of raw records in order. A record that does not parse as MARC is skipped and
// counted: one bad record costs that record only.
struct WebBookList {
    QList<WebBookItem> items;
    int skipped = 0;
};
WebBookList webBookItems(const QList<QByteArray>& records, int search = 0);

// The book columns a chosen line fills (trimmed), with 种次号 and 索书号 of its class.
QVariantMap bookFromWebItem(const Database& library, const WebBookItem& item);

// The periodical columns a chosen line fills (trimmed).
QVariantMap periodicalFromWebItem(const WebBookItem& item);

// 种次号 and 索书号 of the class the filled record now has.
void completeCallNumber(const Database& library, QVariantMap& book);

} // namespace cangshu
