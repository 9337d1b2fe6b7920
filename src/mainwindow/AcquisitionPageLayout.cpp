// The controls of the acquisition page and where they stand. The window has a fixed size, so
// the controls have fixed places: in the 4-channel variant the help panel lies over the
// columns of channels 5 to 8 (from x 362, y 86 of the page), so the grid's columns are laid
// out to fall exactly under it.
//
// The grid's value labels and the heading are opaque (they paint their own background), so a
// changed reading or a blink repaints that label alone and never the page beneath it, and the
// value labels have a fixed size, so a new text does not ask the page to lay itself out again.
#include "mainwindow/AcquisitionPage.h"

#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <vector>

namespace korvalen {

namespace {

constexpr int LabelColumnX = 6;
constexpr int LabelColumnWidth = 90;
constexpr int FirstColumnX = 98;
constexpr int ColumnPitch = 66;
constexpr int ColumnWidth = 64;
constexpr int RowHeight = 17;

// The period box's place in its frame; the mode list ends 10 px (150 twips) left of it when
// automatic, and covers it up to the "Sec." label when manual.
constexpr int ModeListX = 8;
constexpr int PeriodBoxX = 128;
constexpr int SecLabelX = 176;
constexpr int RecordCountX = 214;

struct GridRow
{
    EntryRow Row;
    const char *Caption;
    const char *AccessibleRow;
    int Y;
};

constexpr std::array<GridRow, 10> GridRows{{
    {EntryRow::Type, "Type:", "Type", 126},
    {EntryRow::Serial, "S/N:", "S/N", 144},
    {EntryRow::MilliVolts, "mV:", "mV", 162},
    {EntryRow::PH, "pH:", "pH", 180},
    {EntryRow::Ppm, "ppm:", "ppm", 198},
    {EntryRow::MolPerLitre, "mol/l:", "mol/l", 216},
    {EntryRow::Sensor, "Temp. Sensor:", "Temp. Sensor", 234},
    {EntryRow::Temperature, "Temp. (\u00B0C):", "Temp. (\u00B0C)", 252},
    {EntryRow::RefType, "Type:", "Ref. Type", 290},
    {EntryRow::RefSerial, "S/N:", "Ref. S/N", 308},
}};

// The blinking heading. It changes colour on every read tick for as long as the page reads,
// so it does not go through a palette change and a text layout each time: it shows one of two
// pictures of itself, each drawn once by a plain label of the same font, size and text, so that
// it looks exactly as a label of that text colour would. Its colour is its own, not its
// palette's.
class HeadingLabel final : public QLabel
{
public:
    HeadingLabel(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent); // every pixel comes from the picture
    }

    // The new colour shows at once, together with whatever else of the window is waiting to
    // be painted (a tick's new readings): the blink needs a paint pass anyway, and this one
    // spares the event loop a turn for it.
    void SetTextColour(const QColor &colour)
    {
        if (colour == colour_)
            return;
        colour_ = colour;
        repaint();
    }
    QColor TextColour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, Picture());
    }

    void changeEvent(QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::EnabledChange:
            pictures_.clear();
            break;
        default:
            break;
        }
        QLabel::changeEvent(event);
    }

private:
    struct Drawn
    {
        QColor Colour;
        QString Text;
        Qt::Alignment Align;
        QSize Size;
        qreal Ratio = 1.0;
        QPixmap Picture;
    };

    const QPixmap &Picture()
    {
        const qreal ratio = devicePixelRatioF();
        for (const Drawn &d : pictures_) {
            if (d.Colour == colour_ && d.Text == text() && d.Align == alignment() &&
                d.Size == size() && d.Ratio == ratio)
                return d.Picture;
        }
        if (pictures_.size() >= 2) // red and black
            pictures_.erase(pictures_.begin());

        QLabel stamp(text());
        stamp.setAttribute(Qt::WA_DontShowOnScreen);
        stamp.setFont(font());
        stamp.setAlignment(alignment());
        stamp.setEnabled(isEnabled());
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, colour_);
        stamp.setPalette(colours);
        stamp.resize(size());
        QPixmap picture(size() * ratio);
        picture.setDevicePixelRatio(ratio);
        stamp.render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        pictures_.push_back({colour_, text(), alignment(), size(), ratio, picture});
        return pictures_.back().Picture;
    }

    QColor colour_ = Qt::black;
    std::vector<Drawn> pictures_;
};

