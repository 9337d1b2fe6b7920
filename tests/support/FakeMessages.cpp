/*
 * Records each call before answering it from the front of a queue, so answers pair with calls
 * purely by order.
 */
#include "support/FakeMessages.h"

namespace korvalen::test {

int FakeMessages::Show(const QString &prompt, int codes, const QString &title)
{
    const ShownMessage shown{prompt, codes, title};
    Shown.append(shown);
    // The hook runs before the queue is read, so it can still push this message's answer.
    if (OnShow)
        OnShow(shown);
    if (!Answers.empty()) {
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    // The mask drops the icon and default-button bits, so YesNo + Question + DefaultButton2 still
    // matches and gives No.
    if ((codes & 0x0F) == mb::YesNo)
        return (codes & mb::DefaultButton2) ? mb::No : mb::Yes;
    return mb::Ok;
}

std::optional<QString> FakeMessages::Prompt(const QString &prompt, const QString &title,
                                            const QString &defaultText)
{
    Prompts.append(prompt);
    PromptTitles.append(title);
    PromptDefaults.append(defaultText);
    if (PromptAnswers.empty())
        return std::nullopt;
    const QString answer = PromptAnswers.front();
    PromptAnswers.pop_front();
    if (answer.isNull())
        return std::nullopt;
    return answer;
}

QString FakeMessages::ChooseFile(const FileDialogRequest &request)
{
    Dialogs.append(request);
    if (FileAnswers.empty())
        return QString();
    const QString answer = FileAnswers.front();
    FileAnswers.pop_front();
    // A dialog without a queued file has already returned, leaving the caller's filter untouched
    // and using up no FilterAnswers entry.
    if (request.chosenFilter) {
        *request.chosenFilter = request.nameFilters.value(0);
        if (!FilterAnswers.empty()) {
            *request.chosenFilter = FilterAnswers.front();
            FilterAnswers.pop_front();
        }
    }
    return answer;
}

void FakeMessages::Clear()
{
    // Only the records go; unused answers and OnShow stay.
    Shown.clear();
    Prompts.clear();
    PromptTitles.clear();
    PromptDefaults.clear();
    Dialogs.clear();
}

} // namespace korvalen::test
