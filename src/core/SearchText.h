#pragma once
#include <QString>
#include <QStringList>

namespace cangshu {

// How the catalogue's text index cuts text into what it finds. The same rules run in our code
// and, for PostgreSQL, in the database's own trigger functions (built from the same ranges),
// so that a term is cut as the indexed text was.
//
// Text is first put in compatibility form (full-width letters and digits become plain ones)
// and lower case. Punctuation, symbols and spaces separate. Every Chinese, Japanese or Korean
// character stands on its own (a word has no spaces around it), and so does every pair of
// such characters next to each other: most Chinese terms are two characters, and a pair is
// one entry of the index to look up. Any other run of letters and digits is a word (a Latin
// word, a number).

// What the index keeps of a field: its words, its characters and its pairs of characters.
QStringList indexTokens(const QString& text);

struct QueryToken {
    QString text;
    bool prefix = false; // a word's beginning
};
// What a field holding the text must hold: the words (the last one by its beginning: the text
// may stop inside it), the pairs of neighbouring characters, a character that has no
// neighbour. startsWithWord tells whether it begins with a word (which a field holding the
// text may hold as the end of a longer word).
QList<QueryToken> queryTokens(const QString& text, bool* startsWithWord = nullptr);

// Whether the token is a pair of characters that stand on their own (what most Chinese terms
// come to: one entry of the index).
bool isCharacterPair(const QString& token);

// A number, ISBN/ISSN or class number as the index keeps it: its letters and digits only,
// in lower case ("7-5366-2133-1" and "7536621331" are the same number).
QString searchCode(const QString& text);

// The code's runs of three characters in order (the whole code when it is shorter): a part of
// three characters or more lies in the code where its own runs follow each other.
QStringList codeTrigrams(const QString& code);
// The shortest part of a code the index finds inside it.
inline constexpr int kShortestCodePart = 3;

// The two character classes above as PostgreSQL regular expression brackets.
QString separatorClassRegex();
QString singleCharacterClassRegex();
// A PostgreSQL condition that the integer expression is the code point of a character of its
// own: comparisons, many times cheaper than a regular expression per value.
QString isSingleCharacterSql(const QString& codePoint);

} // namespace cangshu
