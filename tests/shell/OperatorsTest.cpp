/*
 * Tests operator management and login once for each engine. saveOperator validates in a fixed
 * order and stores passwords hashed. Editing keeps, replaces or renames. The last operator is
 * never deleted, even by two workstations at once. Password changes check their fields in order.
 * SetUp creates the shell tables with a single admin operator. canLogIn goes through logIn, so
 * every login check runs against what is actually stored.
 */
#include "shell/Operators.h"
#include "ShellTables.h"
#include "core/Password.h"
#include "shell/Login.h"
#include "support/LockWait.h"
#include "support/TestDatabase.h"

#include <atomic>
#include <thread>

using namespace cangshu;

class OperatorsTest : public cangshu::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        test::createShellTables(db());
    }
    bool canLogIn(const QString& user, const QString& password) {
        OperatorSession s;
        return logIn(&db(), user, password, &s).ok;
    }
};

TEST_P(OperatorsTest, NewOperatorIsValidatedThenStoredHashedWithItsRights) {
    const Rights none;
    // The arguments are original name (empty for a new operator), name, password and rights; an
    // empty name is refused first.
    EXPECT_EQ(saveOperator(db(), {}, {}, QStringLiteral("x"), none).message,
              QStringLiteral("请输入用户名！"));
    // With both name and password empty, the focus goes to the name box.
    EXPECT_EQ(saveOperator(db(), {}, {}, {}, none).focus,
              QStringLiteral("name")); // name checked first
    const Outcome noPassword = saveOperator(db(), {}, QStringLiteral("wang"), {}, none);
    EXPECT_EQ(noPassword.message, QStringLiteral("请输入密码！"));
    EXPECT_EQ(noPassword.focus, QStringLiteral("password"));
    // admin already exists, so the new operator is refused and the list still holds one.
    const Outcome duplicate =
        saveOperator(db(), {}, QStringLiteral("admin"), QStringLiteral("x"), none);
    EXPECT_EQ(duplicate.message, QStringLiteral("该用户名已经存在！"));
    EXPECT_EQ(listOperators(db()).size(), 1);

    Rights some;
    some.queries = true;
    some.printing = true;
    // The password contains a quote; logging in with it later shows it was stored intact.
    EXPECT_EQ(saveOperator(db(), {}, QStringLiteral("wang"), QStringLiteral("w'1"), some).message,
              QStringLiteral("保存成功！"));
    const auto all = listOperators(db());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1].name, QStringLiteral("wang"));
    // The new operator is listed after admin, with exactly the rights it was given.
    EXPECT_EQ(all[1].rights, some);
    EXPECT_TRUE(isPasswordHash(all[1].storedPassword));
    EXPECT_TRUE(canLogIn(QStringLiteral("wang"), QStringLiteral("w'1")));
}

TEST_P(OperatorsTest, EditingKeepsAnUnchangedPasswordAndRenames) {
    ASSERT_TRUE(canLogIn(QStringLiteral("admin"), QStringLiteral("61730"))); // now hashed
    // Passing the stored hash back as the password, as an editor showing the current value would,
    // keeps the password while admin is renamed to boss.
    const QString stored = listOperators(db())[0].storedPassword;
    Rights fewer;
    fewer.basicOperations = true;
    ASSERT_TRUE(
        saveOperator(db(), QStringLiteral("admin"), QStringLiteral("boss"), stored, fewer).ok);
    EXPECT_TRUE(canLogIn(QStringLiteral("boss"), QStringLiteral("61730")));
    EXPECT_FALSE(canLogIn(QStringLiteral("admin"), QStringLiteral("61730")));
    EXPECT_EQ(listOperators(db())[0].rights, fewer);

    // A new plain password replaces the old one, so only the new one logs in.
    ASSERT_TRUE(saveOperator(db(), QStringLiteral("boss"), QStringLiteral("boss"),
                             QStringLiteral("new"), fewer)
                    .ok);
    EXPECT_TRUE(canLogIn(QStringLiteral("boss"), QStringLiteral("new")));
    EXPECT_FALSE(canLogIn(QStringLiteral("boss"), QStringLiteral("61730")));

    // The editor's empty box: the password stays as it is.
    ASSERT_TRUE(saveOperator(db(), QStringLiteral("boss"), QStringLiteral("boss"), {}, fewer).ok);
    EXPECT_TRUE(canLogIn(QStringLiteral("boss"), QStringLiteral("new")));
}

