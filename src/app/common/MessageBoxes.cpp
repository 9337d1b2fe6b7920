/*
 * Asks the user through modal dialogs: a message with buttons, a line of text or a file name. Each
 * call builds its dialog over the active window, blocks until it is closed and hands back a plain
 * value, so callers handle no widgets.
 */
#include "app/common/MessageBoxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace korvalen {

namespace {

// Null when none of the program's windows is active; the dialog then opens without a parent.
QWidget *ActiveParent()
{
    return QApplication::activeWindow();
}

} // namespace

int MessageBoxes::Show(const QString &prompt, int codes, const QString &title)
{
    QApplication::beep();
    QMessageBox box(ActiveParent());
    box.setWindowTitle(title);
    box.setText(prompt);
    switch (codes & 0x70) {
    case mb::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case mb::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case mb::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case mb::Information:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    // The low four bits choose the buttons, apart from the icon bits above; a choice other than
    // YesNo gets a lone OK.
    if ((codes & 0x0F) == mb::YesNo) {
        QPushButton *yes = box.addButton(QMessageBox::Yes);
        QPushButton *no = box.addButton(QMessageBox::No);
        yes->setText(QStringLiteral("&Yes"));
        no->setText(QStringLiteral("&No"));
        box.setDefaultButton((codes & mb::DefaultButton2) ? no : yes);
        // Makes Escape or closing the box count as No, so that dismissing it does not confirm.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? mb::Yes : mb::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return mb::Ok;
}

// An empty optional means cancelled; an accepted empty line comes back as an empty string.
std::optional<QString> MessageBoxes::Prompt(const QString &prompt, const QString &title,
                                            const QString &defaultText)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(ActiveParent(), title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString MessageBoxes::ChooseFile(const FileDialogRequest &request)
{
    QFileDialog dialog(ActiveParent(), request.title, request.folder);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening may not.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.nameFilters);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A proposed name is filled in; a pattern ("*.4ch") is only what the filter shows already.
    if (!request.initialName.isEmpty() && !request.initialName.contains(QLatin1Char('*')))
        dialog.selectFile(request.initialName);
    // Cancelling gives an empty string, which callers have to check before using the path.
    if (!dialog.exec() || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace korvalen
