// velt-batch: the segment-file processing of the windows, from the command line.

#include <unistd.h>

#include <cstring>
#include <memory>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QLocale>

#include "BatchRun.h"

int main(int argc, char** argv)
{
    // Pictures are painted with Qt Gui, which needs a platform; velt-batch never shows a
    // window, so it draws offscreen unless told otherwise, with or without a display.
    bool picture = false;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        picture = picture || std::strcmp(argv[i], "--picture") == 0;
    if (picture && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        picture ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("VELT"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tolvane"));

    QFile out, err;
    out.open(STDOUT_FILENO, QIODevice::WriteOnly);
    // Unbuffered, so that the progress line shows while a pass runs.
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);

    // The bytes, not QCoreApplication::arguments(): that decodes a file name that is not valid
    // UTF-8 lossily, and the file could not be opened.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    // QLocale::system() follows LC_ALL, LC_NUMERIC and LANG.
    return velt::batch::runBatch(arguments, QLocale::system(), {out, err, isatty(STDERR_FILENO) == 1});
}
