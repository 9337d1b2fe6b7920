// The record search window: finds one record of the report's file by its number and shows its
// time and date, its comment and one signal's value in one unit. Not modal, above the other
// windows; the report window closes it with itself.
#pragma once

#include "report/RecordSearch.h"

#include <QDialog>

#include <array>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace korvalen {

struct ReportState;

class frmSrch : public QDialog
{
    Q_OBJECT
public:
    frmSrch(const ReportState &report, int channelCount, QWidget *parent = nullptr);

    // Another file is shown: its signals are listed and the last record found is forgotten.
    void ReportFileChanged();
    // The search for the entry's number, as Enter runs it.
    void SearchRecord();

    QLineEdit *txtEntry() const { return txtEntry_; }
    QLabel *lblRtn(int index) const { return lblRtn_.at(static_cast<size_t>(index)); }
    QComboBox *cboChan() const { return cboChan_; }
    QComboBox *cboUnit() const { return cboUnit_; }
    QLineEdit *txtComment() const { return txtComment_; }
    QLabel *lblStatus() const { return lblStatus_; }
    QGroupBox *fraValue() const { return fraValue_; }

private:
    void BuildControls();
    void LoadSignalList();
    void txtEntryChanged();
    void txtEntryReturn();
    void cboChanClicked(int index);
    void cboUnitClicked(int index);
    void ShowSignalValue(int slot);
    void SetListsEnabled(bool on);

    const ReportState &report_;
    const int channelCount_;

    report::RecordValues values_; // the last record found
    bool found_ = false;          // a search has found a record since the window opened
    std::vector<int> signalMap_;  // signal list entry -> signal slot

    QLineEdit *txtEntry_ = nullptr;
    std::array<QLabel *, 2> lblRtn_{}; // 0 time and date, 1 value
    QComboBox *cboChan_ = nullptr;
    QComboBox *cboUnit_ = nullptr;
    QLineEdit *txtComment_ = nullptr;
    QLabel *lblStatus_ = nullptr;
    QGroupBox *fraValue_ = nullptr;
};

} // namespace korvalen
