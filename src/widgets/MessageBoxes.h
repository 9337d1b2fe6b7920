// The real message seam: Qt's message box, prompt box and file dialogs, with the system beep.
#pragma once

#include "common/Seams.h"

#include <QMessageBox>
#include <QPointer>

class QWidget;

namespace korvalen {

class MessageBoxes final : public MessageSeam
{
public:
    int Show(const QString &prompt, int codes, const QString &title) override;
    std::optional<QString> Prompt(const QString &prompt, const QString &title,
                                  const QString &defaultText) override;
    QString ChooseFile(const FileDialogRequest &request) override;

private:
    QPointer<QMessageBox> notice_; // the modeless notice on screen, if any
};

} // namespace korvalen
