// The controls: menus, the mode tabs with their two panels, the text panel's boxes, head and
// list pages, the page tabs and the status line.
#include "report/Report.h"

#include "common/TabStops.h"
#include "measurefile/ReportPages.h"
#include "report/GraphPanel.h"
#include "report/PageModel.h"
#include "widgets/KeyboardReach.h"
#include "widgets/WindowHelpers.h"

#include <QAction>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace korvalen::report {

namespace {

// Column widths in characters: the first column holds "Rec. 31000", the next seven
// "+1.33E+13" (entry 0 is not used).
const QList<int> ColumnWidths = {0, 10, 9, 9, 9, 9, 9, 9, 9};
// Characters of blanks the column head reaches beyond the widest line a list shows.
constexpr qsizetype HeadReachBeyondLines = 16;

// The platform's fixed-pitch font at a small size.
QFont ListFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Head and lists both take their font from here. Their columns line up only while the two
    // fonts are the same, since tab stops and scroll offsets are shared in pixels.
    font.setPixelSize(11);
    return font;
}

// A layout normally gives a hidden widget's room to its neighbours. Retaining the size keeps the
// window from jumping when a load hides the page tabs and the mode panels and shows them again.
void KeepPlaceWhenHidden(QWidget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

} // namespace

// Fills the action arrays and wires them to the click handlers. The index is the entry's number in
// its menu, with separators counted: mnuView_[2] is the line between "&Normal" and "&Chan
// Selector" and gets no action here. Must run before BuildControls, which reads mnuTools_[0] to
// find the "&Tools" menu.
void Report::BuildMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    mnuFile_[0] = file->addAction(QStringLiteral("&Open"));
    file->addSeparator();
    mnuFile_[5] = file->addAction(QStringLiteral("&Print..."));
    mnuFile_[6] = file->addAction(QStringLiteral("&Export CSV..."));
    file->addSeparator();
    mnuFile_[7] = file->addAction(QStringLiteral("&Close"));

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    mnuView_[0] = view->addAction(QStringLiteral("&Full"));
    mnuView_[1] = view->addAction(QStringLiteral("&Normal"));
    view->addSeparator();
    mnuView_[3] = view->addAction(QStringLiteral("&Chan Selector"));
    // The two view entries are not in an exclusive action group, so checking one does not clear
    // the other: code that changes the view has to set both marks, as the ViewForcedNormal hook
    // does.
    mnuView_[0]->setCheckable(true);
    mnuView_[1]->setCheckable(true);
    mnuView_[1]->setChecked(true);

    QMenu *update = bar->addMenu(QStringLiteral("&Update"));
    mnuUpdate_[0] = update->addAction(QStringLiteral("Update &Now"));
    mnuUpdate_[1] = update->addAction(QStringLiteral("Update &Auto."));
    // Qt flips a checkable entry's mark by itself before `triggered` arrives. That is why
    // ReportFollower::UpdateAutoClicked sets the mark back when a load is still running.
    mnuUpdate_[1]->setCheckable(true);

    QMenu *tools = bar->addMenu(QStringLiteral("&Tools"));
    mnuTools_[0] = tools->addAction(QStringLiteral("&Calculator"));
    mnuTools_[1] = tools->addAction(QStringLiteral("&Notepad"));
    tools->addSeparator();
    mnuTools_[3] = tools->addAction(QStringLiteral("&Record Search..."));

    // These two act at once.
    mnuBack_ = bar->addAction(QStringLiteral("&Back"));
    mnuHelp_ = bar->addAction(QStringLiteral("&Help"));

    // Nothing is shown yet, so the entries that act on a shown file or on the recording start
    // disabled. The follower enables the two update entries through FollowerWindow when the
    // recording announces it.
    for (QAction *disabled : {mnuFile_[5], mnuFile_[6], mnuView_[0], mnuView_[1], mnuView_[3],
                              mnuUpdate_[0], mnuUpdate_[1]})
        disabled->setEnabled(false);

    // These loops list just the indexes filled above, because an entry without an action cannot be
    // connected; a new entry needs its index added here too. `i` is captured by value since the
    // loop is over by the time a click arrives.
    for (int i : {0, 5, 6, 7})
        connect(mnuFile_[i], &QAction::triggered, this, [this, i] { mnuFileClicked(i); });
    for (int i : {0, 1, 3})
        connect(mnuView_[i], &QAction::triggered, this, [this, i] { mnuViewClicked(i); });
    for (int i : {0, 1})
        connect(mnuUpdate_[i], &QAction::triggered, this, [this, i] { mnuUpdateClicked(i); });
    for (int i : {0, 1, 3})
        connect(mnuTools_[i], &QAction::triggered, this, [this, i] { mnuToolsClicked(i); });
    connect(mnuBack_, &QAction::triggered, this, &Report::mnuBackClicked);
    connect(mnuHelp_, &QAction::triggered, this, &Report::mnuHelpClicked);
}

