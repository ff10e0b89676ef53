/*
 * Tests the system-parameter form's load, check and save functions on each database engine. Each
 * test loads the stored parameters, spoils or changes some fields, saves, and reads the table back
 * to see what was written. A refusal comes back as an Outcome carrying the message and the field
 * name to focus, and the tests confirm that a refusal stores nothing. Single parameters, library
 * settings and dictionary tables are checked the same way. A second fixture opens two workstations
 * on one database, checking that a save writes only the values its operator changed and refuses a
 * value the other changed meanwhile.
 */
#include "shell/SystemParameters.h"
#include "ShellTables.h"
#include "core/Money.h"
#include "core/RowWrite.h"
#include "core/Schema.h"
#include "core/Seed.h"
#include "shell/DictionaryEditing.h"
#include "support/TestDatabase.h"

using namespace cangshu;
using namespace Qt::StringLiterals;

class SystemParametersTest : public test::EngineTest {
protected:
    // The shell tables must exist before anything is loaded, since valid() and stored() both read
    // [参数设置].
    void SetUp() override {
        EngineTest::SetUp();
        test::createShellTables(db());
    }
    // Starts from what is stored and fills every checked text field with a passing value, so a
    // case that spoils one field fails only on that field.
    SystemParameters valid() {
        SystemParameters p = loadSystemParameters(db());
        p.cardYears = QStringLiteral("3");
        p.bookFine = QStringLiteral("0.1");
        p.periodicalFine = QStringLiteral("0.05");
        p.pageSize = QStringLiteral("100");
        p.showOverdue = QStringLiteral("否");
        p.kindList = QStringLiteral("书籍名称,作者信息");
        return p;
    }
    // Reads the column straight from the table rather than through loadSystemParameters, so the
    // tests see what a save actually wrote; the name is pasted into the SQL text.
    QVariant stored(const QString& column) {
        return db().scalar(QStringLiteral("select [%1] from [参数设置]").arg(column));
    }
};

// Each case spoils the fields named and expects the first refusal in the form's order.
TEST_P(SystemParametersTest, ChecksRunInTheFormsOrderWithTheWindowsMessages) {
    using P = SystemParameters;
    using Spoil = QList<QPair<QString P::*, QString>>;
    struct Case {
        Spoil spoil;
        QString message, focus;
    };
    // Several cases also spoil fields that come later in the form, and the expected answer belongs
    // to the earliest of them, which shows the checks stop at the first refusal. For example, the
    // first case also blanks bookFine, yet it gets the card-years message. Note that 0.105 and 1e2
    // are refused even though both read as numbers.
    const QList<Case> cases{
        {Spoil{{&P::cardYears, u"0"_s}, {&P::bookFine, {}}}, u"读者证有效期输入错误！"_s,
         u"有效期"_s},
        {Spoil{{&P::cardYears, u" "_s}}, u"请输入读者证有效期！"_s, u"有效期"_s},
        {Spoil{{&P::bookFine, u"  "_s}, {&P::periodicalFine, {}}, {&P::pageSize, {}}},
         u"请输入书籍超期罚款金额！"_s, u"书籍罚款"_s},
        {Spoil{{&P::bookFine, u"-1"_s}}, u"书籍超期罚款金额输入错误！"_s, u"书籍罚款"_s},
        {Spoil{{&P::bookFine, u"0.105"_s}}, u"书籍超期罚款金额输入错误！"_s, u"书籍罚款"_s},
        {Spoil{{&P::periodicalFine, {}}, {&P::pageSize, u"x"_s}}, u"请输入期刊超期罚款金额！"_s,
         u"期刊罚款"_s},
        {Spoil{{&P::periodicalFine, u"1e2"_s}}, u"期刊超期罚款金额输入错误！"_s, u"期刊罚款"_s},
        {Spoil{{&P::pageSize, {}}, {&P::showOverdue, {}}}, u"请输入每页显示记录数！"_s,
         u"分页记录"_s},
        {Spoil{{&P::pageSize, u"0"_s}}, u"每页显示记录数输入错误！"_s, u"分页记录"_s},
        {Spoil{{&P::pageSize, u"2.5"_s}}, u"每页显示记录数输入错误！"_s, u"分页记录"_s},
        {Spoil{{&P::showOverdue, {}}, {&P::kindList, {}}},
         u"请选择软件启动时是否显示到期超期记录！"_s, u"显示超期"_s},
        {Spoil{{&P::kindList, u" "_s}}, u"请选择书籍种类条件！"_s, u"种类条件"_s},
        {Spoil{{&P::kindList, u"书籍名称,不存在的列"_s}}, u"书籍种类输入错误！"_s, u"种类条件"_s},
    };
    for (const Case& c : cases) {
        // A fresh valid() for each case keeps the spoils of earlier cases out of later ones.
        SystemParameters p = valid();
        // Assigning through a pointer to member lets one loop spoil any of the QString fields.
        for (const auto& spoiled : c.spoil)
            p.*(spoiled.first) = spoiled.second;
        SCOPED_TRACE(c.message.toStdString());
        // Guards against a case that spoils nothing and would only test valid().
        ASSERT_EQ(c.spoil.size() > 0, true);
        const Outcome o = saveSystemParameters(db(), p);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, c.message);
        EXPECT_EQ(o.focus, c.focus);
    }
    // Nothing was stored by any refusal.
    EXPECT_EQ(stored(u"种类条件"_s).toString(), u"书籍名称,作者信息"_s);
    // The fixture leaves 分页记录 null, and valid() sets pageSize to 100, so any refused save that had
    // written it would show 100 here.
    EXPECT_TRUE(stored(u"分页记录"_s).isNull());
}

