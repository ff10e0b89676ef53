/*
 * Drives the web catalogue end to end through Browser, which carries the session cookie and an
 * optional forwarded address from one request to the next against the fixture's live server. Each
 * test seeds books, loans and readers through the fixture, then checks status codes, JSON fields,
 * page markup and headers. For the forms it also compares database snapshots before and after each
 * request. Only the lockout test moves the fixture's clock, and only the restricted-reader test
 * drops a table.
 */
#include "WebFixture.h"

#include <QJsonArray>

using namespace cangshu;
using namespace cangshu::test;

// An empty subclass gives the parameterised tests their own suite name while reusing WebTest's
// database, server and clock.
class WebServerTest : public WebTest {};

TEST_P(WebServerTest, SearchAndItemAnswerPagesAndJsonWithoutBorrowers) {
    // The lent copy gets a loan below, so its item page shows one due date; the second copy stays
    // on the shelf, so the same title gives two hits.
    const qint64 lent =
        addBook(QStringLiteral("B1"), QStringLiteral("红楼梦"), QStringLiteral("借出"));
    addBook(QStringLiteral("B2"), QStringLiteral("红楼梦"));
    addLoan(QStringLiteral("R1"), lent, 3, 27);
    Browser b = browser();

    // The query is percent-encoded UTF-8, and kind=book limits the hits to books. Browser asks for
    // JSON by default.
    const Browser::Answer found = b.get("/search?q=%E7%BA%A2%E6%A5%BC&kind=book");
    ASSERT_EQ(found.status, 200);
    const QJsonObject o = found.json();
    EXPECT_EQ(o.value(QStringLiteral("total")).toInt(), 2);
    const QJsonObject first = o.value(QStringLiteral("items")).toArray().at(0).toObject();
    // Every field a search hit must carry is listed, so if one goes missing the failure names that
    // key.
    for (const char* key : {"kind", "id", "number", "title", "author", "publisher", "year",
                            "callNumber", "location", "copies", "onShelf", "state"})
        EXPECT_TRUE(first.contains(QString::fromLatin1(key))) << key;

    const Browser::Answer item = b.get("/item/book/" + std::to_string(lent));
    ASSERT_EQ(item.status, 200);
    const QJsonArray copies = item.json().value(QStringLiteral("copies")).toArray();
    ASSERT_EQ(copies.size(), 1);
    // The loan was made three days ago and falls due 27 days after the fixture's fixed today,
    // which is the date expected here.
    EXPECT_EQ(copies.at(0).toObject().value(QStringLiteral("due")).toString(),
              QStringLiteral("2024-06-06"));
    // Who holds it, and the operator who lent it, stay unsaid.
    EXPECT_EQ(item.body.find("R1"), std::string::npos);
    // Neither the borrower's number nor the name that lent the copy may appear anywhere in the
    // answer.
    EXPECT_EQ(item.body.find("admin"), std::string::npos);

    // Without JSON the HTML page comes back. It is checked for the on-shelf copy's shelf text and
    // for the headers that forbid framing and load nothing by default.
    const Browser::Answer page = b.get("/search?q=%E7%BA%A2%E6%A5%BC", false);
    EXPECT_NE(page.body.find("在馆 1/1"), std::string::npos);
    EXPECT_EQ(page.header("X-Frame-Options"), "DENY");
    EXPECT_NE(page.header("Content-Security-Policy").find("default-src 'none'"), std::string::npos);
    // A missing id, an unknown kind and a 101-character query each get an error status, not an
    // empty list.
    EXPECT_EQ(b.get("/item/book/999999").status, 404);
    EXPECT_EQ(b.get("/search?kind=scroll").status, 400);
    EXPECT_EQ(b.get("/search?q=" + std::string(101, 'x')).status, 400);
}

