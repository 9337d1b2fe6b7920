/*
 * Connects the widgets of the set-up page with the model and the settings store. The Fill methods
 * bring the model into the widgets, SaveSetup writes the widgets back, and Snapshot and
 * TypePositions hand the current contents to the checks. Picks in the lists arrive as signals,
 * keys through the event filter set in the constructor. LoadingForm and LastTypeIndex keep a list
 * change made by code from being taken for the user's choice. The rules themselves lie in the free
 * functions for channels and checks; this class carries out their results.
 */
#include "mainwindow/SetupPage.h"

#include "common/Helpers.h"
#include "mainwindow/PortList.h"
#include "widgets/WindowHelpers.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvalen {

namespace {

const QString None = QStringLiteral("None");
const QString NotApplicable = QStringLiteral("N/A");
constexpr int FirstSensorList = 8;

bool IsEnter(const QKeyEvent *key)
{
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter.
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Keys that type nothing into a box: Enter, the focus moves and the modifiers alone.
bool KeepsPlaceholder(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return IsEnter(key);
    }
}

} // namespace

SetupPage::SetupPage(SetupParts parts, QWidget *parent)
    : QWidget(parent)
    , state_(parts)
{
    setObjectName(QStringLiteral("picpage0"));
    setAccessibleName(QStringLiteral("Setup")); // heard when the focus comes onto the page
    // The loops below use the boxes and lists, so both builders have to run first.
    BuildTopArea();
    BuildGrid();
    // The filter sees a key before the box does, which lets it take Enter and empty a placeholder
    // in time.
    for (QLineEdit *box : txtEntry_)
        box->installEventFilter(this);
    for (QComboBox *list : cboEntry_)
        list->installEventFilter(this);
    for (int c = 0; c < MaxChannels; ++c) {
        // currentIndexChanged also fires when code fills or sets the list; TypeChanged sorts those
        // calls out.
        connect(cboEntry_[c], &QComboBox::currentIndexChanged, this,
                [this, c](int position) { TypeChanged(c, position); });
    }
    // activated fires for a choice by the user, even of the entry already selected, and not for
    // setCurrentIndex.
    connect(cboEntry_[PortList], &QComboBox::activated, this, [this](int) {
        if (!LoadingForm)
            PortEntryChosen(cboEntry_[PortList]->currentText());
    });
}

QLineEdit *SetupPage::txtEntry(int i) const
{
    // An index outside the array gives null, which FocusControl relies on.
    return i >= 0 && i < TextEntryCount ? txtEntry_[i] : nullptr;
}

QComboBox *SetupPage::cboEntry(int i) const
{
    return i >= 0 && i < ComboEntryCount ? cboEntry_[i] : nullptr;
}

QLabel *SetupPage::lblEntry(int i) const
{
    const int c = i - FirstDateLabel;
    return c >= 0 && c < MaxChannels ? lblDate_[c] : nullptr;
}

QPushButton *SetupPage::cmdCalib(int c) const
{
    return c >= 0 && c < MaxChannels ? cmdCalib_[c] : nullptr;
}

void SetupPage::FillChannels()
{
    // LoadingForm has to be true while this runs. Adding items to an emptied list selects entry 0
    // and raises currentIndexChanged; without the flag TypeChanged could take that for a pick of
    // "None" and overwrite the channel's type in the model.
    const int count = state_.Config.ChannelCount;
    // "None" comes first, so catalogue entry k stands at position k + 1, the numbering that
    // LoadChannelView and ChangeChannelType work with.
    QStringList types{None};
    for (const CatalogueEntry &entry : ElectrodeCatalogue)
        types.append(QString::fromLatin1(entry.Name));
    // The position in this list equals the sensor number, which is why SaveSetup can store the
    // index as TempSensor.
    const QStringList sensors{None, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("4")};

    for (int c = 0; c < MaxChannels; ++c) {
        const ChannelView view = LoadChannelView(state_.Data, c, count);
        cboEntry_[c]->clear();
        cboEntry_[c + FirstSensorList]->clear();
        cboEntry_[c]->addItems(view.InUse ? types : QStringList{None});
        cboEntry_[c + FirstSensorList]->addItems(view.InUse ? sensors : QStringList{NotApplicable});
        ShowChannel(c, view);
        // From here on TypeChanged compares picks with this position. UpdatePairing reads the same
        // array, so it gives a correct answer once all channels are filled.
        LastTypeIndex[c] = view.TypePosition;
        for (QWidget *control :
             {static_cast<QWidget *>(cboEntry_[c]),
              static_cast<QWidget *>(cboEntry_[c + FirstSensorList]),
              static_cast<QWidget *>(txtEntry_[c + 4]), static_cast<QWidget *>(txtEntry_[c + 12]),
              static_cast<QWidget *>(txtEntry_[c + 20])})
            control->setEnabled(view.InUse);
    }
}

