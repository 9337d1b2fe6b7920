// The start-up options over arbitrary argument lists (the input split at NUL bytes, each
// argument decoded as main() decodes it), held against the options as the usage text names
// them: the same options in the end, or a refusal with a one-line message.
#include "FuzzSupport.h"

#include "app/StartupOptions.h"

using namespace korvalen;
using namespace korvalen::fuzz;

namespace {

// The options as the usage text describes them; false for a list the program refuses.
bool Expected(const QStringList &args, StartupOptions &out)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args[i];
        std::optional<QString> inlineValue;
        const qsizetype eq = name.indexOf(u'=');
        if (name.startsWith(QLatin1String("--")) && eq >= 0) {
            inlineValue = name.mid(eq + 1);
            name.truncate(eq);
        }
        const bool takesValue =
            name == QLatin1String("--channels") || name == QLatin1String("--settings-dir");
        if (takesValue) {
            if (!inlineValue && i + 1 == args.size())
                return false;
            const QString value = inlineValue ? *inlineValue : args[++i];
            if (name == QLatin1String("--channels")) {
                if (value != QLatin1String("4") && value != QLatin1String("8"))
                    return false;
                out.ChannelCount = value.toInt();
            } else {
                if (value.isEmpty())
                    return false;
                out.SettingsDir = value;
            }
        } else if (inlineValue) {
            return false;
        } else if (name == QLatin1String("--instrument")) {
            out.SimulationMode = false;
        } else if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            out.ShowHelp = true;
        } else if (name == QLatin1String("--version")) {
            out.ShowVersion = true;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList args;
    if (size > 0) {
        for (const QByteArray &arg : Bytes(data, size).split('\0'))
            args.append(QString::fromLocal8Bit(arg));
    }
    StartupOptions got;
    QString error;
    const bool ok = ParseStartupOptions(args, got, error);
    StartupOptions want;
    const bool wantOk = Expected(args, want);
    FUZZ_CHECK(ok == wantOk, QStringLiteral("accepted: %1, error \"%2\"").arg(ok).arg(error));
    if (ok) {
        FUZZ_CHECK(error.isEmpty() && got.ChannelCount == want.ChannelCount &&
                       got.SimulationMode == want.SimulationMode &&
                       got.SettingsDir == want.SettingsDir && got.ShowHelp == want.ShowHelp &&
                       got.ShowVersion == want.ShowVersion,
                   QStringLiteral("the options differ"));
        return 0;
    }
    // main() prints the message as one line on standard error and ends.
    FUZZ_CHECK(error.startsWith(QLatin1String("korvalen: ")),
               QStringLiteral("message \"%1\"").arg(error));
    for (const QChar c : error) {
        FUZZ_CHECK(c.category() != QChar::Other_Control && c.category() != QChar::Separator_Line &&
                       c.category() != QChar::Separator_Paragraph,
                   QStringLiteral("the message holds U+%1: %2")
                       .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                       .arg(error));
    }
    return 0;
}
