// Periodical records and their contents on a real database of each engine: what the editor
// writes back, a refused save, the cover file, and the articles of an issue.
#include "CatalogueFixture.h"
#include "catalogue/BookList.h"
#include "catalogue/PeriodicalContents.h"
#include "catalogue/PeriodicalEditSession.h"
#include "core/RowWrite.h"
#include "listtools/ProgressSink.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace cangshu::test {
namespace {

// Inserts an issue marked 在馆 with two copies, both on the shelf and never lent, and returns the
// new row's ID. The last argument names ID as the column the insert reports.
qint64 addPeriodical(const Database& db, const QString& number, const QString& title,
                     const QString& issue = QStringLiteral("2024-01")) {
    return db.insert(QStringLiteral("insert into [期刊资料] ([期刊编号],[期刊名称],[期刊刊次],"
                                    "[在馆状态],[馆藏总量],[馆内剩余],[借出次数]) "
                                    "values (?,?,?,'在馆',2,2,0)"),
                     {number, title, issue}, QStringLiteral("ID"));
}

// other() gives a second connection to the same database, standing for another workstation beside
// db().
class PeriodicalRaceTest : public TwoWorkstationsTest {};
CANGSHU_ENGINES(PeriodicalRaceTest);

// An editor opened before a loan writes only what the operator changed: the loan's state,
// shelf count and lend count stay as the desk left them, in either copy mode.
TEST_P(PeriodicalRaceTest, AnEditorOpenedBeforeALoanKeepsTheLoansColumns) {
    // Both copy modes run the same race. Each pass first empties the table, so the single-row
    // select below reads only this pass's record.
    for (const bool oneToOne : {true, false}) {
        SCOPED_TRACE(oneToOne ? "one-to-one" : "one-to-many");
        db().execute(QStringLiteral("delete from [期刊资料]"));
        const qint64 id = addPeriodical(db(), QStringLiteral("QK1"), QStringLiteral("读者"));
        PeriodicalEditSession editor(db(), oneToOne);
        ASSERT_TRUE(editor.beginEdit(id));

        // The loan is written through the second connection after the editor has read the row. The
        // editor's copy therefore still holds the old state, shelf count and lend count.
        const auto desk = other();
        desk->execute(
            QStringLiteral("update [期刊资料] set [在馆状态]='借出',"
                           "[馆内剩余]=[馆内剩余]-1,[借出次数]=[借出次数]+1 where [ID]=?"),
            {id});

        editor.setValue(QStringLiteral("期刊名称"), QStringLiteral("读者文摘"));
        editor.setValue(QStringLiteral("主编信息"), QStringLiteral("胡亚权"));
        // post must write back only the two columns set above, leaving the desk's 借出, shelf count
        // 1 and lend count 1 as they are.
        ASSERT_TRUE(editor.post().ok);
        const auto row = db().row(QStringLiteral("select [期刊名称],[主编信息],[在馆状态],"
                                                 "[馆内剩余],[借出次数],[拼音] from [期刊资料]"));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value(0).toString(), QStringLiteral("读者文摘"));
        EXPECT_EQ(row->value(1).toString(), QStringLiteral("胡亚权"));
        EXPECT_EQ(row->value(2).toString(), QStringLiteral("借出"));
        EXPECT_EQ(row->value(3).toInt(), 1);
        EXPECT_EQ(row->value(4).toInt(), 1);
        // DZWZ is formed from the initials of the new title's pinyin, so post rebuilds 拼音 from the
        // changed 期刊名称.
        EXPECT_EQ(row->value(5).toString(), QStringLiteral("DZWZ"));
    }
}

// Two workstations edit one article: a column both changed is refused to the later one;
// a column only it changed is written beside the other's change.
TEST_P(PeriodicalRaceTest, ArticlesChangedAtTwoWorkstationsKeepBothChanges) {
    const qint64 id = contents::add(db(), [] {
        contents::Article a = contents::newArticle(QStringLiteral("读者"), QStringLiteral("1"));
        a.insert(QStringLiteral("标题"), QStringLiteral("春"));
        return a;
    }());
    const auto second = other();
    // Both connections read the same stored article before either writes. change takes the article
    // as read along with the edited one, so it can tell which columns each side altered.
    const contents::Article mine = *contents::read(db(), id);
    const contents::Article theirs = *contents::read(*second, id);

    contents::Article edited = theirs;
    edited.insert(QStringLiteral("标题"), QStringLiteral("夏"));
    // The other workstation writes first and changes 标题 to 夏.
    ASSERT_TRUE(contents::change(*second, id, theirs, edited).ok);

    contents::Article late = mine;
    late.insert(QStringLiteral("标题"), QStringLiteral("秋"));
    // This side also changed 标题 from the same starting value, so change returns kChangedMeanwhile
    // and the title stays 夏.
    EXPECT_EQ(contents::change(db(), id, mine, late).message, kChangedMeanwhile);
    late = mine;
    late.insert(QStringLiteral("作者"), QStringLiteral("朱自清"));
    // Starting again from the same stale read, only 作者 differs, so it is written beside the other
    // side's title.
    ASSERT_TRUE(contents::change(db(), id, mine, late).ok);
    const contents::Article now = *contents::read(db(), id);
    EXPECT_EQ(now.value(QStringLiteral("标题")).toString(), QStringLiteral("夏"));
    EXPECT_EQ(now.value(QStringLiteral("作者")).toString(), QStringLiteral("朱自清"));
}