TEST_P(OperatorsTest, TheLastOperatorIsNeverDeleted) {
    test::addOperator(db(), QStringLiteral("li"), QStringLiteral("1"), false);
    // With two operators, one can be deleted; the one left then cannot be.
    EXPECT_TRUE(deleteOperator(db(), QStringLiteral("admin")));
    EXPECT_FALSE(deleteOperator(db(), QStringLiteral("li")));
    EXPECT_EQ(listOperators(db()).size(), 1);
}

// Two workstations each deleting one of the last two operators: the second waits for the
// first and then finds only one left.
TEST_P(OperatorsTest, TwoWorkstationsCannotDeleteTheLastTwoOperators) {
    const QString file = test::temporaryFolder() + QStringLiteral("/operators.cab");
    auto open = [&] { return test::openWorkstation(GetParam(), file); };
    auto first = open();
    // The shell tables are created here only on SQLite, because the workstations there open the
    // new file.
    if (GetParam() == Engine::SQLite)
        test::createShellTables(*first);
    test::addOperator(*first, QStringLiteral("li"), QStringLiteral("1"), false);
    ASSERT_EQ(listOperators(*first).size(), 2);

    std::atomic<int> secondResult{-1};
    test::LockWaitWatch watch;
    std::atomic<bool> ended{false};
    {
        // The first workstation deletes li in a transaction it keeps open, so the second's delete
        // must wait on its lock.
        Transaction held(*first);
        ASSERT_TRUE(deleteOperator(*first, QStringLiteral("li")));
        std::thread other([&] {
            auto second = open();
            // Registers the second connection, so waitUntilWaiting can see it blocked behind the
            // first.
            watch.watch(*second);
            secondResult = deleteOperator(*second, QStringLiteral("admin")) ? 1 : 0;
            ended = true;
        });
        EXPECT_TRUE(watch.waitUntilWaiting(*first, ended)) << "the second did not wait";
        held.commit();
        other.join();
    }
    // After the commit the second workstation finds admin is the last operator and refuses, giving
    // 0.
    EXPECT_EQ(secondResult.load(), 0);
    EXPECT_EQ(listOperators(*first).size(), 1);
}

TEST_P(OperatorsTest, PasswordChangeChecksInOrder) {
    const QString user = QStringLiteral("admin");
    // Each refusal pairs a message with the box to focus. The order shows the old password is
    // checked before an empty new one, and emptiness before the confirmation.
    struct Case {
        const char* old;
        const char* fresh;
        const char* confirm;
        const char* message;
        const char* focus;
    } refusals[] = {
        {"wrong", "", "", "旧密码错误！", "old"},
        {"61730", "", "", "密码不能为空！", "new"},
        {"61730", "abc", "abd", "确认密码不符！", "confirm"},
    };
    for (const Case& c : refusals) {
        const Outcome o = changePassword(db(), user, QString::fromUtf8(c.old),
                                         QString::fromUtf8(c.fresh), QString::fromUtf8(c.confirm));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
        EXPECT_EQ(o.focus, QString::fromUtf8(c.focus));
    }
    // The refused changes left admin's original password working.
    EXPECT_TRUE(canLogIn(user, QStringLiteral("61730")));
    // The new password contains a quote and must work for login afterwards.
    const Outcome done = changePassword(db(), user, QStringLiteral("61730"), QStringLiteral("n'q"),
                                        QStringLiteral("n'q"));
    EXPECT_EQ(done.message, QStringLiteral("密码修改成功！"));
    EXPECT_TRUE(canLogIn(user, QStringLiteral("n'q")));
    EXPECT_FALSE(canLogIn(user, QStringLiteral("61730")));
}

CANGSHU_ENGINES(OperatorsTest);