// Stacks the window from top to bottom: mode tabs, panel area, page tabs, status line. The status
// line and page tabs are made after the panels, so nothing run while the panels are built may use
// them.
void Report::BuildControls()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(4, 2, 4, 0);
    column->setSpacing(0);

    TabStrip_ = new QTabBar(central);
    TabStrip_->setObjectName(QStringLiteral("TabStrip"));
    TabStrip_->addTab(QStringLiteral("&Graph"));
    TabStrip_->addTab(QStringLiteral("&Text"));
    TabStrip_->setDrawBase(false);
    TabStrip_->setExpanding(false);
    // Connected after the tabs are added, because QTabBar also reports the first tab becoming
    // current. selectingTab_ marks a selection made by code, which must not be taken for a click.
    // The handler counts from 1: "&Text" has index 1 and arrives as 2.
    connect(TabStrip_, &QTabBar::currentChanged, this, [this](int index) {
        if (!selectingTab_)
            TabStripClicked(index + 1);
    });
    column->addWidget(TabStrip_);
    // Alt+T is both "&Text" and "&Tools": the tab's only while the tabs have the focus.
    ShareAccessKey(TabStrip_, 1, menuBar(), qobject_cast<QMenu *>(mnuTools_[0]->parent()));

    auto *area = new QFrame(central);
    area->setFrameShape(QFrame::StyledPanel);
    panelArea_ = area;
    auto *stack = new QGridLayout(area);
    stack->setContentsMargins(2, 2, 2, 2);
    // Both panels share one grid cell, so they lie on top of each other and, unlike in a stacked
    // widget, both can be hidden at once, as during a load. As hidden panels keep their size, the
    // cell fits the larger of the two.
    for (int i = 0; i < 2; ++i) {
        picMode_[i] = new QWidget(area);
        picMode_[i]->setObjectName(QStringLiteral("picMode%1").arg(i));
        KeepPlaceWhenHidden(picMode_[i]);
        picMode_[i]->hide();
        stack->addWidget(picMode_[i], 0, 0);
    }
    BuildGraphPanel(picMode_[0]);
    BuildTextPanel(picMode_[1]);
    column->addWidget(area, 1);

    Pages_ = new QTabBar(central);
    Pages_->setObjectName(QStringLiteral("Pages"));
    Pages_->setShape(QTabBar::RoundedSouth);
    Pages_->setDrawBase(false);
    Pages_->setExpanding(false);
    Pages_->setUsesScrollButtons(true);
    // This first tab belongs to lists_[0] and stays for good: ResetPages removes tabs and lists
    // down to one. SyncPages adds one tab with each list, so tab index, list index and page number
    // agree.
    Pages_->addTab(QStringLiteral("List &1"));
    KeepPlaceWhenHidden(Pages_);
    Pages_->hide();
    // QTabBar reports index -1 when it has no current tab; that is no page to show.
    connect(Pages_, &QTabBar::currentChanged, this, [this](int index) {
        if (!selectingTab_ && index >= 0)
            PagesClicked(index + 1);
    });
    column->addWidget(Pages_);

    lblStatus_ = new QLabel(central);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setFrameShape(QFrame::StyledPanel);
    lblStatus_->setFrameShadow(QFrame::Sunken);
    lblStatus_->setFixedHeight(20);
    lblStatus_->setAccessibleName(QStringLiteral("Status"));
    column->addSpacing(2);
    column->addWidget(lblStatus_);
}

