#pragma once

// A file named on the command line (the desktop's "Open with VELT") is opened as if chosen in
// File > Open...: the first open dialog is answered with it, every other dialog is the real one.

#include <optional>
#include <utility>

#include "platform/Dialogs.h"

namespace velt {

class CommandLineOpen : public Dialogs {
public:
    CommandLineOpen(Dialogs& real, QString path) : m_real(real), m_path(std::move(path)) {}
    void message(const QString& text) override { m_real.message(text); }
    bool question(const QString& text, QuestionKind kind) override { return m_real.question(text, kind); }
    std::optional<QString> inputQuery(const QString& caption, const QString& prompt, const QString& value) override
    {
        return m_real.inputQuery(caption, prompt, value);
    }
    std::optional<FileChoice> openFile(const FileDialogOptions& options) override
    {
        if (m_path.isEmpty())
            return m_real.openFile(options);
        FileChoice choice;
        choice.path = std::exchange(m_path, QString());
        return choice;
    }
    std::optional<FileChoice> saveFile(const FileDialogOptions& options) override { return m_real.saveFile(options); }
    bool print(QPrinter& printer) override { return m_real.print(printer); }

private:
    Dialogs& m_real;
    QString m_path;
};

} // namespace velt
