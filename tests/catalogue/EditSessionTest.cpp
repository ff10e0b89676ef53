/*
 * Tests BookEditSession and the general RecordEditSession. It covers number issuing against the
 * counter in [系统信息], the save options that turn one entry into several rows, carrying an entry
 * forward, edits, cover pictures, and a periodical with its own table, counter and picture folder.
 * A session runs beginInsert or beginEdit, then setValue calls, then post. post validates and
 * writes, then returns to Browse, unless CopyThis keeps it in Insert for the next entry. books()
 * lists book rows in insert order with the columns the checks read by position.
 */
#include "CatalogueFixture.h"
#include "catalogue/BookEditSession.h"
#include "core/Numbering.h"
#include "support/TestDatabase.h"

#include <QDir>

#include <QBuffer>
#include <QFile>
#include <QImage>

namespace cangshu::test {
namespace {

class EditSessionTest : public CatalogueTest {
protected:
    qint64 counter() {
        return db().scalar(QStringLiteral("select [编号值] from [系统信息]")).toLongLong();
    }
    BookEditSession session(bool oneToOne = true) {
        return BookEditSession(db(), oneToOne,
                               QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"));
    }
    // Positions: 0 number, 1 当前本数, 2 种次号, 3 索书号, 4 藏书总量, 5 馆内剩余, 6 拼音.
    QList<QSqlRecord> books() {
        return db().rows(QStringLiteral("select [书籍编号],[当前本数],[种次号],[索书号],[藏书总量],"
                                        "[馆内剩余],[拼音] from [书籍资料] order by [ID]"));
    }
};

TEST_P(EditSessionTest, CounterAdvancesOnlyForStoredIssuedNumbers) {
    const qint64 start = counter();
    BookEditSession s = session();
    s.beginInsert();
    // Issuing only reserves a number; the counter moves when a record carrying it is stored.
    const QString issued = s.issueNumber();
    EXPECT_EQ(s.issueNumber(), issued); // asking twice gives the same number
    EXPECT_EQ(counter(), start);
    // A refused post leaves the counter where it was.
    EXPECT_EQ(s.post().message, QStringLiteral("请输入书籍名称！"));
    s.setValue(QStringLiteral("书籍名称"), QStringLiteral("围城"));
    ASSERT_TRUE(s.post().ok);
    EXPECT_EQ(counter(), start + 1);
    // After storing, the next number differs from the one just used.
    EXPECT_NE(Numbering(db()).nextNumber(NumberKind::Book), issued);

    // A typed number, or an issued one typed over, leaves the counter alone.
    for (bool issueFirst : {false, true}) {
        s.beginInsert();
        if (issueFirst)
            s.issueNumber();
        // An issued number typed over counts as typed, so neither pass moves the counter.
        s.setValue(QStringLiteral("书籍编号"), QStringLiteral("TYPED%1").arg(issueFirst));
        s.setValue(QStringLiteral("书籍名称"), QStringLiteral("家"));
        ASSERT_TRUE(s.post().ok);
        EXPECT_EQ(counter(), start + 1);
    }
    s.beginInsert();
    const Outcome noNumber = s.post();
    EXPECT_EQ(noNumber.message, QStringLiteral("请输入书籍编号！"));
    EXPECT_EQ(noNumber.focus, QStringLiteral("书籍编号"));
    // 围城 plus the two typed-number rows make 3; the refused post added nothing.
    EXPECT_EQ(books().size(), 3);
    // The first row's 拼音 is WC, the initials of 围城's pinyin.
    EXPECT_EQ(books()[0].value(6).toString(), QStringLiteral("WC"));
}

TEST_P(EditSessionTest, OptionsPanelStoresCopiesAndVolumes) {
    struct Case {
        const char* name;
        SaveOptions options;
        bool oneToOne;
        bool issue;
        QStringList volumes;
        QStringList sequences;
        int total;
    };
    SaveOptions copies{SaveOptions::Kind::Copies, 3, {}, false};
    SaveOptions two{SaveOptions::Kind::TwoParts, 0, {}, false};
    // The only case with its last field true, and the only one whose 种次号 rises per volume, 5, 6,
    // 7.
    SaveOptions vols{SaveOptions::Kind::Volumes, 3, QStringLiteral("集"), true};
    const QList<Case> cases{
        {"copies, one row per copy", copies, true, true, {"", "", ""}, {"5", "5", "5"}, 1},
        {"copies of a title", copies, false, true, {""}, {"5"}, 3},
        {"upper and lower", two, true, false, {"上册", "下册"}, {"5", "5"}, 1},
        {"volumes, 种次号 rising",
         vols,
         true,
         true,
         {"第1集", "第2集", "第3集"},
         {"5", "6", "7"},
         1},
    };
    for (const Case& c : cases) {
        // Clears the rows each pass so books() positions start afresh.
        db().execute(QStringLiteral("delete from [书籍资料]"));
        const qint64 start = counter();
        BookEditSession s = session(c.oneToOne);
        s.beginInsert();
        if (c.issue)
            s.issueNumber();
        else
            s.setValue(QStringLiteral("书籍编号"), QStringLiteral("T1"));
        s.setValue(QStringLiteral("书籍名称"), QStringLiteral("史记"));
        s.setValue(QStringLiteral("中图分类"), QStringLiteral("K20"));
        s.setValue(QStringLiteral("种次号"), QStringLiteral("5"));
        // Builds 索书号 as class/种次号, K20/5 here; volumes get K20/6 and K20/7.
        s.recomputeCallNumber();
        ASSERT_TRUE(s.post(c.options).ok) << c.name;
        const auto rows = books();
        ASSERT_EQ(rows.size(), c.volumes.size()) << c.name;
        QSet<QString> numbers;
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].value(1).toString(), c.volumes[i]) << c.name;
            EXPECT_EQ(rows[i].value(2).toString(), c.sequences[i]) << c.name;
            EXPECT_EQ(rows[i].value(3).toString(), QStringLiteral("K20/") + c.sequences[i])
                << c.name;
            EXPECT_EQ(rows[i].value(4).toInt(), c.total) << c.name;
            EXPECT_EQ(rows[i].value(5).toInt(), c.total) << c.name;
            numbers.insert(rows[i].value(0).toString());
        }
        // Issued numbers: one per record, the counter moved once per record.
        EXPECT_EQ(numbers.size(), c.issue ? rows.size() : 1) << c.name;
        EXPECT_EQ(counter(), start + (c.issue ? rows.size() : 0)) << c.name;
        EXPECT_EQ(s.state(), BookEditSession::State::Browse);
    }
}