void Report::BuildGraphPanel(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    graph_ = new GraphPanel(R, state_.Config.ChannelCount, state_.Messages, panel);
    layout->addWidget(graph_);
    GraphPanel::Hooks hooks;
    hooks.SetCaption = [this](const QString &caption) { setWindowTitle(caption); };
    hooks.SelectPageTab = [this](int page) { SelectPageTab(page); };
    hooks.ViewForcedNormal = [this] {
        mnuView_[0]->setChecked(false);
        mnuView_[1]->setChecked(true);
    };
    graph_->SetHooks(std::move(hooks));
}

void Report::BuildTextPanel(QWidget *panel)
{
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(4);

    auto *info = new QHBoxLayout;
    info->setSpacing(4);
    const std::array<QString, 3> captions = {QStringLiteral("Project Name:"),
                                             QStringLiteral("Analyst:"),
                                             QStringLiteral("Report Created At:")};
    const std::array<int, 3> stretch = {4, 3, 4};
    for (int i = 0; i < 3; ++i) {
        infoLabels_[i] = new QLabel(captions[i], panel);
        txtInfo_[i] = new QLineEdit(panel);
        txtInfo_[i]->setObjectName(QStringLiteral("txtInfo%1").arg(i));
        // Read-only: every key typed into them is dropped.
        txtInfo_[i]->setReadOnly(true);
        txtInfo_[i]->setAccessibleName(captions[i]);
        infoLabels_[i]->setBuddy(txtInfo_[i]);
        if (i > 0)
            info->addSpacing(6);
        info->addWidget(infoLabels_[i]);
        info->addWidget(txtInfo_[i], stretch[i]);
    }
    rows->addLayout(info);

    const QFont listFont = ListFont();
    txtHead_ = new QPlainTextEdit(panel);
    txtHead_->setObjectName(QStringLiteral("txtHead"));
    txtHead_->setAccessibleName(QStringLiteral("Column head"));
    txtHead_->setFont(listFont);
    txtHead_->setEnabled(false);
    // With wrapping, a long head would break into a second line that the fixed height hides, and
    // there would be no horizontal range to scroll along with the lists.
    txtHead_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtHead_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtHead_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtHead_->document()->setDocumentMargin(2);
    // One text line, plus 4 pixels for the document margin above and below; the other 6 leave room
    // for the frame.
    txtHead_->setFixedHeight(QFontMetrics(listFont).height() + 10);
    // The order matters: ExtendHeadTabStops continues from the stops set here.
    SetTabStops(ColumnWidths, txtHead_);
    ExtendHeadTabStops();
    ShowColumnHead(state_.Config.ChannelCount);
    rows->addWidget(txtHead_);

    delegate_ = new TabbedLineDelegate(this);
    listStack_ = new QStackedWidget(panel);
    rows->addWidget(listStack_, 1);
    lists_.push_back(MakeList(0));
    // Each list keeps its own horizontal offset, and bringing another to the front changes no
    // scroll bar value, so the head has to fetch the offset here.
    connect(listStack_, &QStackedWidget::currentChanged, this, [this] {
        if (auto *list = qobject_cast<QListView *>(listStack_->currentWidget()))
            txtHead_->horizontalScrollBar()->setValue(list->horizontalScrollBar()->value());
    });
}