// The database server restarted (every session of the web catalogue's ended): the next pages
// answer as before, none with an error.
TEST_P(WebServerTest, PagesAnswerAfterTheDatabaseServerRestarted) {
    // Ending server sessions only means something with PostgreSQL; a SQLite file has no server, so
    // the test is skipped there.
    if (!db().isPostgres())
        GTEST_SKIP() << "a server connection";
    addBook(QStringLiteral("B1"), QStringLiteral("红楼梦"));
    Browser b = browser();
    const std::string search = "/search?q=%E7%BA%A2%E6%A5%BC&kind=book";
    // Several requests run before the cut and several after it, so every request that follows the
    // ended sessions must succeed, not just the first.
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(b.get(search).status, 200);
    endOtherServerSessions(db());
    for (int i = 0; i < 8; ++i) {
        const Browser::Answer a = b.get(search);
        ASSERT_EQ(a.status, 200) << a.body;
        // The answer must still carry the right count, not just a 200 with an empty result.
        EXPECT_EQ(a.json().value(QStringLiteral("total")).toInt(), 1);
    }
}

TEST_P(WebServerTest, SignInRotatesTheSessionBehindAStrictCookie) {
    Browser b = browser();
    // Fetching a token opens an anonymous session, so the browser now holds a cookie issued before
    // sign-in.
    const std::string before = b.token();
    const std::string planted = b.cookie;
    ASSERT_FALSE(planted.empty());
    // signIn fetches a fresh token and posts the form; a success redirects with 303 to the account
    // page.
    const Browser::Answer in = b.signIn(QStringLiteral("R1"), password());
    EXPECT_EQ(in.status, 303);
    EXPECT_EQ(in.header("Location"), "/account");
    const std::string cookie = in.header("Set-Cookie");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    // Browser stores each Set-Cookie it receives, so a changed cookie shows that sign-in replaced
    // the session id.
    EXPECT_NE(b.cookie, planted);

    const Browser::Answer account = b.get("/account");
    ASSERT_EQ(account.status, 200);
    EXPECT_EQ(account.json().value(QStringLiteral("reader")).toString(), QStringLiteral("R1"));
    // The form token belongs to the session, so the new session hands out a different one.
    EXPECT_NE(account.json().value(QStringLiteral("token")).toString().toStdString(), before);

    // The id handed out before the sign-in is worth nothing after it.
    Browser stale = browser();
    // A second browser that replays the pre-sign-in cookie must be treated as signed out.
    stale.cookie = planted;
    EXPECT_EQ(stale.get("/account").status, 401);

    const std::string token = b.token();
    // Signing out needs the session's token; after that the same cookie no longer opens the
    // account.
    EXPECT_EQ(b.post("/logout", {{"token", token}}).status, 200);
    EXPECT_EQ(b.get("/account").status, 401);
}

// An unknown number and a wrong password get the same answer, and five failures lock the
// number and the address for fifteen minutes, the right password included.
TEST_P(WebServerTest, TenThousandSignInAttemptsAreLockedOut) {
    // These two browsers send no forwarded address, so they use none of the forwarded addresses
    // that the lock checks below rely on.
    Browser unknown = browser(), wrong = browser();
    const Browser::Answer a = unknown.signIn(QStringLiteral("NOBODY"), password());
    const Browser::Answer b = wrong.signIn(QStringLiteral("R1"), QStringLiteral("wrong"));
    EXPECT_EQ(a.status, 401);
    EXPECT_EQ(a.status, b.status);
    // Equal status and body mean the answer does not reveal whether a reader number exists.
    EXPECT_EQ(a.body, b.body);

    // This browser sends a fixed X-Forwarded-For address, and its failures count against that
    // address.
    Browser attacker(port(), "10.1.2.3");
    // One token serves every post below, because the session and its token stay the same between
    // attempts.
    const std::string token = attacker.token();
    int refusedUnchecked = 0;
    // Reader numbers cycle over fifty values, so it is the address that gets locked here, not any
    // single number.
    for (int i = 0; i < 10000; ++i) {
        const Browser::Answer r =
            attacker.post("/login", {{"token", token},
                                     {"reader", std::string("R").append(std::to_string(i % 50))},
                                     {"password", std::string("guess").append(std::to_string(i))}});
        ASSERT_TRUE(r.status == 401 || r.status == 429) << r.status;
        refusedUnchecked += r.status == 429;
    }
    // At most kFailures attempts may reach the password check and get 401; every other attempt
    // must get 429.
    EXPECT_GE(refusedUnchecked, 10000 - web::SignInLimiter::kFailures);
    // The address is locked, whoever signs in from it.
    EXPECT_EQ(
        attacker
            .post("/login",
                  {{"token", token}, {"reader", "R2"}, {"password", password().toStdString()}})
            .status,
        429);
    // Five failures of one number, from five addresses, lock that number everywhere.
    for (int i = 0; i < 5; ++i)
        Browser(port(), "10.5.0." + std::to_string(i))
            .signIn(QStringLiteral("R1"), QStringLiteral("wrong"));
    // A forwarded address not used so far, so a 429 here can only come from the lock on R1.
    Browser owner(port(), "10.7.7.7");
    EXPECT_EQ(owner.signIn(QStringLiteral("R1"), password()).status, 429);
    // Sixteen minutes on the fixture's clock passes the fifteen-minute lock, which frees both the
    // number and the first address.
    advance(std::chrono::minutes(16));
    EXPECT_EQ(owner.signIn(QStringLiteral("R1"), password()).status, 303);
    EXPECT_EQ(
        attacker
            .post("/login",
                  {{"token", token}, {"reader", "R2"}, {"password", password().toStdString()}})
            .status,
        303);
}

