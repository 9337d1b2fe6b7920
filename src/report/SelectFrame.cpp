/*
 * Puts the selector's rules on screen and passes the user's clicks back to them. The constructor
 * builds the controls; Open loads the rules from the report state, and ShowRules copies them onto
 * the controls, as it does again after a change of type. While the frame sets controls itself,
 * guard_ makes the slots ignore the resulting signals. The report state stays as it was until
 * Apply succeeds.
 */
#include "report/SelectFrame.h"

#include "common/FlagGuard.h"
#include "report/GraphModel.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace korvalen::report {

// The rules keep a reference to the report state, and the context one to the message seam, so both
// must outlive the frame.
SelectFrame::SelectFrame(Context context, QWidget *parent)
    : QWidget(parent)
    , context_(context)
    , rules_(context.State, context.ChannelCount)
{
    setObjectName(QStringLiteral("fraSelect"));
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(6);

    lblChan_[8] = new QLabel(QStringLiteral("Channels:"), this);
    lblChan_[9] = new QLabel(QStringLiteral("Data Type:"), this);
    // Wide enough for either caption, so that switching types does not move the boxes.
    lblChan_[8]->setMinimumWidth(
        lblChan_[8]->fontMetrics().horizontalAdvance(QStringLiteral("Temp. Sensors")) + 6);
    grid->addWidget(lblChan_[8], 1, 0);
    for (int i = 0; i < MaxChannels; ++i) {
        lblChan_[static_cast<size_t>(i)] = new QLabel(QString::number(i + 1), this);
        lblChan_[static_cast<size_t>(i)]->setAlignment(Qt::AlignCenter);
        chkChan_[static_cast<size_t>(i)] = new QCheckBox(this);
        grid->addWidget(lblChan_[static_cast<size_t>(i)], 0, i + 1, Qt::AlignHCenter);
        grid->addWidget(chkChan_[static_cast<size_t>(i)], 1, i + 1, Qt::AlignHCenter);
        // The signal toggled also fires when code changes a box, not just on a click, which is why
        // BoxToggled tests guard_.
        connect(chkChan_[static_cast<size_t>(i)], &QCheckBox::toggled, this,
                [this, i](bool checked) { BoxToggled(i, checked); });
    }

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    grid->addWidget(divider, 2, 0, 1, 9);

    grid->addWidget(lblChan_[9], 3, 0);
    auto *types = new QHBoxLayout;
    for (int t = 0; t < 5; ++t) {
        optData_[static_cast<size_t>(t)] = new QRadioButton(UnitOfDataType(t), this);
        types->addWidget(optData_[static_cast<size_t>(t)]);
        connect(optData_[static_cast<size_t>(t)], &QRadioButton::toggled, this,
                [this, t](bool checked) {
                    // Changing the type toggles two buttons, the old one off and the new one on;
                    // only the second names the chosen type.
                    if (checked)
                        TypeChosen(t);
                });
    }
    types->addStretch(1);
    grid->addLayout(types, 3, 1, 1, 8);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const QString captions[] = {QStringLiteral("&OK"), QStringLiteral("&Cancel"),
                                QStringLiteral("&Apply")};
    for (int b = 0; b < 3; ++b) {
        cmdBtn_[static_cast<size_t>(b)] = new QPushButton(captions[b], this);
        buttons->addWidget(cmdBtn_[static_cast<size_t>(b)]);
    }
    cmdBtn_[0]->setDefault(true);
    cmdBtn_[2]->setEnabled(false);
    grid->addLayout(buttons, 4, 0, 1, 9);
    connect(cmdBtn_[0], &QPushButton::clicked, this, &SelectFrame::Ok);
    connect(cmdBtn_[1], &QPushButton::clicked, this, &SelectFrame::closeRequested);
    connect(cmdBtn_[2], &QPushButton::clicked, this, &SelectFrame::Apply);
}

// Drops whatever was changed but not applied, because the rules are rebuilt from the report state.
void SelectFrame::Open()
{
    rules_.Open();
    ShowRules();
}

void SelectFrame::ShowRules()
{
    // Held to the end of the function, so that no setChecked below is taken for a user's choice.
    FlagGuard guard(guard_);
    const bool sensors = rules_.ChosenType == TypeTemperature;
    for (int i = 0; i < MaxChannels; ++i) {
        const SelectorBox &b = rules_.Boxes[static_cast<size_t>(i)];
        QCheckBox *box = chkChan_[static_cast<size_t>(i)];
        QLabel *head = lblChan_[static_cast<size_t>(i)];
        box->setVisible(b.Visible);
        head->setVisible(b.Visible);
        box->setEnabled(b.Enabled);
        head->setEnabled(b.Enabled);
        box->setChecked(b.Checked);
        box->setAccessibleName(
            (sensors ? QStringLiteral("Temp. sensor ") : QStringLiteral("Channel ")) +
            QString::number(i + 1));
    }
    lblChan_[8]->setText(rules_.ChannelsLabel);
    for (int t = 0; t < 5; ++t) {
        optData_[static_cast<size_t>(t)]->setEnabled(rules_.Offered[static_cast<size_t>(t)]);
        if (t == rules_.ChosenType)
            optData_[static_cast<size_t>(t)]->setChecked(true);
    }
    cmdBtn_[2]->setEnabled(rules_.ApplyEnabled);
}

void SelectFrame::TypeChosen(int type)
{
    if (guard_)
        return;
    rules_.ChangeType(type);
    ShowRules();
}

void SelectFrame::BoxToggled(int index, bool checked)
{
    if (guard_)
        return;
    // The check box has already changed on screen when this runs, and the rules may overrule it.
    // With only box 0 checked, unchecking it makes BoxClicked return true, and the setChecked
    // below restores the tick.
    const bool shown = rules_.BoxClicked(index, checked);
    FlagGuard guard(guard_);
    chkChan_[static_cast<size_t>(index)]->setChecked(shown);
    cmdBtn_[2]->setEnabled(rules_.ApplyEnabled);
}

void SelectFrame::Apply()
{
    // Without a NumPoints callback the rules are given 0 points.
    const int points = context_.NumPoints ? context_.NumPoints() : 0;
    // A refusal returns before anything is written or redrawn and leaves the button enabled, so
    // the user can uncheck some boxes and try again.
    if (rules_.Apply(points) == SelectorRules::ApplyResult::Refused) {
        ShowMessage(context_.Messages, TooManyPointsMessage, mb::Exclamation);
        return;
    }
    cmdBtn_[2]->setEnabled(false);
    // Comes last because the new type and selection are in the report state only after the rules
    // have applied them.
    if (context_.Redraw)
        context_.Redraw();
}

void SelectFrame::Ok()
{
    // With no change pending, closing this way neither rewrites the state nor redraws the graph.
    if (rules_.ApplyEnabled)
        Apply();
    Q_EMIT closeRequested();
}

} // namespace korvalen::report
