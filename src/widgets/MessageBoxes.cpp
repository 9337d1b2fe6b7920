#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace korvalen {

namespace {

QWidget *ActiveParent()
{
    return QApplication::activeWindow();
}

} // namespace

namespace {

QMessageBox::Icon IconOf(int codes)
{
    switch (codes & 0x70) {
    case mb::Critical:
        return QMessageBox::Critical;
    case mb::Question:
        return QMessageBox::Question;
    case mb::Exclamation:
        return QMessageBox::Warning;
    case mb::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int MessageBoxes::Show(const QString &prompt, int codes, const QString &title)
{
    if (!(codes & mb::Silent))
        QApplication::beep();
    if (codes & mb::Modeless) {
        // One notice at a time: a new one takes the place of the one still on screen, so an
        // unattended run does not pile up boxes.
        if (!notice_) {
            notice_ = new QMessageBox(ActiveParent());
            notice_->setAttribute(Qt::WA_DeleteOnClose);
            notice_->setModal(false);
            notice_->setStandardButtons(QMessageBox::Ok);
            notice_->setDefaultButton(QMessageBox::Ok);
        }
        notice_->setWindowTitle(title);
        notice_->setText(prompt);
        notice_->setIcon(IconOf(codes));
        notice_->show();
        notice_->raise();
        return mb::Ok;
    }
    QMessageBox box(ActiveParent());
    box.setWindowTitle(title);
    box.setText(prompt);
    box.setIcon(IconOf(codes));
    if ((codes & 0x0F) == mb::YesNo) {
        QPushButton *yes = box.addButton(QMessageBox::Yes);
        QPushButton *no = box.addButton(QMessageBox::No);
        yes->setText(QStringLiteral("&Yes"));
        no->setText(QStringLiteral("&No"));
        box.setDefaultButton((codes & mb::DefaultButton2) ? no : yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? mb::Yes : mb::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
    return mb::Ok;
}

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
    // Qt's own dialog on every desktop, so that the overwrite question and the added extension
    // behave alike everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(request.nameFilters);
    // The dialog adds the extension before it checks for an existing file: "run1" must ask
    // before it replaces run1.4ch.
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    if (!dialog.exec() || dialog.selectedFiles().isEmpty())
        return QString();
    if (request.chosenFilter)
        *request.chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

} // namespace korvalen