// What a reader may do through the forms, and everything that must change nothing.
TEST_P(WebServerTest, FormsActOnlyOnTheReadersOwnRowsWithTheSessionsToken) {
    // Two lent copies, with a loan each to R1 and to R2, plus one copy on the shelf to reserve.
    const qint64 mine =
        addBook(QStringLiteral("B1"), QStringLiteral("活着"), QStringLiteral("借出"));
    const qint64 theirs =
        addBook(QStringLiteral("B2"), QStringLiteral("围城"), QStringLiteral("借出"));
    const qint64 shelf = addBook(QStringLiteral("B3"), QStringLiteral("边城"));
    // Both loans were made 20 days ago and fall due in 10 days.
    const qint64 myLoan = addLoan(QStringLiteral("R1"), mine, 20, 10);
    const qint64 theirLoan = addLoan(QStringLiteral("R2"), theirs, 20, 10);
    Browser other = browser();
    // R2 signs in and reserves the shelf copy. Its row is the only one in the reservation table,
    // so the single-row query next reads its id.
    ASSERT_EQ(other.signIn(QStringLiteral("R2"), password()).status, 303);
    ASSERT_EQ(other
                  .post("/reserve",
                        {{"token", other.token()}, {"kind", "book"}, {"id", std::to_string(shelf)}})
                  .status,
              200);
    const std::string theirReservation =
        std::to_string(db().scalar(QStringLiteral("select [ID] from [读者预定]")).toLongLong());
    // A valid token from R2's session, used below to show that a token does not carry over to
    // another session.
    const std::string otherToken = other.token();

    Browser b = browser();
    // Read before sign-in, so it belongs to the anonymous session that sign-in replaces.
    const std::string anonymousToken = b.token();
    ASSERT_EQ(b.signIn(QStringLiteral("R1"), password()).status, 303);
    const std::string token = b.token();
    // Each row holds a loan's number, due date and renewal mark, with the reservation,
    // return-request and on-shelf counts repeated on it, so any change a refused form made shows
    // up.
    const auto snapshot = [this] {
        return db().rows(QStringLiteral("select l.[序号], l.[应还日期], l.[已经续借], "
                                        "(select count(*) from [读者预定]), (select count(*) from "
                                        "[申请归还]), (select count(*) from [书籍资料] where "
                                        "[在馆状态]='在馆') from [书籍借阅清单] l order by 1"));
    };
    // Joins all values into one comma-separated string, so two snapshots compare with one
    // equality.
    const auto toText = [](const QList<QSqlRecord>& rows) {
        QStringList out;
        for (const QSqlRecord& r : rows)
            for (int i = 0; i < r.count(); ++i)
                out << r.value(i).toString();
        return out.join(u',');
    };
    const std::string loan = std::to_string(myLoan), foreign = std::to_string(theirLoan);
    const struct {
        const char* what;
        const char* path;
        std::vector<std::pair<std::string, std::string>> fields;
        int status;
    } refused[] = {
        {"another reader's loan renewed", "/renew", {{"token", token}, {"loan", foreign}}, 404},
        {"another reader's loan asked back",
         "/return-request",
         {{"token", token}, {"loan", foreign}},
         404},
        {"another reader's reservation cancelled",
         "/reserve/cancel",
         {{"token", token}, {"id", theirReservation}},
         404},
        {"no token", "/renew", {{"loan", loan}}, 403},
        {"the token from before the sign-in",
         "/renew",
         {{"token", anonymousToken}, {"loan", loan}},
         403},
        {"another session's token",
         "/return-request",
         {{"token", otherToken}, {"loan", loan}},
         403},
        {"an empty token", "/reserve", {{"token", ""}, {"kind", "book"}, {"id", "1"}}, 403},
        {"a kind that is none",
         "/reserve",
         {{"token", token}, {"kind", "../book"}, {"id", "1"}},
         400},
        {"an id that is no number", "/reserve/cancel", {{"token", token}, {"id", "1 or 1=1"}}, 400},
        {"a copy already lent",
         "/reserve",
         {{"token", token}, {"kind", "book"}, {"id", std::to_string(mine)}},
         409},
        {"a sign-out without token", "/logout", {}, 403},
    };
    // Every case posts from the same signed-in browser and must leave the snapshot exactly as it
    // was.
    const QString before = toText(snapshot());
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(b.post(c.path, c.fields).status, c.status);
        EXPECT_EQ(toText(snapshot()), before);
    }
    // Still signed in after the refused sign-out; a form without any session is refused too.
    EXPECT_EQ(b.get("/account").status, 200);
    Browser nobody = browser();
    // The right token without the session cookie is still refused.
    EXPECT_EQ(nobody.post("/renew", {{"token", token}, {"loan", loan}}).status, 403);
    // A body past the limit is not read.
    EXPECT_EQ(
        b.post("/renew", {{"token", token}, {"loan", loan}, {"pad", std::string(64 * 1024, 'x')}})
            .status,
        413);
    // Neither the refused forms nor the oversized body changed anything.
    EXPECT_EQ(toText(snapshot()), before);

    // The reader's own rows: renew, ask to return (once), reserve and cancel.
    EXPECT_EQ(b.post("/renew", {{"token", token}, {"loan", loan}}).status, 200);
    EXPECT_EQ(b.post("/return-request", {{"token", token}, {"loan", loan}}).status, 200);
    // A second return request for the same loan is refused as a conflict.
    EXPECT_EQ(b.post("/return-request", {{"token", token}, {"loan", loan}}).status, 409);
    const QJsonObject account = b.get("/account").json();
    const QJsonArray loans = account.value(QStringLiteral("loans")).toArray();
    ASSERT_EQ(loans.size(), 1);
    // The renewed due date is 15 days after the fixture's today, five days past the original due
    // date.
    EXPECT_EQ(loans.at(0).toObject().value(QStringLiteral("due")).toString(),
              QStringLiteral("2024-05-25"));
    EXPECT_EQ(account.value(QStringLiteral("returnRequests")).toArray().size(), 1);
    // R1 made no reservation of its own, and R2's reservation is not listed on R1's account.
    EXPECT_EQ(account.value(QStringLiteral("reservations")).toArray().size(), 0);
}

