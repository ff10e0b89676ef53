#pragma once
#include "RecordEditSession.h"

namespace cangshu {

// The record-edit session of the book editor: rows of 书籍资料.
class BookEditSession : public RecordEditSession {
public:
    BookEditSession(Database& db, bool oneToOne, QString kindCondition);
    // Copying an existing book takes every descriptive column and the cover; "复制本书"
    // keeps everything entered for the next book.
    static RecordRules rules();
};

} // namespace cangshu
