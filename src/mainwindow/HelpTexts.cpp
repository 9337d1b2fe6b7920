/*
 * Supplies the help wording for pages 1 and 2, either as runs marked bold or plain or as one
 * string. Each page's text is assembled whole, its bold passages are located as start and length
 * spans, and Runs cuts the text at those spans. The plain string is joined from the same runs, so
 * both forms carry identical wording.
 */
#include "mainwindow/HelpTexts.h"

#include <algorithm>
#include <utility>

namespace korvalen {

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString SetupText()
{
    const QString gap = CrLf + CrLf;
    return QStringLiteral("4-Channel Analyzer for 4 Electrodes and 4 Temp. Sensors using any "
                          "combination of pH, Redox or ISEs.") +
           gap +
           QStringLiteral("For measuring in several different vessels simultaneously - each "
                          "sensor electrode has its own separate reference electrode.") +
           gap +
           QStringLiteral("For simultaneous multi-component analysis in a single vessel - all "
                          "sensors use the same single reference electrode - but be sure to "
                          "check that the various ions to be measured do not interfere with one "
                          "another.") +
           gap +
           QStringLiteral("If pH is required together with ISE and/or Redox, a standard "
                          "combination pH electrode is used to provide the reference system for "
                          "all the other mono-electrodes; this may not be suitable for ions "
                          "where K and Cl are interferents, particularly at low "
                          "concentrations.");
}

// Both headings are constants because HelpTextRuns searches for them in the text they were built
// into.
const QString AcquisitionHeading = QStringLiteral("Data Acquisition 4-Channel Korvalen:");
const QString DisplayHeading = QStringLiteral("Data can be displayed in Graph or Table:");

QString AcquisitionText()
{
    return CrLf + CrLf + AcquisitionHeading + CrLf + CrLf +
           QStringLiteral("Data can be recorded Manually or Automatically. If Manual is selected "
                          "then data is recorded each time 'Record' is clicked. In Automatic mode "
                          "the frequency of measurement can be selected. ") +
           CrLf + CrLf + CrLf + DisplayHeading + CrLf + CrLf +
           QStringLiteral("Clicking 'View Data File' on the previous Setup") + CrLf +
           QStringLiteral("screen (for existing data) or Data Acquisition screen, (for new "
                          "data).  Data also can be viewed in 'real time' when using automatic "
                          "data acquisition. Data can be displayed mV, pH, ppm, mol/l, or Temp "
                          "and select using any combination of channels. ");
}

using Span = std::pair<qsizetype, qsizetype>; // start, length

// The match is exact and case-sensitive. A missing part gives start -1, which Runs skips, so a
// changed wording loses its bold without any error.
Span FirstOccurrence(const QString &text, const QString &part)
{
    return {text.indexOf(part), part.size()};
}

// Cuts the text into runs at the bold spans (which do not overlap).
QList<HelpRun> Runs(const QString &text, QList<Span> bold)
{
    // Pairs sort by start first, so callers may list the spans in any order.
    std::sort(bold.begin(), bold.end());
    QList<HelpRun> runs;
    qsizetype at = 0;
    // With ten characters and the span {2, 3}, this yields plain 0 to 1 and bold 2 to 4, leaves
    // `at` at 5, and the rest after the loop becomes plain 5 to 9.
    for (const auto &[start, length] : bold) {
        if (start < at)
            continue;
        // A span at the very start, or right behind another, gets no empty plain run before it.
        if (start > at)
            runs.append({text.mid(at, start - at), false});
        runs.append({text.mid(start, length), true});
        at = start + length;
    }
    if (at < text.size())
        runs.append({text.mid(at), false});
    return runs;
}

} // namespace

QList<HelpRun> HelpTextRuns(int page)
{
    if (page == 1) {
        const QString text = SetupText();
        // The first span, 0 to 18, covers "4-Channel Analyzer" and the space after it; rewording
        // the opening of SetupText means changing this length too.
        return Runs(text,
                    {{0, 19},
                     FirstOccurrence(text, QStringLiteral("For measuring in several different "
                                                          "vessels simultaneously")),
                     FirstOccurrence(text, QStringLiteral("For simultaneous multi-component "
                                                          "analysis in a single vessel"))});
    }
    if (page == 2) {
        const QString text = AcquisitionText();
        // Two CR LF pairs put the heading at index 4, and its 36 characters end at 40, so the
        // first bold run includes the leading breaks.
        const qsizetype headingEnd = text.indexOf(AcquisitionHeading) + AcquisitionHeading.size();
        return Runs(text, {{0, headingEnd}, FirstOccurrence(text, DisplayHeading)});
    }
    // An unknown page has no runs, which makes HelpText return an empty string for it.
    return {};
}

QString HelpText(int page)
{
    QString text;
    // The runs cover the text without gaps or overlaps, so joining them restores it exactly, CR LF
    // pairs included.
    for (const HelpRun &run : HelpTextRuns(page))
        text += run.Text;
    return text;
}

} // namespace korvalen
