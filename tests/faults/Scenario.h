// A short life of the program without windows, on the clock seam: start, three records, a
// flush, two more records, exit; then a second start, which recovers what the first left.
// The first run can also end otherwise, so that the second start has records to recover.
// Every call is the one the application makes (the start-up's loads and recovery, the
// recorder, the flush, the exit's file steps), so a fault made to happen anywhere in the file
// layer meets the program's own handling of it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace korvalen::test {

struct ScenarioOutcome
{
    QByteArray CountedRecords; // the blocks of every record counted on screen, in order
    QByteArray Unconfirmed;    // the block of the first record whose storing did not return
    QStringList Told;          // every message shown, both starts
    QByteArray DataFile;       // the measurement file after the second start
    QByteArray SettingsAfterExit;
    QByteArray SettingsAfterSecondStart;
};

enum class Ending {
    Exit,              // the exit sequence saves the settings and flushes the records
    Crash,             // the run dies after the last record: the next start recovers them
    StickPulledAtExit, // the measurement file's folder is gone at exit and back for the next start
};

class Scenario
{
public:
    // Works in `root`, which it empties first; seeds the settings file with the old values.
    Scenario(QString root, Ending ending);

    ScenarioOutcome Run();
    // Runs after the first run has ended, before the second start.
    std::function<void()> BetweenStarts;

    // The next start, without faults: afterwards every record that waited is in the
    // measurement file, or was lost.
    void RecoverForVerification() const;

    QString DataFile() const;
    QString SettingsFile() const;
    QString RecordingFolder() const;
    QString SettingsFolder() const;
    QString DataFolder() const; // "Data" beside the program
    QString ProgramFolder() const;
    QString DocumentsFolder() const;

    // The settings keys the run changes (and one it never writes), as section and key.
    static QList<QPair<QByteArray, QByteArray>> Keys();

private:
    void FirstRun(ScenarioOutcome &outcome) const;
    void SecondStart(ScenarioOutcome &outcome) const;

    QString root_;
    Ending ending_;
};

// The measurement file's head (up to its first record) and its records.
QPair<QByteArray, QByteArray> SplitHead(const QByteArray &data);
// Empty text when the head is there once, whole; else what is wrong.
QString HeadDamage(const QByteArray &head);
// Files left in a folder besides the ones named.
QStringList Leftovers(const QString &folder, const QStringList &expected);

// What the file holds when it "parses": not empty, every line ends in CR LF and is a section
// header or a key line. Empty text when it does, else what is wrong.
QString SettingsDamage(const QByteArray &bytes);

} // namespace korvalen::test
