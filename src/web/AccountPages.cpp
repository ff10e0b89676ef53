/*
 * Serves the reader's web pages: sign-in, sign-out, the account page, and the forms that renew,
 * reserve, cancel a reservation or ask to return. Each handler answers through an Exchange, either
 * with a rendered page or with JSON depending on wantsJson, or refuses with an HTTP status and
 * message. Sign-in asks the app's limiter before any password is checked. Every loan form passes
 * through readerRequest, which checks the session token, then the signed-in reader, then the
 * number, and only then calls the circulation logic. A successful form stores its message as the
 * session's flash and redirects to /account.
 */
#include "Pages.h"

#include "circulation/ReaderAccount.h"
#include "circulation/ReaderRequests.h"
#include "readers/ReaderPasswords.h"

#include <QJsonArray>
#include <functional>

namespace cangshu::web {

namespace {

// The same answer for an unknown number and a wrong password.
const QString kSignInFailed = QStringLiteral("读者编号或密码错误！");
const QString kLocked = QStringLiteral("登录失败次数过多，请15分钟后再试！");
const QString kSignInFirst = QStringLiteral("请先登录！");
const QString kBadToken = QStringLiteral("页面已过期，请刷新后重试！");
const QString kBadRequest = QStringLiteral("请求参数错误！");

// The status a refusal of the logic answers with.
int statusOf(const Outcome& o) {
    // NotFound and NotOnLoan map to 404. Every other reason maps to 409.
    switch (o.reason) {
    case Reason::NotFound:
    case Reason::NotOnLoan:
        return 404;
    default:
        return 409;
    }
}

// The checks every reader's form passes first: the session's token (403 and nothing done
// without it), then a signed-in reader.
const Session* formOfReader(Exchange& x) {
    // The token is checked first, so a form without it gets 403 even when a reader is signed in.
    // The result is the session that x.reader() returns.
    if (!x.tokenMatches()) {
        x.refuse(403, kBadToken);
        return nullptr;
    }
    if (!x.reader()) {
        x.refuse(401, kSignInFirst);
        return nullptr;
    }
    return x.reader();
}

// The whole text must convert with toLongLong. For example, "42" gives 42, while "" or "4x" gives
// nullopt, which the caller answers with 400.
std::optional<qint64> number(const QString& text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The kind a loan form names; the first kind (the books) when it names none, as the forms
// of scripts written for books alone do.
const ItemKind* kindOfForm(const Exchange& x) {
    // value(0) yields nullptr when no kind is catalogued. readerRequest then answers 400.
    const QString key = x.form("kind");
    return key.isEmpty() ? ItemKind::catalogued().value(0) : kindOfKey(key.toStdString());
}

// The answer to a reader's request: the account page with the message, or JSON.
void answer(Exchange& x, const Session& s, const Outcome& o) {
    // A refusal goes out with its mapped status. Otherwise JSON clients get 200 with the message,
    // and page clients get the message as the session's flash followed by a redirect to /account.
    if (!o.ok)
        return x.refuse(statusOf(o), o.message);
    if (x.wantsJson())
        return x.sendJson(200, {{QStringLiteral("message"), o.message}});
    x.app().sessions().setFlash(s.id, o.message);
    x.redirect("/account");
}

// Loaded again on each request.
DeskSettings deskSettings(Database& db) {
    // Nothing a reader does writes an operator's name.
    return loadDeskSettings(db, {});
}

using Request = std::function<Outcome(Database& db, const QString& reader, const ItemKind& kind,
                                      qint64 number)>;

// A reader's form: the session's token and a signed-in reader first, then the kind and the
// number (of a loan, a copy, a reservation) it names, then the request through the logic.
void readerRequest(Exchange& x, const ItemKind* kind, const char* numberField,
                   const Request& request) {
    // The reader checks come before parsing, so a signed-out form with a bad number gets 401, not
    // 400. The request runs on WebApp::db() with the session's reader number.
    const Session* s = formOfReader(x);
    if (!s)
        return;
    const std::optional<qint64> n = number(x.form(numberField));
    if (!kind || !n)
        return x.refuse(400, kBadRequest);
    answer(x, *s, request(WebApp::db(), s->reader, *kind, *n));
}

} // namespace

void loginPage(Exchange& x) {
    // ensureSession makes sure a session, and so a token, exists before it is put into the form or
    // the JSON.
    const Session& s = x.ensureSession();
    if (x.wantsJson())
        return x.sendJson(200, {{QStringLiteral("token"), QString::fromStdString(s.token)},
                                {QStringLiteral("signedIn"), s.signedIn()}});
    Data data;
    data.set("token", s.token);
    x.sendPage(200, "login", QStringLiteral("读者登录"), data);
}

void signIn(Exchange& x) {
    if (!x.tokenMatches())
        return x.refuse(403, kBadToken);
    // The reader number is trimmed and cut to 50 characters, and the password to 200, before any
    // use. For example, a 60-character number is checked and limited as its first 50.
    const QString reader = x.form("reader").trimmed().left(50);
    const QString password = x.form("password").left(200);
    const QString address = x.clientAddress();
    // JSON clients get a plain refusal. Page clients get the login page again with the typed
    // number and the error, under the same status.
    const auto fail = [&](int status, const QString& message) {
        if (x.wantsJson())
            return x.refuse(status, message);
        Data data;
        data.set("token", x.session()->token);
        data.set("reader", str(reader));
        data.set("error", str(message));
        x.sendPage(status, "login", QStringLiteral("读者登录"), data);
    };
    // The limiter is asked by reader and client address before the password is checked. A refusal
    // answers 429 without checking anything.
    if (!x.app().limiter().begin(reader, address))
        return fail(429, kLocked);
    std::optional<Reader> found;
    try {
        found = checkReaderPassword(WebApp::db(), reader, password);
    } catch (...) {
        x.app().limiter().failed(reader, address);
        throw;
    }
    if (!found) {
        x.app().limiter().failed(reader, address);
        return fail(401, kSignInFailed);
    }
    // Success is reported with the reader alone, without the address.
    x.app().limiter().succeeded(reader);
    // The current session is turned into a signed-in one, and the value returned becomes the
    // cookie.
    x.setSessionCookie(x.app().sessions().signIn(x.session()->id, found->number, found->name));
    x.redirect("/account");
}

void signOut(Exchange& x) {
    // Signing out needs the token too. The session is ended and its cookie cleared.
    if (!x.tokenMatches())
        return x.refuse(403, kBadToken);
    x.app().sessions().end(x.session()->id);
    x.clearSessionCookie();
    if (x.wantsJson())
        return x.sendJson(200, {{QStringLiteral("message"), QStringLiteral("已退出登录！")}});
    x.redirect("/");
}

void accountPage(Exchange& x) {
    const Session* s = x.reader();
    // A visitor who is not signed in gets 401 as JSON, or a redirect to the login page.
    if (!s) {
        if (x.wantsJson())
            return x.refuse(401, kSignInFirst);
        return x.redirect("/login");
    }
    const std::optional<ReaderAccount> account = readerAccount(WebApp::db(), s->reader);
    if (!account) {
        // The reader was removed meanwhile: nothing is left to show.
        x.app().sessions().end(s->id);
        x.clearSessionCookie();
        return x.refuse(401, kSignInFirst);
    }
    const ReaderAccount& a = *account;
    // The JSON includes the session token, so a script client can post the forms that follow.
    // Money values are sent as strings from toString().
    if (x.wantsJson()) {
        QJsonArray loans, reservations, requests, history;
        for (const AccountLoan& l : a.loans)
            loans.append(QJsonObject{{QStringLiteral("loan"), l.loanKey},
                                     {QStringLiteral("kind"), keyOfKind(*l.kind)},
                                     {QStringLiteral("number"), l.number},
                                     {QStringLiteral("title"), l.title},
                                     {QStringLiteral("lentOn"), isoDate(l.lentOn)},
                                     {QStringLiteral("due"), isoDate(l.due)},
                                     {QStringLiteral("overdue"), l.overdue()},
                                     {QStringLiteral("costToday"), l.costToday().toString()},
                                     {QStringLiteral("renewable"), l.renewable},
                                     {QStringLiteral("returnRequested"), l.returnRequested}});
        for (const AccountReservation& r : a.reservations)
            reservations.append(QJsonObject{{QStringLiteral("id"), r.id},
                                            {QStringLiteral("number"), r.number},
                                            {QStringLiteral("title"), r.title},
                                            {QStringLiteral("reservedOn"), isoDate(r.reservedOn)},
                                            {QStringLiteral("until"), isoDate(r.until)}});
        for (const AccountReturnRequest& r : a.returnRequests)
            requests.append(QJsonObject{{QStringLiteral("id"), r.id},
                                        {QStringLiteral("number"), r.number},
                                        {QStringLiteral("title"), r.title},
                                        {QStringLiteral("date"), isoDate(r.requestedOn.date())}});
        for (const AccountReturn& h : a.history)
            history.append(QJsonObject{{QStringLiteral("kind"), keyOfKind(*h.kind)},
                                       {QStringLiteral("number"), h.number},
                                       {QStringLiteral("title"), h.title},
                                       {QStringLiteral("lentOn"), isoDate(h.lentOn)},
                                       {QStringLiteral("returnedOn"), isoDate(h.returnedOn)},
                                       {QStringLiteral("rent"), h.rent.toString()},
                                       {QStringLiteral("fine"), h.fine.toString()}});
        return x.sendJson(200, {{QStringLiteral("reader"), a.reader.number},
                                {QStringLiteral("name"), a.reader.name},
                                {QStringLiteral("deposit"), a.reader.deposit.toString()},
                                {QStringLiteral("restriction"), a.restriction},
                                {QStringLiteral("token"), QString::fromStdString(s->token)},
                                {QStringLiteral("loans"), loans},
                                {QStringLiteral("reservations"), reservations},
                                {QStringLiteral("returnRequests"), requests},
                                {QStringLiteral("history"), history}});
    }

    Data data;
    data.set("token", s->token);
    data.set("reader", str(a.reader.number));
    data.set("name", str(a.reader.name));
    data.set("deposit", str(a.reader.deposit.toString()));
    if (!a.restriction.isEmpty())
        data.set("restriction", str(a.restriction));
    // A restricted account still sees its loans, but no loan is offered for renewal. Asking to
    // return depends only on the kind having a return request table and on no request already
    // pending.
    const bool mayAct = a.restriction.isEmpty();
    // Each list is created empty even when it gets no rows. Its no… or has… flag tells the
    // template about the empty case.
    Data loans = Data::type::list;
    for (const AccountLoan& l : a.loans) {
        Data loan;
        loan.set("loan", std::to_string(l.loanKey));
        loan.set("kind", keyOfKind(*l.kind).toStdString());
        loan.set("number", str(l.number));
        loan.set("title", str(l.title));
        loan.set("due", str(isoDate(l.due)));
        loan.set("overdue", l.overdue());
        loan.set("overdueDays", std::to_string(l.fee.overdueDays));
        loan.set("costToday", str(l.costToday().toString()));
        loan.set("renewable", mayAct && l.renewable);
        loan.set("returnable", !l.kind->returnRequestTable.isEmpty() && !l.returnRequested);
        loan.set("returnRequested", l.returnRequested);
        loans.push_back(loan);
    }
    data.set("loans", loans);
    data.set("noLoans", a.loans.isEmpty());
    Data reservations = Data::type::list;
    for (const AccountReservation& r : a.reservations) {
        Data row;
        row.set("id", std::to_string(r.id));
        row.set("number", str(r.number));
        row.set("title", str(r.title));
        row.set("until", str(isoDate(r.until)));
        reservations.push_back(row);
    }
    data.set("reservations", reservations);
    data.set("noReservations", a.reservations.isEmpty());
    Data requests = Data::type::list;
    for (const AccountReturnRequest& r : a.returnRequests) {
        Data row;
        row.set("number", str(r.number));
        row.set("title", str(r.title));
        row.set("date", str(isoDate(r.requestedOn.date())));
        requests.push_back(row);
    }
    data.set("returnRequests", requests);
    data.set("hasReturnRequests", !a.returnRequests.isEmpty());
    Data history = Data::type::list;
    for (const AccountReturn& h : a.history) {
        Data row;
        row.set("number", str(h.number));
        row.set("title", str(h.title));
        row.set("lentOn", str(isoDate(h.lentOn)));
        row.set("returnedOn", str(isoDate(h.returnedOn)));
        // The history shows one charged figure: the sum of rent and fine.
        row.set("charged", str((h.rent + h.fine).toString()));
        history.push_back(row);
    }
    data.set("history", history);
    data.set("noHistory", a.history.isEmpty());
    x.sendPage(200, "account", QStringLiteral("我的图书馆"), data);
}

void renew(Exchange& x) {
    // The kind comes from the form, or the first kind when the form has none. The loan key is read
    // from "loan".
    readerRequest(x, kindOfForm(x), "loan",
                  [](Database& db, const QString& reader, const ItemKind& kind, qint64 loan) {
                      return renewLoan(db, kind, deskSettings(db), reader, loan);
                  });
}

void reserve(Exchange& x) {
    // Unlike renew, there is no fallback to the first kind when the form leaves out kind.
    readerRequest(x, kindOfKey(x.form("kind").toStdString()), "id",
                  [](Database& db, const QString& reader, const ItemKind& kind, qint64 id) {
                      return reserveCopy(db, kind, deskSettings(db), reader, id);
                  });
}

void cancelReservation(Exchange& x) {
    // A reservation names its own book: the form names no kind.
    readerRequest(x, ItemKind::catalogued().value(0), "id",
                  [](Database& db, const QString& reader, const ItemKind&, qint64 id) {
                      return cangshu::cancelReservation(db, reader, id);
                  });
}

void askToReturn(Exchange& x) {
    // Uses the same kind fallback and "loan" field as renew. requestReturn does not take the desk
    // settings.
    readerRequest(x, kindOfForm(x), "loan",
                  [](Database& db, const QString& reader, const ItemKind& kind, qint64 loan) {
                      return requestReturn(db, kind, reader, loan);
                  });
}

} // namespace cangshu::web
