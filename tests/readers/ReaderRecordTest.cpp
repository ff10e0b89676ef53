/*
 * Exercises the reader record functions: checks made before saving, numbers issued through
 * Numbering, duplicate detection, renumbering that carries loans and deposits, the expiry
 * condition and the batch pinyin refresh. The fixture builds records from newReaderRecord, so each
 * case only has to set a number, a name and a type. counter() reads the stored reader number
 * counter and readers() counts stored rows. Several tests compare the counter before and after an
 * operation to show which operations advance it.
 */
#include "readers/ReaderRecord.h"
#include "LibraryFixture.h"
#include "core/Numbering.h"

using namespace cangshu;
using namespace cangshu::test;

class ReaderRecordTest : public LibraryTest {
protected:
    // Other fields keep newReaderRecord's defaults for the given day, and the type is one the
    // fixture database already holds, so a save can succeed.
    ReaderRecord reader(const QString& number, const QString& name = QStringLiteral("李明")) {
        ReaderRecord r = newReaderRecord(today());
        r.number = number;
        r.name = name;
        r.type = QStringLiteral("学生");
        return r;
    }
    qint64 counter() {
        return value(QStringLiteral("select [读者编号值] from [系统信息]")).toLongLong();
    }
    int readers() { return count(QStringLiteral("select count(*) from [读者资料]")); }
};

TEST_P(ReaderRecordTest, RequiredFieldsAndDepositAreCheckedBeforeAnythingIsStored) {
    struct Case {
        QString number, name, type, deposit, message, focus;
    };
    // Each case breaks exactly one rule, and the expected focus names the field the form should
    // move to. The first case uses a number of only a space, so a blank number counts as missing.
    const Case cases[] = {
        {QStringLiteral(" "), QStringLiteral("李明"), QStringLiteral("学生"), QStringLiteral("0"),
         QStringLiteral("请输入读者编号！"), readerfield::number},
        {QStringLiteral("R1"), QString(), QStringLiteral("学生"), QStringLiteral("0"),
         QStringLiteral("请输入读者名称！"), readerfield::name},
        {QStringLiteral("R1"), QStringLiteral("李明"), QString(), QStringLiteral("0"),
         QStringLiteral("请选择读者类型！"), readerfield::type},
        {QStringLiteral("R1"), QStringLiteral("李明"), QStringLiteral("学生"),
         QStringLiteral("五十"), QStringLiteral("押金金额必须是数字！"), readerfield::deposit},
    };
    for (const Case& c : cases) {
        ReaderRecord r = reader(c.number, c.name);
        r.type = c.type;
        r.deposit = c.deposit;
        const Outcome o = saveNewReader(db(), r);
        EXPECT_FALSE(o.ok) << c.message.toStdString();
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.focus, c.focus);
    }
    // No case stores a row or advances the counter, which still holds 1, the next number to issue.
    EXPECT_EQ(readers(), 0);
    EXPECT_EQ(counter(), 1);
}

TEST_P(ReaderRecordTest, IssuedAndTypedNumbersBothAdvanceTheCounter) {
    Numbering numbering(db());
    // nextNumber shows the counter padded to eight digits, 1 becoming 00000001, without reserving
    // it.
    const QString issued = numbering.nextNumber(NumberKind::Reader);
    EXPECT_EQ(issued, QStringLiteral("00000001"));
    EXPECT_EQ(numbering.nextNumber(NumberKind::Reader), issued); // asking does not advance

    ReaderRecord first = reader(issued, QStringLiteral("王小红"));
    first.deposit = QStringLiteral("50.5");
    // The photo bytes must come back unchanged after saving and loading.
    first.image = QByteArray("\xff\xd8jpeg", 6);
    const Outcome saved = saveNewReader(db(), first);
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.message, QStringLiteral("读者保存成功！是否继续添加新读者"));
    EXPECT_EQ(numbering.nextNumber(NumberKind::Reader), QStringLiteral("00000002"));

    // A typed number that is not a counter value still advances the counter, here from 2 to 3.
    EXPECT_TRUE(saveNewReader(db(), reader(QStringLiteral("T-typed"))).ok);
    EXPECT_EQ(counter(), 3);

    const auto back = loadReaderRecord(db(), issued);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->deposit, QStringLiteral("50.5"));
    // Fields the test never set come back with their defaults: normal status, unlimited card and
    // registration today.
    EXPECT_EQ(back->status, QStringLiteral("正常"));
    EXPECT_EQ(back->unlimitedCard, QStringLiteral("是"));
    EXPECT_EQ(back->registered, today());
    EXPECT_EQ(back->image, first.image);
    // The pinyin column holds one capital initial per syllable, three letters for this
    // three-character name.
    EXPECT_EQ(value(QStringLiteral("select [拼音] from [读者资料] where [读者编号]=?"), {issued})
                  .toString(),
              QStringLiteral("WXH"));
}

