/*
 * Tests how audio-visual items are edited through RecordEditSession and how their class tree is
 * kept, once for each engine the fixture instantiates. av and avSession build sessions over the
 * audio-visual rules, and addItem puts an item straight on the shelf. The race tests use a second
 * connection from other() to change a row between beginEdit and post.
 */
#include "CatalogueFixture.h"
#include "catalogue/ClassTree.h"
#include "catalogue/RecordEditSession.h"
#include "core/Money.h"
#include "core/RowWrite.h"

namespace cangshu::test {
namespace {

using namespace Qt::StringLiterals;

const ItemKind& av() {
    return ItemKind::audioVisual();
}

RecordEditSession avSession(Database& db, bool oneToOne = true) {
    return RecordEditSession(db, av(), av().recordRules, oneToOne, {});
}

class AudioVisualTest : public CatalogueTest {
protected:
    // The item starts with one copy in stock, one on the shelf and no loans; the new row's ID is
    // returned.
    qint64 addItem(const QString& number, const QString& title) {
        return db().insert(u"insert into [音像制品] ([编号],[名称],[在馆状态],[总数量],[剩余数量],"
                           u"[借出次数]) values (?,?,'在馆',1,1,0)"_s,
                           {number, title}, u"ID"_s);
    }
};
CANGSHU_ENGINES(AudioVisualTest);

// "复制当前信息" starts the next item from what was just stored, even when an older item
// carries the same number (a re-read by number would copy the older one).
TEST_P(AudioVisualTest, CopyCurrentStartsFromTheValuesJustStored) {
    // An older item with number V1 exists, so copying by re-reading the number would pick up the
    // older row.
    addItem(u"V1"_s, u"旧片"_s);
    RecordEditSession s = avSession(db(), false);
    s.beginInsert();
    const QVariantMap typed{{u"编号"_s, u"V1"_s},       {u"名称"_s, u"新片"_s},
                            {u"导演"_s, u"张导"_s},     {u"价格"_s, u"25.50"_s},
                            {u"分类号"_s, u"J1"_s},     {u"分类名称"_s, u"电影"_s},
                            {u"总数量"_s, u"3"_s},      {u"剩余数量"_s, u"3"_s},
                            {u"路径"_s, u"film.mp4"_s}, {u"商品类型"_s, u"DVD"_s}};
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        s.setValue(it.key(), it.value());
    SaveOptions copy;
    copy.kind = SaveOptions::Kind::CopyThis;
    // CopyThis stores the row, then starts a new insert that carries the stored values over.
    ASSERT_TRUE(s.post(copy).ok);

    EXPECT_EQ(s.state(), RecordEditSession::State::Insert);
    // The number is cleared for the next item, while the other fields, the counts, the entry date
    // (today) and the shelf status are carried over.
    EXPECT_EQ(s.text(u"编号"_s), QString());
    for (const QString& c : {u"名称"_s, u"导演"_s, u"分类号"_s, u"路径"_s, u"商品类型"_s})
        EXPECT_EQ(s.text(c), typed.value(c).toString()) << c.toStdString();
    EXPECT_EQ(s.value(u"总数量"_s).toInt(), 3);
    EXPECT_EQ(s.value(u"剩余数量"_s).toInt(), 3);
    EXPECT_EQ(s.value(u"入库时间"_s).toDate(), today());
    EXPECT_EQ(s.text(u"在馆状态"_s), u"在馆"_s);

    // The next one is stored as a row of its own.
    s.setValue(u"编号"_s, u"V2"_s);
    ASSERT_TRUE(s.post().ok);
    const auto row = db().row(u"select [名称],[价格],[路径],[在馆状态] from [音像制品] "
                              u"where [编号]='V2'"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toString(), u"新片"_s);
    // "25.50" is stored as the price and reads back through Money as "25.5".
    EXPECT_EQ(Money::fromVariant(row->value(1)).toString(), u"25.5"_s);
    EXPECT_EQ(row->value(2).toString(), u"film.mp4"_s);
    EXPECT_EQ(row->value(3).toString(), u"在馆"_s);
}

TEST_P(AudioVisualTest, SaveNeedsANumberAndATitle) {
    RecordEditSession s = avSession(db());
    s.beginInsert();
    // The checks run in order: the number first, then the title, and each refusal names the field
    // to focus. Neither post writes a row.
    Outcome o = s.post();
    EXPECT_EQ(o.message, u"请输入编号！"_s);
    EXPECT_EQ(o.focus, u"编号"_s);
    s.setValue(u"编号"_s, u"V1"_s);
    o = s.post();
    EXPECT_EQ(o.message, u"请输入名称！"_s);
    EXPECT_EQ(o.focus, u"名称"_s);
    EXPECT_EQ(count(u"select count(*) from [音像制品]"_s), 0);
}

// Deleting a class whose sub-classes have sub-classes removes all of them, and nothing of
// the book classes.
TEST_P(AudioVisualTest, ClassBranchDeleteRemovesEveryDescendant) {
    // A book class with the same code J shows that deleting the branch stays within the
    // audio-visual scheme.
    addClass(0, u"J"_s, u"图书"_s);
    ClassTreeStore store(db(), ClassScheme::audioVisual());
    const qint64 top = store.addClass(0, u"J"_s, u"影视"_s);
    const qint64 film = store.addClass(top, u"J1"_s, u"电影"_s);
    const qint64 drama = store.addClass(film, u"J11"_s, u"故事片"_s);
    store.addClass(drama, u"J111"_s, u"喜剧"_s);
    store.addClass(top, u"J2"_s, u"电视"_s);
    const qint64 music = store.addClass(0, u"M"_s, u"音乐"_s);

    // The count is 5: 影视, 电影, 故事片, 喜剧 and 电视; only 音乐 is left.
    EXPECT_EQ(store.deleteBranch(top), 5);
    const auto tree = buildClassTree(db(), ClassScheme::audioVisual());
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].id, music);
    EXPECT_EQ(count(u"select count(*) from [音像制品类型]"_s), 1);
    EXPECT_EQ(count(u"select count(*) from [图书类型] where [分类号]='J'"_s), 1);
}

