// The seams between the logic and the outside world: messages and prompts, file dialogs and
// the clock. The windows get the real implementations (MessageBoxes.h, SystemClock); the tests
// get scripted doubles (tests/support).
#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <optional>

namespace korvalen {

// Message-box codes, summed as the buttons, the icon and the default button.
namespace mb {
constexpr int OkOnly = 0;
constexpr int YesNo = 4;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
// Not a box code: the box shows without the beep (a plain information, not a warning).
constexpr int Silent = 1 << 24;
// Not a box code: an OK box that does not wait (Show returns mb::Ok at once), for a notice that
// must not stop the work behind it; a notice still on screen is replaced by the next one.
constexpr int Modeless = 1 << 25;
// Results.
constexpr int Ok = 1;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace mb

inline const QString ProgramTitle = QStringLiteral("Four Channel Data Acquisition");

struct FileDialogRequest
{
    bool save = false; // save dialog ("Save File As") or open dialog ("Open File")
    QString title;
    QString folder;          // the folder the dialog opens in
    QString initialName;     // "*.4ch"
    QString defaultSuffix;   // "4ch"
    QStringList nameFilters; // "Measurement Files (*.4ch)", "All Files (*)"
    bool confirmOverwrite = true;
    QString *chosenFilter = nullptr; // when set, receives the name filter the dialog was left on
};

// The chosen name with "." + the request's default suffix added when the file's own name has no
// extension: "/home/a.b/run1" still gets one.
inline QString WithDefaultSuffix(QString name, const FileDialogRequest &request)
{
    if (!QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += QLatin1Char('.') + request.defaultSuffix;
    return name;
}

class MessageSeam
{
public:
    virtual ~MessageSeam() = default;
    // Beeps (unless mb::Silent), shows a modal box and returns the button pressed (mb::Ok, mb::Yes,
    // mb::No).
    virtual int Show(const QString &prompt, int codes, const QString &title) = 0;
    // A prompt box; nullopt when cancelled.
    virtual std::optional<QString> Prompt(const QString &prompt, const QString &title,
                                          const QString &defaultText) = 0;
    // A file dialog; the full name chosen, or empty text when cancelled.
    virtual QString ChooseFile(const FileDialogRequest &request) = 0;
};

// The program's message box: beep, modal box titled with the program's title.
inline int ShowMessage(MessageSeam &messages, const QString &prompt, int codes = mb::OkOnly)
{
    return messages.Show(prompt, codes, ProgramTitle);
}

class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

} // namespace korvalen