TEST_P(SystemParametersTest, KindListIsRefusedUnlessEveryNameIsABookColumn) {
    // The texts hold SQL after a column name, a bracketed name followed by a constant, an empty
    // name between commas, and a column wrapped in a function; the whole-form save and the single
    // check must refuse each of them.
    const QStringList smuggled{
        u"书籍名称) union select [密码] from [管理员] --"_s,
        u"书籍名称; drop table [书籍资料]"_s,
        u"[书籍名称],1"_s,
        u"书籍名称,,作者信息"_s,
        u"lower(书籍名称)"_s,
    };
    for (const QString& kinds : smuggled) {
        SystemParameters p = valid();
        p.kindList = kinds;
        const Outcome o = saveSystemParameters(db(), p);
        EXPECT_EQ(o.message, u"书籍种类输入错误！"_s) << kinds.toStdString();
        EXPECT_EQ(checkSystemParameter(db(), u"种类条件"_s, kinds).message,
                  u"书籍种类输入错误！"_s);
    }
    // The book table still exists and the old kind list is still stored, so none of the refused
    // texts reached the database.
    EXPECT_TRUE(db().hasTable(u"书籍资料"_s));
    EXPECT_EQ(stored(u"种类条件"_s).toString(), u"书籍名称,作者信息"_s);

    // Bracketed names, blanks and any case are the same columns, stored bare.
    SystemParameters p = valid();
    p.kindList = u" [书籍名称] , 标准isbn "_s;
    const Outcome o = saveSystemParameters(db(), p);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(o.message, u"保存成功！"_s);
    // The lower-case isbn comes back as 标准ISBN, so the stored list uses the column's own spelling,
    // not the typed text.
    EXPECT_EQ(stored(u"种类条件"_s).toString(), u"书籍名称,标准ISBN"_s);
}

// Values are compared as text, so 0.15 must come back as 0.15 and 2 as 2, with no decimals added
// or dropped.
TEST_P(SystemParametersTest, SavedValuesReadBackExactly) {
    SystemParameters p = valid();
    p.bookFine = u"0.15"_s;
    p.periodicalFine = u"2"_s;
    p.oneToOne = 0;
    p.returnMode = 1;
    ASSERT_TRUE(saveSystemParameters(db(), p).ok);
    const SystemParameters back = loadSystemParameters(db());
    EXPECT_EQ(back.cardYears, u"3"_s);
    EXPECT_EQ(back.bookFine, u"0.15"_s);
    EXPECT_EQ(back.periodicalFine, u"2"_s);
    EXPECT_EQ(back.pageSize, u"100"_s);
    EXPECT_EQ(back.showOverdue, u"否"_s);
    EXPECT_EQ(back.oneToOne, 0);
    EXPECT_EQ(back.returnMode, 1);

    // A 一对一 of 2 written by another tool reads as "一对多".
    db().execute(u"update [参数设置] set [一对一]=2"_s);
    // Only 1 loads as one-to-one; the stored 2 loads as 0.
    EXPECT_EQ(loadSystemParameters(db()).oneToOne, 0);
}