// Whatever a reader or an operator typed comes out as text, never as markup.
TEST_P(WebServerTest, TypedTextIsEscapedEverywhere) {
    const QString script = QStringLiteral("<script>alert(1)</script>");
    // Markup goes in twice: in a book title, and in a reader name written straight into the table.
    const qint64 id = addBook(QStringLiteral("X1"), script + QStringLiteral("红楼"));
    db().execute(QStringLiteral("update [读者资料] set [读者姓名]=? where [读者编号]='R1'"),
                 {QStringLiteral("<img src=x onerror=alert(2)>")});
    Browser b = browser();
    ASSERT_EQ(b.signIn(QStringLiteral("R1"), password()).status, 303);
    // Without JSON the form takes the page route, which answers with a 303 redirect.
    ASSERT_EQ(b.post("/reserve",
                     {{"token", b.token()}, {"kind", "book"}, {"id", std::to_string(id)}}, false)
                  .status,
              303);
    // Each of these pages shows one of the typed values: a search for the markup itself, a search
    // by title, the item page and the account page.
    for (const std::string& path : {std::string("/search?q=%3Cscript%3Ealert(1)%3C%2Fscript%3E"),
                                    std::string("/search?q=%E7%BA%A2%E6%A5%BC"),
                                    "/item/book/" + std::to_string(id), std::string("/account")}) {
        SCOPED_TRACE(path);
        const Browser::Answer page = b.get(path, false);
        EXPECT_EQ(page.status, 200);
        EXPECT_EQ(page.body.find("<script>"), std::string::npos);
        EXPECT_EQ(page.body.find("<img src=x"), std::string::npos);
    }
    // The account must show the name as escaped text, not drop it.
    EXPECT_NE(b.get("/account", false).body.find("&lt;img src=x onerror=alert(2)&gt;"),
              std::string::npos);
}

