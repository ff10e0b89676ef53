/*
 * Builds the admin tool's command table, pairing each command word with the function that runs it
 * and the usage line the help prints for it. The table is built once, on the first call to
 * commands(), and every later call returns a reference to that same list. Entries keep the order
 * the help shows them in. The table only pairs names with functions; each command's argument
 * parsing and checks live in its own cmd function.
 */
#include "Commands.h"

namespace cangshu::admin {

// The list is a function-local static, so it is built on first use, the language makes that first
// use thread-safe, and the returned reference stays valid until the program exits.
const QList<Command>& commands() {
    // Each entry is {name, run, usage}, and each usage string begins with the entry's own name.
    // Adding a command takes a declaration in Commands.h and a row here, placed where it should
    // appear in the help.
    static const QList<Command> list{
        {"init", cmdInit, "init [--demo] [--server]"},
        {"upgrade", cmdUpgrade, "upgrade"},
        {"startup", cmdStartup, "startup"},
        {"isbn", cmdIsbn, "isbn TEXT"},
        {"pinyin", cmdPinyin, "pinyin TEXT"},
        {"number", cmdNumber, "number book|periodical|reader [--advance]"},
        {"callno", cmdCallno, "callno CLASS"},
        {"reader", cmdReader, "reader lose|found|cancel|refund NUMBER"},
        {"reader-password", cmdReaderPassword, "reader-password NUMBER (the password on stdin)"},
        {"lend", cmdLend, "lend [--kind book|periodical|av] --reader NUMBER ITEMNO..."},
        {"return", cmdReturn, "return [--kind book|periodical|av] --reader NUMBER [ITEMNO...]"},
        {"renew", cmdRenew, "renew [--kind book|periodical] --reader NUMBER ITEMNO..."},
        {"deposit", cmdDeposit, "deposit --reader NUMBER --amount AMOUNT [--note TEXT]"},
        {"withdraw", cmdWithdraw, "withdraw --kind book|periodical NUMBER --reason TEXT"},
        {"reshelve", cmdReshelve, "reshelve --kind book|periodical (ID... | --all)"},
        {"distribute", cmdDistribute,
         "distribute [--reader NUMBER] [--name NAME] [--type TYPE] BOOKNO=QUANTITY..."},
        {"fine", cmdFine, "fine --reader NUMBER --amount AMOUNT --item TEXT [--note TEXT]"},
        {"import-excel", cmdImportExcel, "import-excel FILE --table TABLE"},
        {"import-marc", cmdImportMarc,
         "import-marc FILE --into book|precat|periodical [--auto-number] [--auto-callno]"},
        {"export", cmdExport,
         "export (--table TABLE | --sql SELECT) --format xlsx|rtf|txt|htm --out FILE"},
        {"print", cmdPrint, "print --template NAME (--table TABLE | --sql SELECT) --pdf FILE"},
        {"barcodes", cmdBarcodes,
         "barcodes generate --width W --start S --count N [--prefix P] [--suffix X] [--top T] "
         "[--bottom B] | barcodes clear"},
        {"backup", cmdBackup, "backup"},
        {"restore", cmdRestore, "restore FILE"},
        {"today", cmdToday, "today"},
        {"params", cmdParams, "params show | params set NAME VALUE"},
        {"lookup", cmdLookup, "lookup isbn ISBN [--precat] | lookup title TEXT"},
        {"z3950", cmdZ3950,
         "z3950 (--isbn ISBN | --issn ISSN | --pqf QUERY) [--host H --port P --database D] "
         "[--max N]"},
        {"cover", cmdCover, "cover ISBN"},
        {"reservations", cmdReservations, "reservations [--expire]"},
        {"overdue", cmdOverdue, "overdue --kind book|periodical"},
        {"rank", cmdRank,
         "rank books|periodicals|readers|types|departments [--from DATE --to DATE] [--top N]"},
        {"classstats", cmdClassStats,
         "classstats books|periodicals|readers|av --by COLUMN | classstats classes [--from DATE "
         "--to DATE]"},
        {"stocktake", cmdStocktake,
         "stocktake open --name NAME [--kind book|periodical|av]... [--location TEXT]... "
         "[--shelf TEXT]... [--class PREFIX]... | stocktake scan ID | stocktake load ID FILE | "
         "stocktake report ID [--list summary|missing|misplaced|lent|unknown] | stocktake "
         "settle ID NUMBER... [--reason TEXT] | stocktake close ID"},
        {"generate", cmdGenerate,
         "generate --books N --readers N --loans N --history N [--seed S]"},
    };
    return list;
}

} // namespace cangshu::admin
