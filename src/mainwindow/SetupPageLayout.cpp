// The controls of the set-up page and where they sit. The window has a fixed size, so the page
// is laid out on fixed pixel positions. In the 4-channel variant the help panel stands in
// front of the columns of channels 5 to 8 (x 339..627, y 94..338 on this page), so those
// columns lie wholly inside that rectangle.
#include "mainwindow/SetupPage.h"

#include "widgets/WindowHelpers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvalen {

namespace {

constexpr int RowLabelX = 8;
constexpr int RowLabelWidth = 46;
// Columns start 71 pixels apart, so a control 68 wide leaves a gap of 3 before the next one.
constexpr int ColumnWidth = 68;
// Left edge of the column for zero-based channel c. Channel 4 (c = 3) starts at 269 and ends at
// 337, just short of the help panel at 339; channel 5 starts at 340 and channel 8 ends at 553 + 68
// = 621, so both lie behind the panel. A change to the offset or the step must keep these bounds.
constexpr int ColumnX(int c)
{
    return 56 + 71 * c;
}

constexpr int GridTop = 80;
// These rows are y positions on the page, not inside the frame. Each must clear the one above: the
// Type boxes start at 131 and are 21 high, so they end at 152 and the serial boxes can start at
// 154.
constexpr int ChannelRowY = 100;
constexpr int PrimaryHeadingY = 115;
constexpr int TypeRowY = 131;
constexpr int SerialRowY = 154;
constexpr int RefHeadingY = 177;
constexpr int RefTypeRowY = 193;
constexpr int RefSerialRowY = 216;
constexpr int SensorRowY = 240;
constexpr int DateRowY = 264;
constexpr int CalibRowY = 295;
constexpr int SimultRowY = 323;
constexpr int GridBottom = 352;
constexpr int BoxHeight = 21;
constexpr int HeadingHeight = 15;

// Works on its own copy of the text, so the caller's caption keeps the mark its label needs. It
// strips every ampersand, including a doubled one that would stand for a visible character.
QString WithoutAccessKey(QString text)
{
    return text.remove(QLatin1Char('&'));
}

QLabel *MakeLabel(QWidget *parent, const QString &text, const QRect &at,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(at);
    label->setAlignment(align);
    return label;
}

// The index goes only into the object name; the caller must store the box at the same index in
// txtEntry_ so that name and array agree.
QLineEdit *MakeBox(QWidget *parent, int index, const QRect &at, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("txtEntry%1").arg(index));
    box->setGeometry(at);
    box->setAccessibleName(name);
    return box;
}

// The list is returned empty, since its entries are filled in during the window load.
QComboBox *MakeList(QWidget *parent, int index, const QRect &at, const QString &name)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(QStringLiteral("cboEntry%1").arg(index));
    list->setEditable(false);
    list->setGeometry(at);
    list->setAccessibleName(name);
    return list;
}

QGroupBox *MakeFrame(QWidget *parent, const QString &title, const QRect &at)
{
    auto *frame = new QGroupBox(title, parent);
    frame->setGeometry(at);
    // The frame is a sibling of the controls it surrounds, not their parent, so they all use page
    // coordinates. Sending it to the back keeps it from covering them.
    frame->lower();
    return frame;
}

} // namespace

