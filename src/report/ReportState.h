// The report window's state that outlives the window or is shared with the main window and the
// recording: the flags the main window reads, the shown file's channel kinds and selection,
// the list pages and the graph's place in them. One instance, owned by the application state.
#pragma once

#include "common/ChannelKind.h"
#include "measurefile/RecordGaps.h"
#include "measurefile/ReportPages.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

namespace korvalen {

// The report's data types (also the graph's unit row).
enum DataTypeCode : int16_t {
    TypeMilliVolts = 0,
    TypePH = 1,
    TypePpm = 2,
    TypeMolPerLitre = 3,
    TypeTemperature = 4
};

// What tells a measurement file from one begun later under the same name: the file itself
// (its device and inode) and its title line, which holds the time its head was written. A
// recording that replaces a file deletes it first, so the system may give the new file the
// old inode; the time in its title line still differs.
struct FileIdentity
{
    bool Exists = false;
    quint64 Device = 0;
    quint64 Inode = 0;
    QByteArray TitleLine;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

struct ReportState
{
    // The window's own; it tells the recording of each change.
    bool ReportAutoUpdate = false; // "Update &Auto." is checked
    bool ReportLoading = false;    // a load of the recorded file runs
    bool ReportOnDataFile = false; // the shown file is the one being recorded

    QString ReportPath;   // the file shown; empty while none is
    int16_t ViewMode = 1; // 1 Normal, 0 Full
    int16_t DataType = TypeMilliVolts;

    measure::PageSet Pages; // LastPage = Pages.LastPage()
    int TextPage = 0;
    int GraphPage = 0;
    int32_t GraphOffset = 0;     // record number before the graph page's first record
    int32_t GraphRecords = 0;    // records in the graph page
    int32_t PageRecordCount = 0; // records counted in the page being loaded, then the graph's
    bool ScrollBusy = false;     // the graph's scroll bar range is being set

    std::array<ChannelKind, MaxChannels> ChanKind{};   // per channel 0..7, from the file head
    std::array<int16_t, MaxChannels> ChanTempSensor{}; // per channel 0..7: sensor 1..4, 0 none
    std::array<bool, MaxChannels + 1> ChanSelected{};  // per channel (or sensor) number 1..8

    // Bytes of the shown file that the pages hold: an update reads on from here.
    qint64 ShownBytes = 0;
    // The torn and unnumbered records among them; an update goes on from here too.
    measure::RecordGaps ShownGaps;
    // The shown file as it was when its full load began.
    FileIdentity ShownIdentity;
    // The channels the shown file's head carries (its "Channel :" row), at most the variant's;
    // the variant's count when the head has no such row, 0 while no head was read.
    int FileChannels = 0;

    int LastPage() const { return Pages.LastPage(); }
};

} // namespace korvalen
