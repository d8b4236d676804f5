/*
 * Each call records itself in asked first, then answers from the front of its queue; an empty
 * queue or unset callback gives No or Cancel.
 */
#include "platform/ScriptedDialogs.h"

namespace velt {

void ScriptedDialogs::message(const QString& text)
{
    asked.push_back({Asked::Message, text, {}});
    if (onMessage)
        onMessage(text);
}

bool ScriptedDialogs::question(const QString& text, QuestionKind)
{
    asked.push_back({Asked::Question, text, {}});
    // Without a queued answer the question reads as No.
    if (answers.empty())
        return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

// Only the caption is recorded; prompt and value are ignored.
std::optional<QString> ScriptedDialogs::inputQuery(const QString& caption, const QString&, const QString&)
{
    asked.push_back({Asked::Input, caption, {}});
    if (inputs.empty())
        return std::nullopt;
    auto a = inputs.front();
    inputs.pop_front();
    return a;
}

// Open and save draw from the same files queue, so a test queues choices in the order the dialogs
// come.
std::optional<FileChoice> ScriptedDialogs::openFile(const FileDialogOptions& options)
{
    asked.push_back({Asked::Open, options.title, options});
    if (files.empty())
        return std::nullopt;
    auto a = files.front();
    files.pop_front();
    return a;
}

std::optional<FileChoice> ScriptedDialogs::saveFile(const FileDialogOptions& options)
{
    asked.push_back({Asked::Save, options.title, options});
    if (files.empty())
        return std::nullopt;
    auto a = files.front();
    files.pop_front();
    return a;
}

bool ScriptedDialogs::print(QPrinter& printer)
{
    asked.push_back({Asked::Print, {}, {}});
    // Without onPrint the print dialog reads as cancelled.
    return onPrint && onPrint(printer);
}

// Message texts in the order they were shown.
std::vector<QString> ScriptedDialogs::messages() const
{
    std::vector<QString> out;
    for (const Asked& a : asked)
        if (a.kind == Asked::Message)
            out.push_back(a.text);
    return out;
}

} // namespace velt
