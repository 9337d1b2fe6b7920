// The real message seam and the window helpers, on the offscreen platform: the codes pick the
// box's buttons, icon and default button, and the answer comes back as the pressed button's code.
#include "widgets/MessageBoxes.h"
#include "measurefile/RecordFiles.h"
#include "support/TestDir.h"
#include "widgets/WindowHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace korvalen {
namespace {

struct BoxSeen
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // in the order they were added
    QString defaultButton;
};

// Shows the box through the seam, notes what it shows and presses the button named `press`
// (an empty name presses Escape).
int ShowAndPress(int codes, const QString &press, BoxSeen &seen)
{
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons.append(b->text());
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
        if (press.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == press)
                b->click();
        }
    });
    MessageBoxes boxes;
    return ShowMessage(boxes, QStringLiteral("Are you sure you want to exit?"), codes);
}

TEST(MessageBoxes, CodesChooseButtonsIconAndDefault)
{
    const struct
    {
        int codes;
        QStringList buttons;
        QMessageBox::Icon icon;
        QString defaultButton, press;
        int result;
    } cases[] = {
        {mb::OkOnly, {"OK"}, QMessageBox::NoIcon, "OK", "OK", mb::Ok},
        {mb::Exclamation, {"OK"}, QMessageBox::Warning, "OK", "OK", mb::Ok},
        {mb::Information, {"OK"}, QMessageBox::Information, "OK", "OK", mb::Ok},
        {mb::Critical, {"OK"}, QMessageBox::Critical, "OK", "OK", mb::Ok},
        {mb::YesNo + mb::Question, {"&Yes", "&No"}, QMessageBox::Question, "&Yes", "&Yes", mb::Yes},
        {mb::YesNo + mb::Question + mb::DefaultButton2,
         {"&Yes", "&No"},
         QMessageBox::Question,
         "&No",
         "&No",
         mb::No},
        {mb::YesNo + mb::Exclamation + mb::DefaultButton2,
         {"&Yes", "&No"},
         QMessageBox::Warning,
         "&No",
         "", // Escape: the box has no Cancel, so it answers No
         mb::No},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codes);
        BoxSeen seen;
        EXPECT_EQ(ShowAndPress(c.codes, c.press, seen), c.result);
        EXPECT_EQ(seen.title, QStringLiteral("Four Channel Data Acquisition"));
        EXPECT_EQ(seen.text, QStringLiteral("Are you sure you want to exit?"));
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.defaultButton, c.defaultButton);
    }
}

// A notice that must not stop the work behind it: Show returns at once, the box stays on
// screen without blocking, and the next notice takes its place instead of adding a box.
TEST(MessageBoxes, ModelessNoticeReturnsAtOnceAndIsReplaced)
{
    MessageBoxes boxes;
    const auto notices = [] {
        QList<QMessageBox *> shown;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                shown.append(box);
        }
        return shown;
    };
    EXPECT_EQ(boxes.Show(QStringLiteral("first"), mb::OkOnly | mb::Modeless, ProgramTitle), mb::Ok);
    EXPECT_EQ(boxes.Show(QStringLiteral("second"), mb::OkOnly | mb::Modeless, ProgramTitle),
              mb::Ok);
    const QList<QMessageBox *> shown = notices();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown[0]->isModal());
    EXPECT_EQ(shown[0]->text(), QStringLiteral("second"));
    EXPECT_EQ(shown[0]->windowTitle(), ProgramTitle);
    shown[0]->button(QMessageBox::Ok)->click();
    QApplication::processEvents();
    EXPECT_TRUE(notices().isEmpty());
}

struct DialogSeen
{
    QString title, typedBefore, suffix, folder;
    QStringList filters;
    bool native = true;
    QString question;       // the dialog's own overwrite question; empty when none came
    bool stillOpen = false; // after the question was answered
};

// The real save or open dialog through ChooseDataFile: notes what it shows, types `typed` into
// its file-name box and presses Enter (nothing typed: cancels at once); answers an overwrite
// question with `answer`; cancels the dialog when it is still open after that.
std::string DriveDataFileDialog(int channels, bool save, const QString &folder,
                                const QString &typed, QMessageBox::StandardButton answer,
                                DialogSeen &seen)
{
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        seen.title = dialog->windowTitle();
        seen.typedBefore = name->text();
        seen.suffix = dialog->defaultSuffix();
        seen.folder = dialog->directory().absolutePath();
        seen.filters = dialog->nameFilters();
        seen.native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        if (typed.isEmpty()) {
            dialog->reject();
            return;
        }

        name->selectAll();
        QTest::keyClicks(name, typed);
        if (QCompleter *completer = name->completer())
            completer->popup()->hide(); // Enter goes to the box, not to a suggestion
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            EXPECT_EQ(box->parentWidget(), dialog);
            seen.question = box->text();
            box->button(answer)->click();
        });
        QTest::keyClick(name, Qt::Key_Return);
        seen.stillOpen = dialog->isVisible();
        if (seen.stillOpen)
            dialog->reject();
    });
    MessageBoxes boxes;
    QString measurementFolder = folder;
    return measure::ChooseDataFile(boxes, channels, save, measurementFolder).toStdString();
}

