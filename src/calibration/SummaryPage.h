// The summary page of the single-electrode dialog: repaints its current layout whenever the
// toolkit asks, so the drawing persists when the page is covered. Printing of the stored
// summary on the default printer lives here too.
#pragma once

#include "calibration/PrintLayout.h"
#include "calibration/SummaryLayout.h"

#include <QWidget>

namespace korvalen {

class MessageSeam;

class SummaryPage final : public QWidget
{
public:
    explicit SummaryPage(QWidget *parent);
    void SetLayout(SummaryLayout layout);
    void ClearPage();
    const SummaryLayout &PageLayout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SummaryLayout layout_;
};

// What a screen reader hears of the page: every point's standard and potential and every
// slope, in the order they stand.
QString SummaryText(const SummaryLayout &layout);

// Prints the summary on the system's default printer without a dialog; without a printer it
// offers a PDF file instead, proposed among the measurement files in use (`dataFileName`, the
// one being recorded; `measurementFolder`, where their dialogs open), and a printer that fails
// is told with a message.
void PrintOnDefaultPrinter(const PrintInput &input, MessageSeam &messages,
                           const QString &dataFileName, const QString &measurementFolder);

inline const QString PrintFailedMessage =
    QStringLiteral("The printer could not print the calibration summary.");

} // namespace korvalen
