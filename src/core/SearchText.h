#pragma once
#include <QString>
#include <QStringList>

namespace cangshu {

// How the catalogue's text index cuts text into what it finds. The same rules run in our code
// and, for PostgreSQL, in the database's own trigger functions (built from the same ranges),
// so that a term is cut as the indexed text was.
//
// Text is first put in compatibility form (full-width letters and digits become plain ones)
// and lower case. Then punctuation, symbols and spaces separate; every Chinese, Japanese or
// Korean character is a token of its own (most Chinese terms are two characters, and a word
// has no spaces around it); any other run of letters and digits is one token (a Latin word,
// a number).
QStringList searchTokens(const QString& text);
// The same tokens in groups that no separator interrupts ("红楼梦-曹雪芹" is two groups).
QList<QStringList> searchPhrases(const QString& text);

// Whether the token is one such character (searched as part of a phrase, never as a prefix).
bool isSingleCharacterToken(const QString& token);

// A number, ISBN/ISSN or class number as the index keeps it: its letters and digits only,
// in lower case ("7-5366-2133-1" and "7536621331" are the same number).
QString searchCode(const QString& text);

// The code's endings from its start down to three characters (the whole code when it is
// shorter), so that any part of three or more characters is the start of one of them.
QStringList codeEndings(const QString& code);
// The shortest part of a code the index finds inside it.
inline constexpr int kShortestCodePart = 3;

// The two character classes above as PostgreSQL regular expression brackets.
QString separatorClassRegex();
QString singleCharacterClassRegex();

} // namespace cangshu