TEST(MessageBoxes, RealFileDialogGetsThePresets)
{
    test::TestDir dir;
    for (const int channels : {4, 8}) {
        const QString suffix = channels == 4 ? QStringLiteral("4ch") : QStringLiteral("8ch");
        for (const bool save : {true, false}) {
            SCOPED_TRACE(channels * 10 + save);
            DialogSeen seen;
            DriveDataFileDialog(channels, save, dir.Path(), QString(), QMessageBox::No, seen);
            EXPECT_EQ(seen.title,
                      save ? QStringLiteral("Save File As") : QStringLiteral("Open File"));
            EXPECT_EQ(seen.typedBefore, QStringLiteral("*.") + suffix);
            EXPECT_EQ(seen.suffix, suffix);
            EXPECT_EQ(seen.folder, QFileInfo(dir.Path()).absoluteFilePath());
            EXPECT_EQ(seen.filters,
                      QStringList({QStringLiteral("Measurement Files (*.%1)").arg(suffix),
                                   QStringLiteral("All Files (*)")}));
            EXPECT_FALSE(seen.native);
        }
    }
}

// Regression: the dialog checked for an existing file under the name as typed, and ".4ch" was
// added only afterwards, so typing "run1" replaced run1.4ch without a question.
TEST(MessageBoxes, RealSaveDialogAsksBeforeReplacingTheFileNamedWithoutItsExtension)
{
    test::TestDir dir;
    const QString existing = dir.File(QStringLiteral("run1.4ch"));
    test::TestDir::WriteBytes(existing, "old recording\r\n");

    DialogSeen seen;
    EXPECT_EQ(
        DriveDataFileDialog(4, true, dir.Path(), QStringLiteral("run1"), QMessageBox::No, seen),
        "");
    EXPECT_TRUE(seen.question.contains(QStringLiteral("run1.4ch"))) << seen.question.toStdString();
    EXPECT_TRUE(seen.stillOpen);
    EXPECT_EQ(test::TestDir::ReadBytes(existing), QByteArray("old recording\r\n"));

    seen = {};
    EXPECT_EQ(
        DriveDataFileDialog(4, true, dir.Path(), QStringLiteral("run1"), QMessageBox::Yes, seen),
        existing.toStdString());
    EXPECT_FALSE(seen.question.isEmpty());

    // A new name asks nothing and comes back with its extension.
    seen = {};
    EXPECT_EQ(
        DriveDataFileDialog(4, true, dir.Path(), QStringLiteral("run2"), QMessageBox::No, seen),
        dir.File(QStringLiteral("run2.4ch")).toStdString());
    EXPECT_TRUE(seen.question.isEmpty());
}

// The save dialog opens in the asked folder with the proposed name filled in, and hands back
// the full name; a name typed without extension gets the default one.
TEST(MessageBoxes, SaveDialogProposesTheName)
{
    QTemporaryDir dir;
    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save CSV As");
    request.folder = dir.path();
    request.initialName = QStringLiteral("soil.csv");
    request.defaultSuffix = QStringLiteral("csv");
    request.nameFilters = {QStringLiteral("CSV Files (*.csv)")};
    for (const QString &typed : {QString(), QStringLiteral("table")}) {
        QStringList proposed;
        QString title;
        bool answered = false;
        // The dialog may show only after a few turns of its loop: look for it until it does.
        // One still open after the answer is cancelled, so that a fault fails instead of hanging.
        QTimer finder;
        QObject::connect(&finder, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(w);
                // Typing needs the name box's focus, which comes with the activation.
                if (!dialog || !dialog->isVisible() || !QApplication::focusWidget() ||
                    QApplication::focusWidget()->window() != dialog)
                    continue;
                if (answered) {
                    QMetaObject::invokeMethod(dialog, "reject");
                    return;
                }
                answered = true;
                title = dialog->windowTitle();
                proposed = dialog->selectedFiles();
                // The name box has the focus with the proposal selected: typing replaces it.
                if (!typed.isEmpty())
                    QTest::keyClicks(QApplication::focusWidget(), typed);
                QMetaObject::invokeMethod(dialog, "accept");
                return;
            }
        });
        finder.start(10);
        MessageBoxes boxes;
        const QString chosen = boxes.ChooseFile(request);
        EXPECT_EQ(title, request.title);
        EXPECT_EQ(proposed.join('|').toStdString(), dir.filePath("soil.csv").toStdString());
        EXPECT_EQ(chosen.toStdString(),
                  dir.filePath(typed.isEmpty() ? "soil.csv" : "table.csv").toStdString());
    }
}

TEST(WindowHelpers, TabStopsGoOnlyToTextBoxes)
{
    QPlainTextEdit text;
    SetTabStops({99, 8, 12}, &text); // entry 0 is not a column
    const QList<QTextOption::Tab> tabs = text.document()->defaultTextOption().tabs();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_GT(tabs[0].position, 0.0);
    EXPECT_GT(tabs[1].position, tabs[0].position);

    QComboBox combo;
    SetTabStops({0, 8}, &combo); // no text box: nothing happens
}

TEST(WindowHelpers, WaitHandlesPendingEvents)
{
    for (int ms : {0, 5}) {
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        WaitMilliseconds(ms);
        EXPECT_TRUE(ran) << ms;
    }
}

} // namespace
} // namespace korvalen