TEST_P(SystemParametersTest, OneParameterIsCheckedAndWrittenAlone) {
    // Another column holds a value the window would refuse: setting this one still works.
    db().execute(u"update [参数设置] set [分页记录]=0"_s);
    EXPECT_EQ(setSystemParameter(db(), u"书籍罚款"_s, u"0.3"_s).message, u"保存成功！"_s);
    // The amount is read through Money so the comparison is on its text, 0.3, whatever type the
    // engine returns for the column.
    EXPECT_EQ(Money::fromVariant(stored(u"书籍罚款"_s)).toString(), u"0.3"_s);
    // A single-parameter write leaves every other column as it was.
    EXPECT_EQ(stored(u"分页记录"_s).toInt(), 0);
    // The single write runs the same check as the form, so -5 gets the form's page-size message.
    const Outcome refused = setSystemParameter(db(), u"分页记录"_s, u"-5"_s);
    EXPECT_EQ(refused.message, u"每页显示记录数输入错误！"_s);
    EXPECT_EQ(setSystemParameter(db(), u"分页记录"_s, u"50"_s).message, u"保存成功！"_s);
    EXPECT_EQ(stored(u"分页记录"_s).toInt(), 50);
}

TEST_P(SystemParametersTest, LibraryNameAndReservationDays) {
    struct Case {
        LibrarySetting setting;
        QString text, message;
    };
    // The accepted name keeps its surrounding spaces when read back, unlike kind-list names. A
    // 101-character name is refused, and so is a day count with a unit attached.
    const QList<Case> cases{
        {LibrarySetting::LibraryName, u"   "_s, u"请输入图书馆名称！"_s},
        {LibrarySetting::LibraryName, QString(101, u'馆'), u"图书馆名称输入错误！"_s},
        {LibrarySetting::LibraryName, u" 城东图书馆 "_s, u"保存成功！"_s},
        {LibrarySetting::ReservationDays, {}, u"请输入预约天数！"_s},
        {LibrarySetting::ReservationDays, u"0"_s, u"预约天数输入错误！"_s},
        {LibrarySetting::ReservationDays, u"7天"_s, u"预约天数输入错误！"_s},
        {LibrarySetting::ReservationDays, u"14"_s, u"保存成功！"_s},
    };
    for (const Case& c : cases) {
        // Loading first keeps the setting's other stored fields and changes only its text.
        LibrarySettingValue v = loadLibrarySetting(db(), c.setting);
        v.text = c.text;
        EXPECT_EQ(saveLibrarySetting(db(), c.setting, v).message, c.message)
            << c.text.toStdString();
    }
    EXPECT_EQ(loadLibrarySetting(db(), LibrarySetting::LibraryName).text, u" 城东图书馆 "_s);
    EXPECT_EQ(loadLibrarySetting(db(), LibrarySetting::ReservationDays).text, u"14"_s);
}

// One good entry and one blank entry are appended; the blank one refuses the whole store and
// reports its index through failed.
TEST_P(SystemParametersTest, DictionaryValuesMustNotBeEmpty) {
    const QString table = u"馆藏地"_s;
    QList<DictionaryEntry> entries = readDictionary(db(), table);
    const qsizetype before = entries.size();
    entries.append({{}, {}, u"二楼书库"_s});
    entries.append({{}, {}, u"  "_s});
    // Starts at -1, which is no entry index, so the check below shows the store set it.
    int failed = -1;
    const Outcome refused = storeDictionaryEntries(db(), table, &entries, &failed);
    EXPECT_EQ(refused.message, u"项目名称不能为空！"_s);
    // The blank entry is the second one appended, at index before + 1.
    EXPECT_EQ(failed, before + 1);
    EXPECT_EQ(readDictionary(db(), table).size(), before); // nothing stored, rows kept
    // A refused store leaves the caller's list as it was, so both new entries can be corrected in
    // place.
    ASSERT_EQ(entries.size(), before + 2);

    entries[before + 1].value = u"三楼阅览室"_s;
    ASSERT_TRUE(storeDictionaryEntries(db(), table, &entries).ok);
    // A successful store writes the new keys back into the list, so the next store updates this
    // row instead of adding another.
    EXPECT_FALSE(entries[before].key.isNull());
    entries[before].value = u"二楼书库东"_s;
    ASSERT_TRUE(storeDictionaryEntries(db(), table, &entries).ok);
    // The delete uses a key that the store wrote back.
    deleteDictionaryEntry(db(), table, entries[before + 1].key);
    QStringList values;
    for (const DictionaryEntry& e : readDictionary(db(), table))
        values << e.value;
    EXPECT_TRUE(values.contains(u"二楼书库东"_s));
    // Editing the value replaced the old text rather than adding a row beside it.
    EXPECT_FALSE(values.contains(u"二楼书库"_s));
    EXPECT_FALSE(values.contains(u"三楼阅览室"_s));
}