// No path reaches the operators, their passwords or the old web login.
TEST_P(WebServerTest, NothingOfTheOperatorsIsReachable) {
    Browser b = browser();
    // Operator-related searches, an operator item, percent-encoded path climbs, the old login path
    // and a bare static folder.
    for (const std::string& path :
         {std::string("/search?q=admin"), std::string("/search?q=61730"),
          std::string("/search?q=%E8%B6%85%E7%BA%A7%E7%94%A8%E6%88%B7"),
          std::string("/item/operator/1"), std::string("/static/..%2Fset_ini%2Finit_ini.ini"),
          std::string("/cover/book/..%2F..%2Fetc"), std::string("/userlogin"),
          std::string("/static/")}) {
        SCOPED_TRACE(path);
        const Browser::Answer r = b.get(path);
        // On a 404 the check stops before the body is read as JSON; any other answer must be an
        // empty search.
        EXPECT_TRUE(r.status == 404 || r.json().value(QStringLiteral("total")).toInt() == 0)
            << r.status << r.body;
        // No answer may contain the hash scheme's marker.
        EXPECT_EQ(r.body.find("pbkdf2"), std::string::npos);
    }
}

// A lost card may sign in and look, not reserve or renew; a fault changes nothing.
TEST_P(WebServerTest, RestrictedReadersLookAndFaultsChangeNothing) {
    const qint64 lent =
        addBook(QStringLiteral("B1"), QStringLiteral("活着"), QStringLiteral("借出"));
    const qint64 loan = addLoan(QStringLiteral("R1"), lent, 5, 25);
    const qint64 shelf = addBook(QStringLiteral("B2"), QStringLiteral("边城"));
    // R1's card is marked 挂失 directly in the table, after the loan was made.
    db().execute(QStringLiteral("update [读者资料] set [读者状态]='挂失' where [读者编号]='R1'"));
    Browser b = browser();
    ASSERT_EQ(b.signIn(QStringLiteral("R1"), password()).status, 303);
    const QJsonObject account = b.get("/account").json();
    // Sign-in still succeeds, and the account carries the restriction message.
    EXPECT_EQ(account.value(QStringLiteral("restriction")).toString(),
              QStringLiteral("该读者已经挂失！"));
    const std::string token = b.token();
    const Browser::Answer reserve =
        b.post("/reserve", {{"token", token}, {"kind", "book"}, {"id", std::to_string(shelf)}});
    EXPECT_EQ(reserve.status, 409);
    EXPECT_EQ(reserve.json().value(QStringLiteral("error")).toString(),
              QStringLiteral("该读者已经挂失！"));
    EXPECT_EQ(b.post("/renew", {{"token", token}, {"loan", std::to_string(loan)}}).status, 409);
    // The refused reservation wrote no row.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [读者预定]")), 0);

    // Asking to return is still open to them; with its table gone, the request fails whole.
    db().execute(QStringLiteral("drop table [申请归还]"));
    const Browser::Answer fault =
        b.post("/return-request", {{"token", token}, {"loan", std::to_string(loan)}});
    EXPECT_EQ(fault.status, 500);
    // The loan row is still there, so nothing of the failed request was kept.
    EXPECT_EQ(count(QStringLiteral("select count(*) from [书籍借阅清单]")), 1);
    EXPECT_EQ(b.get("/search?q=x").status, 200); // the server goes on
}

CANGSHU_ENGINES(WebServerTest);
