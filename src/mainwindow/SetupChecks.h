// The rules of the set-up page that need no window: the checks before the acquisition page may
// be shown, the averaging numbers, the pairing rule of "Simultaneous &Calibration", the Enter
// focus chain and the placeholder texts that the first key clears.
#pragma once

#include "common/Model.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace korvalen {

// A control of the set-up page (or of the button row under it), named by its control array.
enum class SetupControl { TextEntry, ComboEntry, CalibButton, PageButton };

struct SetupFocus
{
    SetupControl Control = SetupControl::TextEntry;
    int Index = 0;
    bool operator==(const SetupFocus &) const = default;
};

// What the checks read from the page and the model.
struct SetupSnapshot
{
    int ChannelCount = 4;
    std::array<QString, 4> Entry; // txtEntry(0..3): the two averaging numbers, project, analyst
    std::array<int, MaxChannels> TypePosition{};
    std::array<QString, MaxChannels> Serial; // the S/N boxes, txtEntry(c + 4)
    std::array<int, MaxChannels> CalibPointCount{};
};

struct SetupRefusal
{
    QString Message;
    int Codes = 0; // the message box's icon (OK button only)
    SetupFocus Focus;
};

namespace setupmsg {
inline const QString HardwareIncomplete = QStringLiteral(
    "The hardware properties have not been completed yet. Please complete it before activating "
    "the measurement.");
inline const QString ProjectIncomplete = QStringLiteral(
    "The project details have not been completely filled yet. Please complete it before "
    "activating the measurement.");
inline const QString ElectrodeIncomplete = QStringLiteral(
    "Please complete all appropriate boxes for the selected electrode before activating "
    "measurement");
inline const QString NoChannel =
    QStringLiteral("There has not channel being selected, please at least select one of those.");
inline const QString InvalidSelection =
    QStringLiteral("Invalid selection of electrodes to do calibration.");
inline const QString InputNotCorrect = QStringLiteral("Input not correct.");
inline const QString NotAvailable = QStringLiteral("This window is not available yet.");
// "The electrode in channel " + n + " has not been calibrated." + LF + "You must either ..."
QString NotCalibrated(int channelNumber);
} // namespace setupmsg

// The checks of the page switch, in their order; the first that fails, or nothing.
std::optional<SetupRefusal> CheckSetupForMeasuring(const SetupSnapshot &page);

// An averaging number the averaging can work with: a 16-bit whole number (ReadIntegerText,
// rounded) of at least 1. `out` is unchanged when the text does not qualify.
bool ReadAveragingNumber(const QString &text, int16_t &out);

// A project box still holding the settings' default text ("< Please ...") or only blanks.
bool ProjectBoxFilled(const QString &text);

// The pairing rule: two channels share a type-list position other than "None" and "Redox".
bool HasCalibrationPair(const std::array<int, MaxChannels> &typePositions);
// The check of the simultaneous calibration: two channels in use share a type other than
// "None".
bool HasSharedElectrodeType(const Model &model, int channelCount);

// Where Enter sends the focus from a control of the page; nothing for a control outside the
// chain. The last channel in use's sensor list leads to "&Measure >" (cmdPage(0)).
std::optional<SetupFocus> EnterFocusTarget(const SetupFocus &from, int channelCount);

// Whether the first key in text box `textIndex` empties it: the project and analyst boxes
// while they hold "< Please", a reference type box while it reads exactly "None".
bool ClearsPlaceholder(int textIndex, const QString &text);

} // namespace korvalen
