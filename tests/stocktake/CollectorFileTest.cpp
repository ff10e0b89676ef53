#include "stocktake/CollectorFile.h"
#include "StocktakeFixture.h"

#include <QFile>

using namespace cangshu;
using namespace cangshu::test;
using namespace Qt::StringLiterals;

namespace {

QString writeFile(const QByteArray& bytes) {
    static int n = 0;
    const QString path = temporaryFolder() + u"/collector%1.txt"_s.arg(++n);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Cancels once the load has gone this far.
class CancelAt : public SilentProgress {
public:
    explicit CancelAt(int at) : m_at(at) {}
    void setValue(int value) override { m_seen = value; }
    bool isCancelled() const override { return m_seen >= m_at; }

private:
    int m_at;
    int m_seen = 0;
};

} // namespace

class CollectorFileTest : public StocktakeTest {
protected:
    void SetUp() override {
        StocktakeTest::SetUp();
        for (const QString& n : {u"B1"_s, u"B2"_s, u"B3"_s})
            addItem(ItemKind::books(), n, {u"总馆"_s, u"一楼"_s, u"I247"_s});
        m_stocktake = open({{&ItemKind::books()}, {}, {}, {}});
        m_scanner = std::make_unique<StocktakeScanner>(db(), m_stocktake, u"甲"_s, u"admin"_s);
    }
    CollectorLoad load(const QByteArray& bytes, ProgressSink* progress = nullptr) {
        return loadCollectorFile(*m_scanner, db(), writeFile(bytes), progress);
    }
    int storedScans() {
        return count(u"select count(*) from [清点记录] where [清点ID]=?"_s, {m_stocktake.id});
    }
    StocktakeInfo m_stocktake;
    std::unique_ptr<StocktakeScanner> m_scanner;
};

// A byte-order mark, CRLF, blanks around numbers and blank lines are read past; each number
// is scanned with its line.
TEST_P(CollectorFileTest, ReadsAHandheldsFileLineByLine) {
    const CollectorLoad loaded = load("\xEF\xBB\xBF"
                                      "B1\r\n\r\n  B2 \t\r\n   \nB1\nZZZ");
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    QStringList lines;
    for (const CollectorLineResult& r : loaded.results)
        lines << u"%1|%2|%3"_s.arg(r.line).arg(r.number, scanOutcomeText(r.result));
    EXPECT_EQ(lines, (QStringList{u"1|B1|已清点"_s, u"3|B2|已清点"_s, u"5|B1|已清点过"_s,
                                  u"6|ZZZ|无此编号"_s}));
    EXPECT_EQ(loaded.counted, 2);
    EXPECT_EQ(loaded.message, u"采集器数据导入成功！共4条，清点2册。"_s);
    const StocktakeInfo now = reload(m_stocktake);
    EXPECT_EQ(now.counted, 2);
    EXPECT_EQ(now.scans, 4);
    EXPECT_EQ(
        count(u"select count(*) from [清点记录] where [批次]=? and [行号]=6"_s, {loaded.batch}), 1);
    // The stored lines are this workstation's scans: undo takes back the last of them.
    EXPECT_EQ(m_scanner->undoLast().number, u"ZZZ"_s);
}

// A bad line refuses the whole file, naming every bad line; nothing of it is stored, and a
// cancelled load leaves nothing either.
TEST_P(CollectorFileTest, ABadFileOrACancelLoadsNothing) {
    struct Case {
        QByteArray bytes;
        QString message;
    };
    for (const Case& c : QList<Case>{
             {"B1\nB2\n" + QByteArray(1024 * 1024, 'A') + "\nB3\n",
              u"采集器文件有1行错误，没有导入任何数据：\n第3行：超过50个字符"_s},
             {"B1\n" + QByteArray(51, '7') +
                  "\r\nB\x01"
                  "2\n\xC0\xAF\n",
              u"采集器文件有3行错误，没有导入任何数据：\n第2行：超过50个字符\n第3行：含有控制字符\n"
              u"第4行：不是UTF-8编码的文字"_s},
             {"\r\n \n", u"采集器文件中没有条码！"_s},
         }) {
        const CollectorLoad refused = load(c.bytes);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.reason, Reason::BadFile);
        EXPECT_EQ(refused.message, c.message);
    }
    CancelAt cancel(256);
    QByteArray many;
    for (int i = 0; i < 600; ++i)
        many += "B1\n";
    EXPECT_EQ(load(many, &cancel).reason, Reason::Cancelled);
    EXPECT_EQ(storedScans(), 0);
    const StocktakeInfo now = reload(m_stocktake);
    EXPECT_EQ(now.counted, 0);
    EXPECT_EQ(now.scans, 0);
    // The scanner goes on as before.
    EXPECT_TRUE(load("B1\n").ok);
    EXPECT_EQ(storedScans(), 1);
}

// The server restarted while the stocktake window stood open: the next scan and the next
// collector file go on, on the connection opened again.
TEST_P(CollectorFileTest, ScansGoOnAfterTheServerRestarted) {
    if (!db().isPostgres())
        GTEST_SKIP() << "a server connection";
    ASSERT_TRUE(load("B1\n").ok);
    test::endServerSession(db());
    const ScanResult scanned = m_scanner->scan(u"B2"_s);
    EXPECT_TRUE(scanned.ok) << scanned.message.toStdString();
    test::endServerSession(db());
    const CollectorLoad loaded = load("B3\n");
    EXPECT_TRUE(loaded.ok) << loaded.message.toStdString();
    EXPECT_EQ(reload(m_stocktake).counted, 3);
    EXPECT_EQ(storedScans(), 3);
}

CANGSHU_ENGINES(CollectorFileTest);