CANGSHU_ENGINES(SystemParametersTest);

// Two workstations: a save writes only what its operator changed and refuses to overwrite
// a value the other changed meanwhile.
class SystemParametersRaceTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // Under SQLite both workstations share one file; under PostgreSQL an empty database is
        // opened first and m_file stays empty.
        if (GetParam() == Engine::SQLite)
            m_file = test::temporaryFolder() + u"/excel.cab"_s;
        else
            test::openEmpty(Engine::PostgreSQL);
        // The schema and seed are written through a before b opens, so both start from the same
        // stored parameters.
        a = test::openWorkstation(GetParam(), m_file);
        createSchema(*a);
        seedNewDatabase(*a);
        b = test::openWorkstation(GetParam(), m_file);
    }
    QString m_file;
    std::unique_ptr<Database> a, b;
};

TEST_P(SystemParametersRaceTest, EachDeskKeepsTheOthersChange) {
    // Both desks load before either saves; b saves the fine first, and a's later save of only the
    // page size keeps b's fine.
    SystemParameters atA = loadSystemParameters(*a);
    SystemParameters atB = loadSystemParameters(*b);
    atA.pageSize = u"40"_s;
    atB.bookFine = u"0.5"_s;
    ASSERT_TRUE(saveSystemParameters(*b, atB).ok);
    ASSERT_TRUE(saveSystemParameters(*a, atA).ok);
    const SystemParameters now = loadSystemParameters(*a);
    EXPECT_EQ(now.pageSize, u"40"_s);
    EXPECT_EQ(now.bookFine, u"0.5"_s);

    // Both change the same value: the later save is refused.
    atA = loadSystemParameters(*a);
    atB = loadSystemParameters(*b);
    atA.bookFine = u"0.2"_s;
    atB.bookFine = u"0.3"_s;
    ASSERT_TRUE(saveSystemParameters(*a, atA).ok);
    // b loaded 0.5 but a has stored 0.2 since then, so b is refused and 0.2 stays.
    EXPECT_EQ(saveSystemParameters(*b, atB).message, kChangedMeanwhile);
    EXPECT_EQ(loadSystemParameters(*b).bookFine, u"0.2"_s);

    // The same for a dictionary value.
    const QString table = u"密级"_s;
    // One entry with an empty key and an empty second field; storing it inserts a new row whose
    // key is written back into listA.
    QList<DictionaryEntry> listA{{{}, {}, u"内部"_s}};
    ASSERT_TRUE(storeDictionaryEntries(*a, table, &listA).ok);
    QList<DictionaryEntry> listB = readDictionary(*b, table);
    listA[0].value = u"秘密"_s;
    ASSERT_TRUE(storeDictionaryEntries(*a, table, &listA).ok);
    ASSERT_FALSE(listB.isEmpty());
    // b's last entry must be the row a inserted, compared by key, so the conflict below is on that
    // same row.
    ASSERT_EQ(listB.last().key.toLongLong(), listA[0].key.toLongLong());
    listB.last().value = u"公开"_s;
    EXPECT_EQ(storeDictionaryEntries(*b, table, &listB).message, kChangedMeanwhile);
    // b's refused edit leaves a's 秘密 in the table.
    EXPECT_EQ(readDictionary(*b, table).last().value, u"秘密"_s);
}

INSTANTIATE_TEST_SUITE_P(Engines, SystemParametersRaceTest, ::testing::ValuesIn(test::engines()),
                         test::engineName);
