// A bench helper, not part of the product: the whole program, started as its own start-up
// does, that walks itself to the data-acquisition page so that the page's idle cost can be
// read from /proc while it runs (bench/measure_idle.sh drives it).
//
//   korvalen_idle_run --write-settings DIR   writes a FourCh.ini with four channels in use
//   korvalen_idle_run [--instrument] [--channels N] --settings-dir DIR
//                     [--seconds S] [--count-events]
//
// With --seconds the helper prints its own CPU time (utime + stime from /proc/self/stat) over
// S seconds that follow a 5-s warm-up, and ends; --count-events adds, per widget, how many
// paint, update and layout events it received meanwhile. Without --seconds it runs until it is
// killed. It writes no settings back and asks nothing at its end.
#include "app/Application.h"
#include "app/StartupOptions.h"
#include "app/frmSplash.h"
#include "mainwindow/AcquisitionPage.h"
#include "mainwindow/frmMain.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

namespace {

using namespace korvalen;

// Channel 1 a calcium electrode with sensor 1, channel 2 a pH electrode with sensor 2, channel
// 3 a nitrate electrode without a sensor, channel 4 a Redox electrode with sensor 4.
void WriteSettings(const QString &dir)
{
    Model model;
    model.Project.ProjectName = QStringLiteral("Idle bench");
    model.Project.Analyst = QStringLiteral("Bench");
    model.Project.MeasurementFolder = dir;
    model.Hardware.PortSetting = 1;
    model.Hardware.MeasureAveragingNumber = 5;
    struct Channel
    {
        const char *Type;
        int16_t Sensor;
        std::array<float, 2> Standards;
        std::array<float, 2> MilliVolts;
    };
    const std::array<Channel, 4> channels{{{"Ca", 1, {10.0f, 100.0f}, {100.0f, 128.0f}},
                                           {"H (pH)", 2, {4.0f, 7.0f}, {170.0f, 0.0f}},
                                           {"NO3", 0, {10.0f, 100.0f}, {200.0f, 145.0f}},
                                           {"Redox", 4, {}, {}}}};
    for (size_t c = 0; c < channels.size(); ++c) {
        ElectrodeRecord &e = model.Electrodes[c];
        e.ElectrodeType = QString::fromLatin1(channels[c].Type);
        e.MolarMass = MolarMassOfPosition(TypeListPosition(e.ElectrodeType));
        e.ElectrodeSerial = QStringLiteral("SN-%1").arg(c + 1);
        e.TempSensor = channels[c].Sensor;
        e.RefElectrodeType = QStringLiteral("Ag/AgCl");
        e.RefElectrodeSerial = QStringLiteral("R-%1").arg(c + 1);
        if (channels[c].Standards[0] == 0.0f)
            continue;
        CalibrationRecord &r = model.Calibrations[c];
        r.CalibDate = QStringLiteral("10:15:00 04.Mar.2026");
        r.CalibPointCount = 2;
        r.CalibStandards[0] = channels[c].Standards[0];
        r.CalibStandards[1] = channels[c].Standards[1];
        r.CalibMilliVolts[0] = channels[c].MilliVolts[0];
        r.CalibMilliVolts[1] = channels[c].MilliVolts[1];
    }
    QDir().mkpath(dir);
    SettingsStore(QDir(dir).filePath(SettingsFileName)).SaveSettings(model, 4);
}

double CpuSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray line = stat.readAll();
    // Fields 14 and 15 (utime, stime) follow the command name in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// With --count-events: which widgets receive paint, update (one a paint pass of a window) and
// layout events, told at the end.
class EventCounter final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const char *kind = nullptr;
        switch (event->type()) {
        case QEvent::Paint:
            kind = "paint";
            break;
        case QEvent::UpdateRequest:
            kind = "update";
            break;
        case QEvent::LayoutRequest:
            kind = "layout";
            break;
        default:
            return false;
        }
        QString name = watched->objectName();
        if (name.isEmpty())
            name = QString::fromLatin1(watched->metaObject()->className());
        ++counts_[QStringLiteral("%1 %2").arg(QLatin1String(kind), name)];
        return false;
    }
    void Print() const
    {
        for (auto it = counts_.begin(); it != counts_.end(); ++it)
            std::printf("%6d  %s\n", it.value(), qPrintable(it.key()));
    }

private:
    QMap<QString, int> counts_;
};

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--write-settings")) {
        WriteSettings(arguments[1]);
        return 0;
    }
    const bool countEvents = arguments.removeAll(QStringLiteral("--count-events")) > 0;
    int seconds = 0;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--seconds")); at >= 0) {
        seconds = arguments.value(at + 1).toInt();
        arguments.remove(at, 2);
    }
    StartupOptions options;
    QString error;
    if (!ParseStartupOptions(arguments, options, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Korvalen"));
    QCoreApplication::setApplicationName(QStringLiteral("korvalen"));
    QApplication::setQuitOnLastWindowClosed(false);

    AppConfig config;
    config.ChannelCount = options.ChannelCount;
    config.SimulationMode = options.SimulationMode;
    config.SettingsDir = options.SettingsDir;
    EventCounter counter;
    Application application(config);
    application.Start();

    // The splash's "&OK", then "&Measure >": the page starts reading as it opens.
    QTimer::singleShot(200, &app, [&application] {
        if (frmSplash *splash = application.Splash())
            splash->OkButton()->click();
        application.MainWindow()->cmdPage(0)->click();
    });
    double start = 0.0;
    if (seconds > 0) {
        constexpr int WarmUpMs = 5000; // the ring fill and the first paints are not idle cost
        QTimer::singleShot(WarmUpMs, &app, [&] {
            start = CpuSeconds();
            if (countEvents)
                app.installEventFilter(&counter);
        });
        QTimer::singleShot(WarmUpMs + seconds * 1000, &app, [&] {
            const double used = CpuSeconds() - start;
            app.removeEventFilter(&counter);
            counter.Print();
            std::printf("cpu %.3f s over %d s = %.3f %% of a core\n", used, seconds,
                        100.0 * used / seconds);
            std::fflush(stdout);
            // Past the main window's exit question: the windows and the temporary record
            // file go with the application object.
            application.MainWindow()->acquisitionPage()->SetReading(false);
            QCoreApplication::exit(0);
        });
    }
    return app.exec();
}