void Report::ExtendHeadTabStops()
{
    // A list takes a TAB beyond its last stop on at the last spacing (NextTabStop), where a
    // text box would fall back to its default distance: the head gets those stops as well,
    // as far as it reaches. Its trailing blanks count for its width, so that it scrolls as
    // far as the lines.
    QTextDocument *document = txtHead_->document();
    QTextOption option = document->defaultTextOption();
    QList<QTextOption::Tab> tabs = option.tabs();
    QList<qreal> stops;
    for (const QTextOption::Tab &tab : tabs)
        stops.append(tab.position);
    const qreal end = QFontMetricsF(txtHead_->font()).horizontalAdvance(u' ') *
                      (TabbedLineDelegate::ShownColumns + HeadReachBeyondLines);
    // Suppose the stops end at 60 and 69 and `end` is 90: the loop adds 78, 87 and 96, so the last
    // may lie past the end. The second condition stops the loop if the next stop does not advance,
    // which would otherwise run forever.
    while (!stops.isEmpty() && stops.last() < end &&
           NextTabStop(stops.last(), stops) > stops.last()) {
        stops.append(NextTabStop(stops.last(), stops));
        tabs.append(QTextOption::Tab(stops.last(), QTextOption::LeftTab));
    }
    option.setTabs(tabs);
    option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    document->setDefaultTextOption(option);
}

void Report::ShowColumnHead(int channels)
{
    // The load control calls this after each slice once the file's channel count is known. Without
    // this return the text would be set anew each time and the head would lose its scroll
    // position.
    if (channels == headChannels_)
        return;
    headChannels_ = channels;
    // Blanks behind the captions as far as the lines reach, and a little further (the list's
    // vertical scroll bar takes from its width): the head then scrolls along with any line.
    const QString head = measure::ColumnHead(channels);
    const qsizetype reach = TabbedLineDelegate::ShownColumns + HeadReachBeyondLines;
    // A head of 80 characters with a reach of 120 gets 40 blanks; one longer than the reach gets
    // none, as the count must not go negative.
    txtHead_->setPlainText(head + QString(std::max<qsizetype>(0, reach - head.size()), u' '));
}

// Makes the list and model for a page counted from 0; page 0 is named "lstData0" but announced as
// "List 1". The model is added to models_ here, while the caller adds the returned list to lists_:
// both must happen, in page order, or the two fall out of step. ResetPages deletes just the list
// and drops the model's pointer, the model having been created with the list as its last argument.
QListView *Report::MakeList(int page)
{
    auto *list = new QListView(listStack_);
    list->setObjectName(QStringLiteral("lstData%1").arg(page));
    list->setFont(ListFont());
    // The view then measures one row and takes the rest as equal, which keeps long pages quick to
    // lay out. It holds only while all lines have the same height.
    list->setUniformItemSizes(true);
    // One delegate serves all lists. A view does not own its delegate, so deleting a list leaves
    // it intact for the others.
    list->setItemDelegate(delegate_);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling by pixel puts the bar's value in the same unit as the head's, so it can be passed
    // on unchanged.
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setAccessibleName(QStringLiteral("List %1").arg(page + 1));
    auto *model = new PageModel(R.Pages, page, list);
    list->setModel(model);
    models_.push_back(model);
    SetTabStops(ColumnWidths, list);
    // The column head scrolls with the list in front.
    connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this, list](int x) {
        // A list behind the front one can move its bar too, for example when its range changes,
        // and must not pull the head along.
        if (listStack_->currentWidget() == list)
            txtHead_->horizontalScrollBar()->setValue(x);
    });
    // A stacked widget shows the first widget added and keeps it in front when more come, so pages
    // begun during a load do not take the view from the reader.
    listStack_->addWidget(list);
    return list;
}

void Report::SetStatus(const QString &text)
{
    SetValueText(lblStatus_, text);
}

// Index 0 is the project name, 1 the analyst, 2 the creation time, in the order of the captions.
// ViewFile passes empty strings to clear what the previous file left.
void Report::SetInfo(int index, const QString &text)
{
    QLineEdit *box = txtInfo_.at(static_cast<size_t>(index));
    box->setText(text);
    // Setting the text leaves the cursor at its end, so a text wider than the box would show its
    // tail instead of its beginning.
    box->setCursorPosition(0);
    box->setAccessibleDescription(text);
}

} // namespace korvalen::report