// Every label of the page is placed, and every heading made bold, through these two, the
// blinking heading included, so that they all get their geometry and heading font alike.
QLabel *Placed(QLabel *label, const QRect &place)
{
    label->setGeometry(place);
    return label;
}

QLabel *Bold(QLabel *label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel *MakeLabel(const QString &text, QWidget *parent, const QRect &place)
{
    return Placed(new QLabel(text, parent), place);
}

QLabel *MakeHeading(const QString &text, QWidget *parent, const QRect &place)
{
    return Bold(MakeLabel(text, parent, place));
}

} // namespace

QSize AcquisitionPage::sizeHint() const
{
    return {640, 372};
}

void AcquisitionPage::BuildControls()
{
    auto *project = new QGroupBox(QStringLiteral("Project Details"), this);
    project->setGeometry(6, 2, 300, 68);
    const std::array<const char *, 2> infoCaptions{"Project Name:", "Analyst:"};
    for (int i = 0; i < 2; ++i) {
        MakeLabel(QString::fromLatin1(infoCaptions[i]), project, QRect(8, 20 + 23 * i, 84, 20));
        auto *box = new QLineEdit(project);
        box->setObjectName(QStringLiteral("txtInfo%1").arg(i));
        box->setGeometry(94, 19 + 23 * i, 198, 21);
        box->setReadOnly(true);
        box->setAccessibleName(QString::fromLatin1(infoCaptions[i]).chopped(1));
        box->installEventFilter(this);
        txtInfo_[i] = box;
    }

    auto *measurement = new QGroupBox(QStringLiteral("Measurement Details"), this);
    measurement->setGeometry(312, 2, 322, 68);
    MakeLabel(QStringLiteral("Data Record Mode"), measurement,
              QRect(ModeListX, 18, PeriodBoxX - ModeListX - 4, 16));
    lblFrequency_ =
        MakeLabel(QStringLiteral("Frequency"), measurement, QRect(PeriodBoxX, 18, 80, 16));
    txtTimer_ = new QLineEdit(measurement);
    txtTimer_->setObjectName(QStringLiteral("txtTimer"));
    txtTimer_->setGeometry(PeriodBoxX, 36, 44, 22);
    txtTimer_->setAccessibleName(QStringLiteral("Frequency"));
    // Pasted text meets the same rule as typed keys: whole seconds only.
    txtTimer_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txtTimer_));
    txtTimer_->installEventFilter(this);
    lblSec_ = MakeLabel(QStringLiteral("Sec."), measurement, QRect(SecLabelX, 39, 30, 16));

    cboAcqr_ = new QComboBox(measurement);
    cboAcqr_->setObjectName(QStringLiteral("cboAcqr"));
    cboAcqr_->addItems({QStringLiteral("Manual"), QStringLiteral("Automatic")});
    cboAcqr_->setAccessibleName(QStringLiteral("Data Record Mode"));
    connect(cboAcqr_, &QComboBox::currentIndexChanged, this, &AcquisitionPage::OnRecordModeChanged);

    MakeLabel(QStringLiteral("Stored Records:"), measurement, QRect(RecordCountX, 18, 104, 16));
    lblRec_ = MakeLabel(QStringLiteral("0"), measurement, QRect(RecordCountX, 36, 100, 22));
    lblRec_->setObjectName(QStringLiteral("lblRec"));
    lblRec_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblRec_->setAlignment(Qt::AlignCenter);
    MakeValueLabel(lblRec_, QStringLiteral("Stored Records"));
    new ValueGrid(lblRec_, {{lblRec_}});
    PlaceModeList();

    lblTitle_ = Bold(Placed(new HeadingLabel(QStringLiteral("Sample Measurement"), this),
                            QRect(FirstColumnX, 70, 4 * ColumnPitch - 2, 18)));
    lblTitle_->setObjectName(QStringLiteral("lblTitle47"));
    lblTitle_->setAlignment(Qt::AlignCenter);

    BuildGrid();

    MakeLabel(QStringLiteral("Comment :"), this, QRect(LabelColumnX, 344, LabelColumnWidth, 20));
    txtComment_ = new QLineEdit(this);
    txtComment_->setObjectName(QStringLiteral("txtComment"));
    txtComment_->setGeometry(FirstColumnX, 342, 8 * ColumnPitch - 2, 22);
    txtComment_->setAccessibleName(QStringLiteral("Comment"));
    QPalette commentColours = txtComment_->palette();
    commentColours.setColor(QPalette::Base, QColor(255, 255, 0));
    commentColours.setColor(QPalette::Text, QColor(0, 128, 0));
    txtComment_->setPalette(commentColours);
}