void SetupPage::BuildTopArea()
{
    MakeFrame(this, QStringLiteral("Project Details"), QRect(4, 0, 268, 76));
    MakeFrame(this, QStringLiteral("Signal Averaging Number"), QRect(278, 0, 158, 76));

    // The port entry comes first in the Enter chain and in the tab order.
    const QString portCaption = QStringLiteral("Port &Setting:");
    auto *portLabel = MakeLabel(this, portCaption, QRect(442, 12, 199, 16));
    // Qt's default tab order is the order of creation, so making this list before any other
    // control puts it first. The accessible name is the caption without its access key mark.
    cboEntry_[PortList] =
        MakeList(this, PortList, QRect(442, 30, 199, 22), WithoutAccessKey(portCaption));
    // The buddy link is what makes Alt+S on the label move the focus to the list.
    portLabel->setBuddy(cboEntry_[PortList]);

    const QString project = QStringLiteral("Project Name:");
    const QString analyst = QStringLiteral("Analyst:");
    MakeLabel(this, project, QRect(12, 24, 80, BoxHeight));
    // Boxes 2 and 3 are made before 0 and 1, so by default Tab goes through the project details
    // before the averaging numbers, whatever their indexes.
    txtEntry_[2] = MakeBox(this, 2, QRect(94, 24, 170, BoxHeight), project);
    MakeLabel(this, analyst, QRect(12, 50, 80, BoxHeight));
    txtEntry_[3] = MakeBox(this, 3, QRect(94, 50, 170, BoxHeight), analyst);

    const QString forCalib = QStringLiteral("For Calibrating:");
    const QString forMeasure = QStringLiteral("For Measuring:");
    MakeLabel(this, forCalib, QRect(286, 24, 96, BoxHeight));
    txtEntry_[0] = MakeBox(this, 0, QRect(384, 24, 44, BoxHeight), forCalib);
    MakeLabel(this, forMeasure, QRect(286, 50, 96, BoxHeight));
    txtEntry_[1] = MakeBox(this, 1, QRect(384, 50, 44, BoxHeight), forMeasure);
}

