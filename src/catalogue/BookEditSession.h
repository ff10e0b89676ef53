#pragma once
#include "RecordEditSession.h"

namespace cangshu {

// The record-edit session of the book editor: rows of 书籍资料.
class BookEditSession : public RecordEditSession {
public:
    // Copying an existing book takes every descriptive column and the cover; "复制本书"
    // keeps everything entered for the next book (the kind's record rules).
    BookEditSession(Database& db, bool oneToOne, QString kindCondition);
};

} // namespace cangshu