void AcquisitionPage::BuildGrid()
{
    const int count = state_.Config.ChannelCount;
    MakeLabel(QStringLiteral("Channel:"), this,
              QRect(LabelColumnX, 90, LabelColumnWidth, RowHeight));
    MakeHeading(QStringLiteral("Prime Elect."), this,
                QRect(LabelColumnX, 108, LabelColumnWidth, RowHeight));
    MakeHeading(QStringLiteral("Ref. Elect."), this,
                QRect(LabelColumnX, 272, LabelColumnWidth, RowHeight));
    for (const GridRow &row : GridRows)
        MakeLabel(QString::fromUtf8(row.Caption), this,
                  QRect(LabelColumnX, row.Y, LabelColumnWidth, RowHeight));

    QList<QList<QLabel *>> cells(static_cast<qsizetype>(GridRows.size()));
    for (int c = 0; c < MaxChannels; ++c) {
        const int x = FirstColumnX + ColumnPitch * c;
        // In the 4-channel variant the columns of channels 5 to 8 are never filled.
        const bool inUse = c < count;
        QLabel *heading =
            MakeLabel(QString::number(c + 1), this, QRect(x, 90, ColumnWidth, RowHeight));
        heading->setAlignment(Qt::AlignCenter);
        heading->setVisible(inUse);
        channelHeadings_[c] = heading;
        for (const GridRow &row : GridRows) {
            QLabel *entry = MakeLabel(QString(), this, QRect(x, row.Y, ColumnWidth, RowHeight));
            const int index = EntryIndex(row.Row, c);
            entry->setObjectName(QStringLiteral("lblEntry%1").arg(index));
            entry->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            // Names and serial numbers may be longer than the column: they keep their start.
            const bool identity = row.Row == EntryRow::Type || row.Row == EntryRow::Serial ||
                                  row.Row == EntryRow::RefType || row.Row == EntryRow::RefSerial;
            entry->setAlignment(identity ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            entry->setIndent(identity ? 3 : -1);
            MakeValueLabel(entry, QStringLiteral("%1 channel %2")
                                      .arg(QString::fromUtf8(row.AccessibleRow))
                                      .arg(c + 1));
            entry->setVisible(inUse);
            entry->setAutoFillBackground(true);
            entry->setFixedSize(entry->size());
            entries_[static_cast<size_t>(index)] = entry;
            cells[&row - GridRows.data()].append(entry);
        }
    }
    // The whole grid is one stop of the Tab chain, and the arrow keys move inside it.
    readingKeys_ = new ValueGrid(this, cells);
}

void AcquisitionPage::ShowHeadingColour()
{
    // Red and black where they read; on a light desktop the red is a darker one and on a dark
    // desktop both are lighter, so that the heading reads in both of its colours.
    static_cast<HeadingLabel *>(lblTitle_)->SetTextColour(
        ShownColour(headingRed_ ? QColor(Qt::red) : QColor(Qt::black)));
}

QColor AcquisitionPage::HeadingColour() const
{
    return static_cast<const HeadingLabel *>(lblTitle_)->TextColour();
}

void AcquisitionPage::PlaceModeList()
{
    const bool automatic = cboAcqr_->currentIndex() == static_cast<int>(RecordMode::Automatic);
    if (automatic) {
        cboAcqr_->setGeometry(ModeListX, 36, PeriodBoxX - 10 - ModeListX, 22);
    } else {
        cboAcqr_->setGeometry(ModeListX, 36, SecLabelX - ModeListX, 22);
        cboAcqr_->raise(); // covers the period box
    }
    lblFrequency_->setVisible(automatic);
    lblSec_->setVisible(automatic);
    // A box under the list cannot be seen: the Tab key passes it by.
    txtTimer_->setFocusPolicy(automatic ? Qt::StrongFocus : Qt::NoFocus);
}

bool AcquisitionPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool focusKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;

    if (watched == txtInfo_[0] || watched == txtInfo_[1])
        return !focusKey; // shown, never edited

    if (watched == txtTimer_) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Q_EMIT PeriodEnterPressed();
            return true;
        }
        const QString text = key->text();
        if (text.isEmpty() || focusKey || key->key() == Qt::Key_Delete)
            return false; // movement and deletion keys carry no character
        const QChar ch = text.at(0);
        const bool passes =
            (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || key->key() == Qt::Key_Backspace;
        return !passes;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace korvalen