// Builds all the channel columns, whatever the variant. The array index carries the meaning:
// channel 3 (c = 2) has lists 2 and 10, boxes 6, 14 and 22, and a date label named lblEntry50.
// Code that reads the grid relies on these offsets.
void SetupPage::BuildGrid()
{
    MakeFrame(this, QStringLiteral("Electrode Properties"),
              QRect(4, GridTop, 637, GridBottom - GridTop));
    const auto rowLabel = [&](const QString &text, int y, int height = BoxHeight) {
        return MakeLabel(this, text, QRect(RowLabelX, y, RowLabelWidth, height));
    };
    // Spans the first four columns: 340 - 56 - 3 = 281 pixels, ending at 337 like the fourth
    // column, so the help panel never cuts a heading.
    const int headingWidth = ColumnX(4) - ColumnX(0) - 3;
    rowLabel(QStringLiteral("Chan."), ChannelRowY, HeadingHeight);
    auto *primary = MakeLabel(this, QStringLiteral("&Primary Electrode Details"),
                              QRect(ColumnX(0), PrimaryHeadingY, headingWidth, HeadingHeight));
    rowLabel(QStringLiteral("Type"), TypeRowY);
    rowLabel(QStringLiteral("S/N"), SerialRowY);
    auto *reference = MakeLabel(this, QStringLiteral("&Reference Electrode Details"),
                                QRect(ColumnX(0), RefHeadingY, headingWidth, HeadingHeight));
    rowLabel(QStringLiteral("Type"), RefTypeRowY);
    rowLabel(QStringLiteral("S/N"), RefSerialRowY);
    // Two lines need 29 pixels instead of 21; starting 4 higher centres the label on the box row.
    auto *sensor = rowLabel(QStringLiteral("&Temp.\nSensor"), SensorRowY - 4, 29);
    rowLabel(QStringLiteral("Calib.\nDate"), DateRowY, 29);

    // Within a column the controls are created from top to bottom, so the default tab order
    // finishes one channel before it enters the next.
    for (int c = 0; c < MaxChannels; ++c) {
        const int x = ColumnX(c);
        const QString channel = QStringLiteral(" channel %1").arg(c + 1);
        MakeLabel(this, QString::number(c + 1), QRect(x, ChannelRowY, ColumnWidth, HeadingHeight),
                  Qt::AlignCenter);
        cboEntry_[c] = MakeList(this, c, QRect(x, TypeRowY, ColumnWidth, BoxHeight),
                                QStringLiteral("Type") + channel);
        txtEntry_[c + 4] = MakeBox(this, c + 4, QRect(x, SerialRowY, ColumnWidth, BoxHeight),
                                   QStringLiteral("S/N") + channel);
        txtEntry_[c + 12] = MakeBox(this, c + 12, QRect(x, RefTypeRowY, ColumnWidth, BoxHeight),
                                    QStringLiteral("Reference Type") + channel);
        txtEntry_[c + 20] = MakeBox(this, c + 20, QRect(x, RefSerialRowY, ColumnWidth, BoxHeight),
                                    QStringLiteral("Reference S/N") + channel);
        cboEntry_[c + 8] = MakeList(this, c + 8, QRect(x, SensorRowY, ColumnWidth, BoxHeight),
                                    QStringLiteral("Temp. Sensor") + channel);
        // The accessible name "S/N channel 3" does not say which electrode is meant; the
        // description supplies the heading that a sighted user sees above the row.
        txtEntry_[c + 4]->setAccessibleDescription(QStringLiteral("Primary Electrode Details"));
        cboEntry_[c]->setAccessibleDescription(QStringLiteral("Primary Electrode Details"));
        txtEntry_[c + 12]->setAccessibleDescription(QStringLiteral("Reference Electrode Details"));
        txtEntry_[c + 20]->setAccessibleDescription(QStringLiteral("Reference Electrode Details"));

        lblDate_[c] =
            MakeLabel(this, QString(), QRect(x, DateRowY, ColumnWidth, 29), Qt::AlignCenter);
        lblDate_[c]->setObjectName(QStringLiteral("lblEntry%1").arg(c + FirstDateLabel));
        // A stored stamp "hh:mm:ss dd.mmm.yyyy" breaks into its time and date lines.
        lblDate_[c]->setWordWrap(true);
        // A label's font can only be replaced as a whole, so a copy is changed and set back. The
        // size is in pixels because the box has a fixed height of 29 pixels that must hold two
        // lines.
        QFont small = lblDate_[c]->font();
        small.setPixelSize(10);
        lblDate_[c]->setFont(small);
        lblDate_[c]->setFrameShape(QFrame::StyledPanel);
        MakeValueLabel(lblDate_[c], QStringLiteral("Calib. Date") + channel);

        cmdCalib_[c] = new QPushButton(QStringLiteral("Calibrate"), this);
        cmdCalib_[c]->setObjectName(QStringLiteral("cmdCalib%1").arg(c));
        cmdCalib_[c]->setGeometry(x, CalibRowY, ColumnWidth, 23);
        cmdCalib_[c]->setAccessibleName(QStringLiteral("Calibrate") + channel);
        // The channel is captured by value because the loop variable is gone by the time of a
        // click. The page only emits the zero-based channel; the window runs the calibration.
        connect(cmdCalib_[c], &QPushButton::clicked, this, [this, c] { CalibrateClicked(c); });
    }
    // Buddies are set after the loop, when their targets exist. Alt+P, Alt+R and Alt+T lead to the
    // type, reference type and sensor of channel 1.
    primary->setBuddy(cboEntry_[0]);
    reference->setBuddy(txtEntry_[12]);
    sensor->setBuddy(cboEntry_[8]);

    cmdSimult_ = new QPushButton(QStringLiteral("Simultaneous &Calibration"), this);
    cmdSimult_->setObjectName(QStringLiteral("cmdSimult"));
    // The button is 207 pixels wide and ends at x 263, clear of the help panel, and its bottom
    // edge at 346 stays inside the frame, which ends at 352.
    cmdSimult_->setGeometry(ColumnX(0), SimultRowY, 2 * ColumnWidth + 71, 23);
    connect(cmdSimult_, &QPushButton::clicked, this, &SetupPage::SimultaneousClicked);
}

} // namespace korvalen
