// Following the recording: the records that the main window stores while "Update &Auto." is
// checked go to the last list page as they are written; the choice an update makes; and what
// tells the shown file from a new recording under the same name.
#pragma once

#include "report/ReportState.h"

#include <QByteArray>

namespace korvalen::report {

// Appends a record block's lines (CR LF ended) to the last page, or to a new one when the last
// page had ended; its dashes line becomes the page's separator. True when that separator ends
// the page by the page rule, exactly where a fresh load of the file ends it (the caller may
// then begin the next page at once).
bool AppendRecordBlock(measure::PageSet &pages, const QByteArray &block);

// What "Update &Now" does.
enum class UpdateAction {
    AlreadyUpdated,   // "The list has been updated."
    AppendNew,        // flush, then read what was added to the shown recorded file
    SwitchToDataFile, // flush, then show the recorded file
    RefuseWhileLoad,  // "Press ESC to stop current data loading."
};
UpdateAction ChooseUpdate(bool onDataFile, bool unflushedRecords, bool loadIdle);

// The identity of the file at `path` now; Exists is false when it cannot be opened. Reads the
// file's first few kilobytes for its title line.
FileIdentity IdentityOf(const QString &path);

} // namespace korvalen::report