TEST_P(ReaderRecordTest, ADuplicateNumberIsNamedAndOtherErrorsAreShownAsThemselves) {
    ASSERT_TRUE(saveNewReader(db(), reader(QStringLiteral("R1"))).ok);
    // A second save of R1 is refused with focus on the number field.
    const Outcome again = saveNewReader(db(), reader(QStringLiteral("R1"), QStringLiteral("赵四")));
    EXPECT_EQ(again.message, QStringLiteral("读者编号已经存在！请重新输入！"));
    EXPECT_EQ(again.focus, readerfield::number);
    EXPECT_EQ(readers(), 1);
    // The counter stays at 2, the value left by the first save, so a refused duplicate does not
    // advance it.
    EXPECT_EQ(counter(), 2);

    // The counter cannot be advanced: the reader is not stored either, and the error is
    // not passed off as a duplicate.
    db().execute(QStringLiteral("drop table [系统信息]"));
    const Outcome broken = saveNewReader(db(), reader(QStringLiteral("R2")));
    EXPECT_FALSE(broken.ok);
    // The database error is shown as its own text; only a real duplicate gets the duplicate
    // message.
    EXPECT_NE(broken.message, QStringLiteral("读者编号已经存在！请重新输入！"));
    EXPECT_FALSE(broken.message.isEmpty());
    EXPECT_EQ(readers(), 1);
}

TEST_P(ReaderRecordTest, ChangesKeepTheReadersLoansAndHistoryWithANewNumber) {
    ASSERT_TRUE(saveNewReader(db(), reader(QStringLiteral("R1"))).ok);
    ASSERT_TRUE(saveNewReader(db(), reader(QStringLiteral("R2"))).ok);
    // R1 gets a loan and a deposit row, so renumbering can be checked to move both.
    const qint64 book = addBook(QStringLiteral("B1"));
    addLoan(QStringLiteral("R1"), book, today(), today().addDays(30));
    db().execute(QStringLiteral("insert into [读者充押金] ([读者编号], [充押金额]) values (?, 5)"),
                 {QStringLiteral("R1")});

    const ReaderRecord loaded = *loadReaderRecord(db(), QStringLiteral("R1"));
    ReaderRecord r = loaded;
    r.number = QStringLiteral("R2");
    // Renumbering onto an existing number is refused with the same text a new save gives.
    EXPECT_EQ(saveReaderChanges(db(), loaded, r).message,
              QStringLiteral("读者编号已经存在！请重新输入！"));

    r.number = QStringLiteral("R9");
    r.name = QStringLiteral("张伟");
    const Outcome o = saveReaderChanges(db(), loaded, r);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.message, QStringLiteral("读者资料修改成功！"));
    // The loan table keys readers by [读者索引], which must now hold the new number.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单] where [读者索引]='R9'")),
              1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者充押金] where [读者编号]='R9'")), 1);
    EXPECT_EQ(loadReaderRecord(db(), QStringLiteral("R9"))->name, QStringLiteral("张伟"));
    EXPECT_EQ(
        value(QStringLiteral("select [拼音] from [读者资料] where [读者编号]='R9'")).toString(),
        QStringLiteral("ZW"));
    EXPECT_EQ(counter(), 3); // changes do not advance the counter
}

TEST_P(ReaderRecordTest, ExpiredCardsAreThoseEndingBeforeToday) {
    // NEVER has the unlimited flag 是 and a date a hundred days back, TODAY ends today and
    // YESTERDAY ended a day ago. Only YESTERDAY is expected, because an unlimited card never
    // expires and a card ending today is still valid.
    addReader({QStringLiteral("NEVER"), QStringLiteral("学生"), QStringLiteral("正常"),
               QStringLiteral("是"), today().addDays(-100)});
    addReader({QStringLiteral("TODAY"), QStringLiteral("学生"), QStringLiteral("正常"),
               QStringLiteral("否"), today()});
    addReader({QStringLiteral("YESTERDAY"), QStringLiteral("学生"), QStringLiteral("正常"),
               QStringLiteral("否"), today().addDays(-1)});
    // The condition carries its own bound parameters, so the caller can append it to any select on
    // the reader table.
    const SqlWithParams c = expiredReadersCondition(today());
    const auto rows =
        db().rows(QStringLiteral("select [读者编号] from [读者资料] where ") + c.sql, c.params);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(0).toString(), QStringLiteral("YESTERDAY"));

    // A card made valid today for two years, however long ago the reader registered.
    EXPECT_EQ(cardExpiryFrom(today(), 2), today().addDays(730));
}

TEST_P(ReaderRecordTest, BatchPinyinRewritesEveryNamedReader) {
    addReader({QStringLiteral("R1"),
               QStringLiteral("学生"),
               QStringLiteral("正常"),
               QStringLiteral("是"),
               {},
               0,
               QStringLiteral(" 陈静 ")});
    addReader(QStringLiteral("R2"));
    db().execute(QStringLiteral("update [读者资料] set [读者姓名]='' where [读者编号]='R2'"));
    // R1's name has spaces around it and R2's name is blank. The callback reports every reader
    // with its 1-based position and the total, but only R1 is rewritten, so the return value of 1
    // counts rewritten rows.
    QStringList seen;
    EXPECT_EQ(
        refreshReaderPinyin(db(),
                            [&](int pos, int total, const QString& number) {
                                seen << QStringLiteral("%1/%2 %3").arg(pos).arg(total).arg(number);
                            }),
        1);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1/2 R1"), QStringLiteral("2/2 R2")}));
    // The name is trimmed before conversion, so the padded two-character name gives two letters.
    EXPECT_EQ(
        value(QStringLiteral("select [拼音] from [读者资料] where [读者编号]='R1'")).toString(),
        QStringLiteral("CJ"));
}

CANGSHU_ENGINES(ReaderRecordTest);