class PeriodicalTest : public CatalogueTest {
protected:
    // Each engine gets its own bookpic folder, named by the integer of GetParam(). The folder is
    // emptied first so files from an earlier run cannot cause a clash.
    QString pictureFolder() {
        const QString folder =
            temporaryFolder() + QStringLiteral("/qk-%1/bookpic").arg(int(GetParam()));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        return folder;
    }
};
CANGSHU_ENGINES(PeriodicalTest);

// A save the database refuses leaves the editor as it was: still adding, with what was
// typed, and no number taken from the counter.
TEST_P(PeriodicalTest, ARefusedSaveKeepsWhatWasTyped) {
    addPeriodical(db(), QStringLiteral("QK1"), QStringLiteral("读者"));
    // The unique index makes the database refuse a second QK1, which is how the save below fails.
    db().execute(QStringLiteral("create unique index [qk_number] on [期刊资料] ([期刊编号])"));
    // The number counter is read before the save, so a failed insert can be shown to have taken
    // nothing from it.
    const qint64 counter =
        db().scalar(QStringLiteral("select [期刊编号值] from [系统信息]")).toLongLong();
    PeriodicalEditSession s(db(), true);
    s.beginInsert();
    s.setValue(QStringLiteral("期刊编号"), QStringLiteral("QK1"));
    s.setValue(QStringLiteral("期刊名称"), QStringLiteral("青年文摘"));
    // The refusal arrives as a thrown DatabaseError, not a failed outcome. The session stays in
    // Insert with the typed title, and neither the table nor the counter changes.
    EXPECT_THROW(s.post(), DatabaseError);
    EXPECT_EQ(s.state(), RecordEditSession::State::Insert);
    EXPECT_EQ(s.text(QStringLiteral("期刊名称")), QStringLiteral("青年文摘"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from [期刊资料]")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("select [期刊编号值] from [系统信息]")).toLongLong(),
              counter);
    // Corrected, the same editor stores it.
    s.setValue(QStringLiteral("期刊编号"), QStringLiteral("QK2"));
    // With QK2 the same session posts, so the refused attempt left nothing behind that blocks a
    // retry.
    ASSERT_TRUE(s.post().ok);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [期刊资料]")), 2);
}

// The cover is a file in bookpic named in 图片: a picture chosen from the folder itself is
// named, not copied onto itself; another picture of the same name is reported before it
// would replace it.
TEST_P(PeriodicalTest, TheCoverFileIsNeverCopiedOntoItselfAndAClashIsReported) {
    const QString folder = pictureFolder();
    PeriodicalEditSession s(db(), true);
    s.setPictureFolder(folder);
    s.beginInsert();

    // The red picture is saved inside bookpic itself, the case where choosing it must not copy it.
    const QString inFolder = folder + QStringLiteral("/dz.png");
    QImage red(QSize(4, 4), QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(inFolder));
    // The modification time is kept to show later that setCoverFromFile did not rewrite the file.
    const QDateTime written = QFileInfo(inFolder).lastModified();
    EXPECT_FALSE(s.coverNameTaken(inFolder));
    // Choosing a file already in the folder stores only its name in 图片, while coverBytes still
    // returns the picture's content.
    ASSERT_TRUE(s.setCoverFromFile(inFolder).ok);
    EXPECT_EQ(s.text(QStringLiteral("图片")), QStringLiteral("dz.png"));
    EXPECT_EQ(QFileInfo(inFolder).lastModified(), written);
    EXPECT_FALSE(s.coverBytes().isEmpty());

    // folder/../dz.png lies in bookpic's parent: a different file with the same name as the cover.
    const QString elsewhere = folder + QStringLiteral("/../dz.png");
    QImage blue(QSize(4, 4), QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(elsewhere));
    // The blue picture differs from the red one in bookpic, so saving it would replace that file
    // and the name counts as taken.
    EXPECT_TRUE(s.coverNameTaken(elsewhere));
    // The same picture under the same name replaces nothing.
    ASSERT_TRUE(red.save(elsewhere));
    // After the red picture is saved over it, both files hold the same picture, and no clash is
    // reported.
    EXPECT_FALSE(s.coverNameTaken(elsewhere));
}

// The source is lent with none left, has a 期刊刊期 and a cover, and is copied into a new record whose
// 期刊编号 is already set.
TEST_P(PeriodicalTest, CopyingAPeriodicalTakesItsIssueButNeitherNumberNorLoans) {
    const qint64 id = addPeriodical(db(), QStringLiteral("QK7"), QStringLiteral("读者"),
                                    QStringLiteral("2024-03"));
    db().execute(QStringLiteral("update [期刊资料] set [馆内剩余]=0,[在馆状态]='借出',"
                                "[期刊刊期]='月刊',[图片]='dz.png' where [ID]=?"),
                 {id});
    PeriodicalEditSession s(db(), true);
    s.beginInsert();
    s.setValue(QStringLiteral("期刊编号"), QStringLiteral("QK8"));
    // copyFrom takes the descriptive columns but keeps QK8. It resets the loan columns to 在馆 with
    // 2 on the shelf and leaves 图片 empty.
    s.copyFrom(recordMap(*db().row(QStringLiteral("select * from [期刊资料]"))));
    EXPECT_EQ(s.text(QStringLiteral("期刊编号")), QStringLiteral("QK8"));
    EXPECT_EQ(s.text(QStringLiteral("期刊刊次")), QStringLiteral("2024-03"));
    EXPECT_EQ(s.text(QStringLiteral("期刊刊期")), QStringLiteral("月刊"));
    EXPECT_EQ(s.text(QStringLiteral("在馆状态")), QStringLiteral("在馆"));
    EXPECT_EQ(s.value(QStringLiteral("馆内剩余")).toInt(), 2);
    EXPECT_TRUE(s.text(QStringLiteral("图片")).isEmpty());
}

// Each case leaves exactly one required field empty or as spaces only. check must then name that
// field in both message and focus, in the order title, issue, heading.
TEST_P(PeriodicalTest, ArticlesNeedTitleIssueAndHeadingAndAreAddedChangedAndRemoved) {
    const struct {
        const char16_t* periodical;
        const char16_t* issue;
        const char16_t* heading;
        const char16_t* message;
        const char16_t* focus;
    } cases[] = {
        {u" ", u"1", u"春", u"请输入期刊名称！", u"期刊名称"},
        {u"读者", u"", u"春", u"请输入期刊刊次！", u"期刊刊次"},
        {u"读者", u"1", u"  ", u"请输入期刊标题！", u"标题"},
    };
    for (const auto& c : cases) {
        contents::Article a =
            contents::newArticle(QString::fromUtf16(c.periodical), QString::fromUtf16(c.issue));
        a.insert(QStringLiteral("标题"), QString::fromUtf16(c.heading));
        const Outcome out = contents::check(a);
        EXPECT_FALSE(out.ok);
        EXPECT_EQ(out.message, QString::fromUtf16(c.message));
        EXPECT_EQ(out.focus, QString::fromUtf16(c.focus));
    }
    contents::Article a = contents::newArticle(QStringLiteral("读者"), QStringLiteral("2024-01"));
    a.insert(QStringLiteral("标题"), QStringLiteral("背影"));
    a.insert(QStringLiteral("备注"), QStringLiteral("第一行\n第二行"));
    ASSERT_TRUE(contents::check(a).ok);
    // A passing article is added and read back, and the line break in 备注 must survive the round
    // trip.
    const qint64 id = contents::add(db(), a);
    const contents::Article stored = *contents::read(db(), id);
    EXPECT_EQ(stored.value(QStringLiteral("备注")).toString(), QStringLiteral("第一行\n第二行"));
    contents::Article edited = stored;
    edited.insert(QStringLiteral("关键词"), QStringLiteral("散文"));
    // change gets the stored copy as the base, as each workstation did in the race above, so only
    // 关键词 is written.
    ASSERT_TRUE(contents::change(db(), id, stored, edited).ok);
    EXPECT_EQ(contents::read(db(), id)->value(QStringLiteral("关键词")).toString(),
              QStringLiteral("散文"));
    contents::remove(db(), id);
    // After remove, read yields an empty result for the old ID.
    EXPECT_FALSE(contents::read(db(), id));
}

TEST_P(PeriodicalTest, TheBatchPinyinRewritesThePeriodicalsOnly) {
    const qint64 id = addPeriodical(db(), QStringLiteral("QK1"), QStringLiteral("读者文摘"));
    addBook({{QStringLiteral("书籍编号"), QStringLiteral("B1")},
             {QStringLiteral("书籍名称"), QStringLiteral("红楼梦")}});
    SilentProgress progress;
    // Limited to ItemKind::periodicals(), the repair returns the one row it rewrote. The book's 拼音
    // stays empty, as it was inserted.
    EXPECT_EQ(repairTitlePinyin(db(), progress, ItemKind::periodicals()), 1);
    EXPECT_EQ(
        db().scalar(QStringLiteral("select [拼音] from [期刊资料] where [ID]=?"), {id}).toString(),
        QStringLiteral("DZWZ"));
    EXPECT_TRUE(db().scalar(QStringLiteral("select [拼音] from [书籍资料]")).toString().isEmpty());
}

} // namespace
} // namespace cangshu::test
