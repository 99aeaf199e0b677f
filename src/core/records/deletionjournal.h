// Who keeps a copy of the day files elsewhere (the central store) must learn of each deletion
// (Select Delete, Delete All) without ever dropping readings the desk still holds. So a
// deletion is told around the rewrite that makes it, in this order:
//
//   note ─▶ the day file is rewritten ─▶ markMade (it committed) or withdraw (it failed)
//
// and then whoever mirrors the file looks at it again. The Station keeps the order
// (Station::replaceDayFile, Station::deleteDayFile), whoever asks it to delete; a desk without
// a journal deletes the same way and tells no one.
#pragma once

#include "records/recordline.h"

#include <QString>

class DeletionJournal {
public:
    virtual ~DeletionJournal() = default;

    // Notes the deletion about to turn the rows `before` of `dayFile` into `after` (both empty:
    // the whole file goes), before the file is touched. The note's number; 0 when nothing was
    // noted, and then nothing follows for it.
    virtual qint64 note(const QString &dayFile, const RecordRows &before,
                        const RecordRows &after) = 0;
    // The rewrite of note `number` committed: the file shows the deletion.
    virtual void markMade(qint64 number) = 0;
    // The rewrite of note `number` failed: the file is as it was, and the note is taken back.
    virtual void withdraw(qint64 number) = 0;

protected:
    DeletionJournal() = default;
    DeletionJournal(const DeletionJournal &) = default;
    DeletionJournal &operator=(const DeletionJournal &) = default;
};