TEST_P(EditSessionTest, CopyThisKeepsTheDataForTheNextBook) {
    BookEditSession s = session();
    s.beginInsert();
    s.issueNumber();
    s.setValue(QStringLiteral("书籍名称"), QStringLiteral("红楼梦"));
    s.chooseClass(QStringLiteral("I242"), QStringLiteral("古典小说"));
    // Choosing a class fills 索书号 at once, before any post.
    EXPECT_EQ(s.text(QStringLiteral("索书号")), QStringLiteral("I242/1"));
    const QString first = s.text(QStringLiteral("书籍编号"));
    // CopyThis stores the row and stays in Insert with a fresh number and the same title and call
    // number; the following plain post returns to Browse.
    ASSERT_TRUE(s.post({SaveOptions::Kind::CopyThis, 0, {}, false}).ok);
    EXPECT_EQ(s.state(), BookEditSession::State::Insert);
    EXPECT_NE(s.text(QStringLiteral("书籍编号")), first);
    EXPECT_EQ(s.text(QStringLiteral("书籍名称")), QStringLiteral("红楼梦"));
    EXPECT_EQ(s.text(QStringLiteral("索书号")), QStringLiteral("I242/1"));
    ASSERT_TRUE(s.post().ok);
    EXPECT_EQ(books().size(), 2);
    EXPECT_EQ(s.state(), BookEditSession::State::Browse);
}

