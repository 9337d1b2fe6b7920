// A scripted answerer for the message seam: records every message, prompt (with its title and
// the text its box proposes) and file dialog, and answers from queues the test fills (default:
// OK / Yes-No → the box's default button, prompts and dialogs cancelled).
#pragma once

#include "common/Seams.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace korvalen::test {

struct ShownMessage
{
    QString Prompt;
    int Codes = 0;
    QString Title;

    int Icon() const { return Codes & 0x70; }
    int Buttons() const { return Codes & 0x0F; }
    bool DefaultIsSecond() const { return (Codes & mb::DefaultButton2) != 0; }
};

class FakeMessages final : public MessageSeam
{
public:
    int Show(const QString &prompt, int codes, const QString &title) override;
    std::optional<QString> Prompt(const QString &prompt, const QString &title,
                                  const QString &defaultText) override;
    QString ChooseFile(const FileDialogRequest &request) override;

    // Answers, consumed in order.
    std::deque<int> Answers;
    // A null QString() answers "Cancel".
    std::deque<QString> PromptAnswers;
    std::deque<QString> FileAnswers;
    // The name filter each answered file dialog was left on; the first filter when none is left.
    std::deque<QString> FilterAnswers;
    // Runs while a message is "on screen" (for example to check the focus behind it).
    std::function<void(const ShownMessage &)> OnShow;

    QList<ShownMessage> Shown;
    QStringList Prompts;
    QStringList PromptTitles;
    QStringList PromptDefaults;
    QList<FileDialogRequest> Dialogs;

    QString LastPrompt() const { return Shown.isEmpty() ? QString() : Shown.last().Prompt; }
    void Clear();
};

} // namespace korvalen::test