void SetupPage::FillPortList(int portNumber)
{
    // Refilling moves the selection to the first entry, so SelectPort has to follow to bring the
    // stored one back.
    cboEntry_[PortList]->clear();
    cboEntry_[PortList]->addItems(PortEntries(portNumber));
}

void SetupPage::SelectPort(int portSetting)
{
    cboEntry_[PortList]->setCurrentIndex(PortSelection(portSetting, cboEntry_[PortList]->count()));
}

void SetupPage::FillBoxes()
{
    const HardwareSettings &hardware = state_.Data.Hardware;
    txtEntry_[0]->setText(QString::number(hardware.CalibAveragingNumber));
    txtEntry_[1]->setText(QString::number(hardware.MeasureAveragingNumber));
    txtEntry_[2]->setText(state_.Data.Project.ProjectName);
    txtEntry_[3]->setText(state_.Data.Project.Analyst);
    // setText leaves the cursor at the end; moving it to the front makes a text longer than its
    // box show its beginning.
    for (int i = 0; i < 4; ++i)
        txtEntry_[i]->setCursorPosition(0);
}

void SetupPage::UpdatePairing()
{
    cmdSimult_->setEnabled(HasCalibrationPair(LastTypeIndex));
}

void SetupPage::ShowChannel(int c, const ChannelView &view)
{
    // The lists of an unused channel hold a single entry, so 0 is the one position to select.
    cboEntry_[c]->setCurrentIndex(view.InUse ? view.TypePosition : 0);
    txtEntry_[c + 4]->setText(view.Serial);
    txtEntry_[c + 12]->setText(view.RefType);
    txtEntry_[c + 20]->setText(view.RefSerial);
    for (int box : {c + 4, c + 12, c + 20})
        txtEntry_[box]->setCursorPosition(0);
    cboEntry_[c + FirstSensorList]->setCurrentIndex(view.InUse ? view.SensorPosition : 0);
    SetValueText(lblDate_[c], view.DateText);
    cmdCalib_[c]->setEnabled(view.InUse && view.CalibrateEnabled);
}

ChannelView SetupPage::CurrentView(int c) const
{
    ChannelView view;
    view.InUse = c < state_.Config.ChannelCount;
    // When TypeChanged asks for this view the list already stands on the new type, while the other
    // fields still show the old one. ChangeChannelType hands those fields back for Redox.
    view.TypePosition = cboEntry_[c]->currentIndex();
    view.Serial = txtEntry_[c + 4]->text();
    view.RefType = txtEntry_[c + 12]->text();
    view.RefSerial = txtEntry_[c + 20]->text();
    view.SensorPosition = cboEntry_[c + FirstSensorList]->currentIndex();
    view.DateText = lblDate_[c]->text();
    view.CalibrateEnabled = cmdCalib_[c]->isEnabled();
    return view;
}

void SetupPage::TypeChanged(int c, int position)
{
    // Clearing a list reports position -1, which is no pick. A position equal to the last one
    // would restore the archived record over the user's edits for nothing.
    if (LoadingForm || position < 0 || position == LastTypeIndex[c])
        return;
    // Stored before UpdatePairing, which works on LastTypeIndex and would otherwise judge the old
    // type.
    LastTypeIndex[c] = position;
    const ChannelView view =
        ChangeChannelType(state_.Data, state_.Settings.get(), c, position, CurrentView(c));
    UpdatePairing();
    ShowChannel(c, view);
}

void SetupPage::SaveSetup()
{
    Model &model = state_.Data;
    // The electrode type is not copied here, because LoadChannelView and TypeChanged have already
    // put it into the model.
    for (int c = 0; c < state_.Config.ChannelCount && c < MaxChannels; ++c) {
        ElectrodeRecord &electrode = model.Electrodes[c];
        electrode.ElectrodeSerial = txtEntry_[c + 4]->text();
        // A list without a selection reports -1, stored as 0 for no sensor.
        electrode.TempSensor =
            static_cast<int16_t>(std::max(0, cboEntry_[c + FirstSensorList]->currentIndex()));
        const QString refType = txtEntry_[c + 12]->text();
        const QString refSerial = txtEntry_[c + 20]->text();
        electrode.RefElectrodeType = refType.isEmpty() ? None : refType;
        electrode.RefElectrodeSerial = refSerial.isEmpty() ? None : refSerial;
    }
    model.Hardware.PortSetting = static_cast<int16_t>(cboEntry_[PortList]->currentIndex());
    // A box that cannot drive the averaging (no number, or below 1) is saved as 5.
    int16_t calib = 5;
    int16_t measure = 5;
    // The result can be ignored: a refused text leaves the preset 5 in place. "20" is saved as 20,
    // "0" as 5.
    ReadAveragingNumber(txtEntry_[0]->text(), calib);
    ReadAveragingNumber(txtEntry_[1]->text(), measure);
    model.Hardware.CalibAveragingNumber = calib;
    model.Hardware.MeasureAveragingNumber = measure;
    model.Project.ProjectName = txtEntry_[2]->text();
    model.Project.Analyst = txtEntry_[3]->text();
    // Each save stamps the date anew, even when nothing else has changed.
    model.Project.ExperimentDate = FormatStamp(state_.Time.Now());
}