TEST_P(EditSessionTest, CopyingALentBookStartsWithAllCopiesOnTheShelf) {
    BookEditSession s = session(false);
    s.beginInsert();
    const QVariantMap source{{QStringLiteral("书籍名称"), QStringLiteral("三国演义")},
                             {QStringLiteral("书籍编号"), QStringLiteral("OLD")},
                             {QStringLiteral("藏书总量"), 4},
                             {QStringLiteral("馆内剩余"), 1},
                             {QStringLiteral("在馆状态"), QStringLiteral("借出")},
                             {QStringLiteral("入库时间"), QDate(2001, 1, 1)}};
    // The copy starts as a new acquisition: all 4 copies on the shelf (not the source's 1), state
    // 在馆, 入库时间 today, and no number.
    s.copyFrom(source);
    EXPECT_EQ(s.value(QStringLiteral("馆内剩余")).toInt(), 4);
    EXPECT_EQ(s.text(QStringLiteral("在馆状态")), QStringLiteral("在馆"));
    EXPECT_EQ(s.value(QStringLiteral("入库时间")).toDate(), today());
    EXPECT_TRUE(s.text(QStringLiteral("书籍编号")).isEmpty());
}

TEST_P(EditSessionTest, ChangeUpdatesTheRowAndCoversAreStoredAsJpeg) {
    const qint64 id = addBook({{QStringLiteral("书籍编号"), QStringLiteral("E1")},
                               {QStringLiteral("书籍名称"), QStringLiteral("旧名")}});
    BookEditSession s = session();
    ASSERT_TRUE(s.beginEdit(id));
    s.setValue(QStringLiteral("书籍名称"), QStringLiteral("新名"));
    // The price is typed as text and stored as the number 12.5.
    s.setValue(QStringLiteral("书籍价格"), QStringLiteral("12.50"));
    // Bytes that are not an image are refused and leave no cover.
    EXPECT_EQ(s.setCoverImage("not a picture").message, QStringLiteral("照片格式不对！"));
    EXPECT_FALSE(s.hasCover());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // A PNG is accepted, stored re-encoded in bookimage, with its file name kept in 图片.
    ASSERT_TRUE(s.setCoverImage(png, QStringLiteral("c.png")).ok);
    ASSERT_TRUE(s.post().ok);
    EXPECT_TRUE(s.saved());
    auto row = db().row(QStringLiteral("select * from [书籍资料] where [ID]=?"), {id});
    EXPECT_EQ(row->value(QStringLiteral("书籍名称")).toString(), QStringLiteral("新名"));
    EXPECT_DOUBLE_EQ(row->value(QStringLiteral("书籍价格")).toDouble(), 12.5);
    EXPECT_TRUE(row->value(QStringLiteral("bookimage")).toByteArray().startsWith("\xFF\xD8"));
    EXPECT_EQ(row->value(QStringLiteral("图片")).toString(), QStringLiteral("c.png"));

    ASSERT_TRUE(s.beginEdit(id));
    // Clearing the cover stores null in bookimage.
    s.clearCover();
    ASSERT_TRUE(s.post().ok);
    row = db().row(QStringLiteral("select * from [书籍资料] where [ID]=?"), {id});
    EXPECT_TRUE(row->value(QStringLiteral("bookimage")).isNull());
}

// The session is not about books: a periodical takes its own table, counter and messages,
// keeps its picture as a file named in the row, and "复制上本信息" carries only what its
// rules list.
TEST_P(EditSessionTest, APeriodicalTakesItsKindsTableNumbersAndPictureFile) {
    const auto counterOf = [this] {
        // The periodical counter is a separate column of [系统信息] from the book counter.
        return db().scalar(QStringLiteral("select [期刊编号值] from [系统信息]")).toLongLong();
    };
    const qint64 start = counterOf();
    const qint64 bookCounter = counter();
    RecordRules rules;
    rules.carriedColumns = {QStringLiteral("期刊名称"), QStringLiteral("期刊价格")};
    RecordEditSession s(db(), ItemKind::periodicals(), rules, true, {});
    // A folder per engine, emptied first, so runs on other engines or earlier runs leave no files
    // in it.
    const QString base = temporaryFolder() + QStringLiteral("/pic-%1").arg(int(GetParam()));
    const QString folder = base + QStringLiteral("/bookpic");
    QDir(folder).removeRecursively();
    s.setPictureFolder(folder);

    s.beginInsert();
    const QString issued = s.issueNumber();
    EXPECT_FALSE(issued.isEmpty());
    const Outcome noTitle = s.post();
    EXPECT_EQ(noTitle.message, QStringLiteral("请输入期刊名称！"));
    EXPECT_EQ(noTitle.focus, QStringLiteral("期刊名称"));
    s.setValue(QStringLiteral("期刊名称"), QStringLiteral("读者"));
    s.setValue(QStringLiteral("期刊刊次"), QStringLiteral("2024-01"));
    // An unparsable price is refused with its column named in the message.
    s.setValue(QStringLiteral("期刊价格"), QStringLiteral("abc"));
    EXPECT_EQ(s.post().message, QStringLiteral("期刊价格输入错误！"));
    s.setValue(QStringLiteral("期刊价格"), QStringLiteral("8.50"));
    const QString source = base + QStringLiteral("-chosen.png");
    ASSERT_TRUE(QImage(QSize(4, 4), QImage::Format_RGB32).save(source));
    QFile chosen(source);
    ASSERT_TRUE(chosen.open(QIODevice::ReadOnly));
    const QByteArray png = chosen.readAll();
    // Only the name counts: the file lands in the picture folder, never beside it.
    ASSERT_TRUE(s.setCoverImage(png, QStringLiteral("../dz.png")).ok);
    EXPECT_EQ(s.text(QStringLiteral("图片")), QStringLiteral("dz.png"));
    EXPECT_EQ(s.coverBytes(), png);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/../dz.png")));

    // Storing the periodical moves only its own counter; the book counter stays put.
    ASSERT_TRUE(s.post({SaveOptions::Kind::CopyThis, 0, {}, false}).ok);
    EXPECT_EQ(counterOf(), start + 1);
    EXPECT_EQ(counter(), bookCounter);
    // The next periodical: its own number, the carried columns, nothing else.
    EXPECT_EQ(s.state(), RecordEditSession::State::Insert);
    EXPECT_NE(s.text(QStringLiteral("期刊编号")), issued);
    // The carried columns survive; 期刊刊次 and 图片 are not listed and start empty.
    EXPECT_EQ(s.text(QStringLiteral("期刊名称")), QStringLiteral("读者"));
    EXPECT_TRUE(s.text(QStringLiteral("期刊刊次")).isEmpty());
    EXPECT_TRUE(s.text(QStringLiteral("图片")).isEmpty());
    // Drops the carried-forward entry so the table holds just the one stored row.
    s.cancel();

    const auto row = db().row(QStringLiteral("select * from [期刊资料]"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("期刊编号")).toString(), issued);
    EXPECT_EQ(row->value(QStringLiteral("拼音")).toString(), QStringLiteral("DZ"));
    EXPECT_EQ(row->value(QStringLiteral("期刊刊次")).toString(), QStringLiteral("2024-01"));
    EXPECT_DOUBLE_EQ(row->value(QStringLiteral("期刊价格")).toDouble(), 8.5);
    EXPECT_EQ(row->value(QStringLiteral("图片")).toString(), QStringLiteral("dz.png"));
    // A new periodical row gets 馆藏总量 1.
    EXPECT_EQ(row->value(QStringLiteral("馆藏总量")).toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍资料]")), 0);

    // A change writes what changed; clearing the picture forgets the name, the file stays.
    ASSERT_TRUE(s.beginEdit(row->value(QStringLiteral("ID")).toLongLong()));
    // Opening the row for editing reads the picture bytes back from the named file.
    EXPECT_EQ(s.coverBytes(), png);
    s.clearCover();
    s.setValue(QStringLiteral("期刊刊次"), QStringLiteral("2024-02"));
    ASSERT_TRUE(s.post().ok);
    const auto changed = db().row(QStringLiteral("select * from [期刊资料]"));
    EXPECT_EQ(changed->value(QStringLiteral("期刊刊次")).toString(), QStringLiteral("2024-02"));
    // Clearing the picture empties 图片 but does not delete the file from the folder.
    EXPECT_TRUE(changed->value(QStringLiteral("图片")).toString().isEmpty());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/dz.png")));
}

CANGSHU_ENGINES(EditSessionTest);

} // namespace
} // namespace cangshu::test