class AudioVisualRaceTest : public TwoWorkstationsTest {};
CANGSHU_ENGINES(AudioVisualRaceTest);

// The editor was opened before another desk lent the item: saving a changed title keeps the
// loan's status, shelf count and lend count.
TEST_P(AudioVisualRaceTest, AnEditorOpenedBeforeALoanKeepsTheLoan) {
    const qint64 id = db().insert(u"insert into [音像制品] ([编号],[名称],[在馆状态],[总数量],"
                                  u"[剩余数量],[借出次数]) values ('V1','旧名','在馆',1,1,0)"_s,
                                  {}, u"ID"_s);
    // Both session modes run on the same row. The lend count is not reset between rounds, so the
    // desk raises it from 0 to 1 in the first round and from 1 to 2 in the second.
    for (bool oneToOne : {true, false}) {
        SCOPED_TRACE(oneToOne);
        RecordEditSession s = avSession(db(), oneToOne);
        ASSERT_TRUE(s.beginEdit(id));

        auto desk = other();
        {
            Transaction tx(*desk);
            desk->execute(u"update [音像制品] set [在馆状态]='借出',[剩余数量]=[剩余数量]-1,"
                          u"[借出次数]=[借出次数]+1 where [ID]=?"_s,
                          {id});
            desk->execute(u"insert into [音像借阅清单] ([读者索引],[音像索引]) values ('R1',?)"_s,
                          {id});
            tx.commit();
        }
        s.setValue(u"名称"_s, oneToOne ? u"新名"_s : u"又一名"_s);
        ASSERT_TRUE(s.post().ok);

        const auto row = db().row(
            u"select [名称],[在馆状态],[剩余数量],[借出次数] from [音像制品] where [ID]=?"_s, {id});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->value(0).toString(), oneToOne ? u"新名"_s : u"又一名"_s);
        // The session writes the changed title but keeps the desk's status and counts, not the
        // values it read at beginEdit.
        EXPECT_EQ(row->value(1).toString(), u"借出"_s);
        EXPECT_EQ(row->value(2).toInt(), 0);
        EXPECT_EQ(row->value(3).toInt(), oneToOne ? 1 : 2);

        // Back on the shelf for the second round.
        desk->execute(u"update [音像制品] set [在馆状态]='在馆',[剩余数量]=1 where [ID]=?"_s, {id});
        desk->execute(u"delete from [音像借阅清单]"_s);
    }
}

// A shelf count the operator changed while a loan changed it too is refused, not overwritten.
TEST_P(AudioVisualRaceTest, AChangedShelfCountIsNotWrittenOverALoan) {
    const qint64 id = db().insert(u"insert into [音像制品] ([编号],[名称],[在馆状态],[总数量],"
                                  u"[剩余数量],[借出次数]) values ('V1','片','在馆',2,2,0)"_s,
                                  {}, u"ID"_s);
    RecordEditSession s = avSession(db(), false);
    ASSERT_TRUE(s.beginEdit(id));
    // The other desk lowers the shelf count from 2 to 1 after beginEdit, so the operator's 3 is
    // refused, the stored value stays 1, and the typed value remains in the session.
    other()->execute(u"update [音像制品] set [剩余数量]=1 where [ID]=?"_s, {id});
    s.setValue(u"剩余数量"_s, u"3"_s);
    s.setValue(u"总数量"_s, u"3"_s);
    const Outcome o = s.post();
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.message, kChangedMeanwhile);
    EXPECT_EQ(count(u"select [剩余数量] from [音像制品]"_s), 1);
    EXPECT_EQ(s.text(u"剩余数量"_s), u"3"_s); // what was typed stays
}

} // namespace
} // namespace cangshu::test