SetupSnapshot SetupPage::Snapshot() const
{
    SetupSnapshot page;
    page.ChannelCount = state_.Config.ChannelCount;
    for (int i = 0; i < 4; ++i)
        page.Entry[i] = txtEntry_[i]->text();
    page.TypePosition = TypePositions();
    for (int c = 0; c < MaxChannels; ++c) {
        page.Serial[c] = txtEntry_[c + 4]->text();
        // The point count has no widget of its own and comes from the model; the other values are
        // read from the widgets, so edits not yet saved are checked too.
        page.CalibPointCount[c] = state_.Data.Calibrations[c].CalibPointCount;
    }
    return page;
}

std::array<int, MaxChannels> SetupPage::TypePositions() const
{
    std::array<int, MaxChannels> positions{};
    // Unused channels stay at 0, which the checks read as "None"; a list without a selection is
    // raised from -1 to the same value.
    for (int c = 0; c < state_.Config.ChannelCount && c < MaxChannels; ++c)
        positions[c] = std::max(0, cboEntry_[c]->currentIndex());
    return positions;
}

void SetupPage::FocusControl(const SetupFocus &target)
{
    QWidget *control = nullptr;
    switch (target.Control) {
    case SetupControl::TextEntry:
        control = txtEntry(target.Index);
        break;
    case SetupControl::ComboEntry:
        control = cboEntry(target.Index);
        break;
    case SetupControl::CalibButton:
        control = cmdCalib(target.Index);
        break;
    case SetupControl::PageButton:
        // The button row lies under the page, so the request is passed on and no widget is looked
        // up here.
        FocusPageButton(target.Index);
        return;
    }
    if (control)
        control->setFocus(Qt::OtherFocusReason);
}

void SetupPage::SetCalibrationDate(int channel, const QString &text)
{
    if (channel >= 0 && channel < MaxChannels)
        SetValueText(lblDate_[channel], text);
}

void SetupPage::SetMeasureAveragingText(const QString &text)
{
    txtEntry_[1]->setText(text);
}

bool SetupPage::EnterPressed(const SetupFocus &from)
{
    // Enter in an averaging box writes the number to the model at once, while the other boxes wait
    // for SaveSetup. A refused number leaves the model as it was and brings the focus back to the
    // box.
    if (from.Control == SetupControl::TextEntry && (from.Index == 0 || from.Index == 1)) {
        int16_t number = 0;
        if (!ReadAveragingNumber(txtEntry_[from.Index]->text(), number)) {
            state_.ShowMessage(setupmsg::InputNotCorrect, mb::Exclamation);
            txtEntry_[from.Index]->setFocus(Qt::OtherFocusReason);
            return true;
        }
        (from.Index == 0 ? state_.Data.Hardware.CalibAveragingNumber
                         : state_.Data.Hardware.MeasureAveragingNumber) = number;
    }
    if (const auto next = EnterFocusTarget(from, state_.Config.ChannelCount))
        FocusControl(*next);
    // Enter counts as handled even when there is no next control, so it does not reach the box or
    // list.
    return true;
}

bool SetupPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    for (int i = 0; i < TextEntryCount; ++i) {
        if (watched != txtEntry_[i])
            continue;
        if (IsEnter(key))
            return EnterPressed({SetupControl::TextEntry, i});
        // The box is emptied first, and returning false then lets the same key reach it: typing
        // "A" over "< Please ..." leaves "A".
        if (!KeepsPlaceholder(key) && ClearsPlaceholder(i, txtEntry_[i]->text()))
            txtEntry_[i]->clear();
        return false;
    }
    for (int i = 0; i < ComboEntryCount; ++i) {
        // Keys other than Enter go on to the list, so the arrow keys still change its selection.
        if (watched == cboEntry_[i] && IsEnter(key))
            return EnterPressed({SetupControl::ComboEntry, i});
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvalen
