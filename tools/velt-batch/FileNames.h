#pragma once

// The arguments whose bytes no QString gives back: on Linux a file name is any bytes, and Qt
// decodes one that is not valid UTF-8 lossily, so the file could not be opened. Such an
// argument reads as its readable name (its stray bytes as \xNN); a file it names is opened
// here by its bytes (O_PATH, so that permissions are still checked when Qt opens it) and
// handed to Qt as /proc/self/fd/N, and messages show the readable name again. An output is
// written under a temporary name in its folder and then moved to its own name, so the old
// file stays intact until the new one is complete.

#include <optional>
#include <utility>
#include <vector>

#include <sys/types.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace velt::batch {

// Valid UTF-8 decoded, each byte outside it as \xNN.
QString readableName(const QByteArray& bytes);

class FileNames {
public:
    FileNames() = default;
    FileNames(const FileNames&) = delete;
    FileNames& operator=(const FileNames&) = delete;
    ~FileNames(); // closes what it opened

    // Each argument's text; the bytes of those whose text does not give them back are kept.
    QStringList decode(const QList<QByteArray>& raw);

    // Make path one that Qt can open (unchanged for an ordinary name); false with the reason,
    // naming the file, when it cannot be reached.
    bool forReading(QString& path, QString& problem);
    bool forWriting(QString& path, QString& problem);

    // The companion colour file beside an input opened by its bytes (the import looks beside
    // /proc/self/fd/N), as a path Qt can open, when there is one.
    std::optional<QString> companionOf(const QString& path);

    // Moves a written output to its own name; the reason when that fails.
    std::optional<QString> finishOutput();

    // text with every path handed to Qt replaced by the name the user gave.
    QString shown(QString text) const;

private:
    QString adopt(int fd, const QString& name);
    void remember(const QString& path, const QString& name);

    QHash<QString, QByteArray> m_bytes;  // readable name -> the argument's bytes
    QHash<QString, QByteArray> m_inputs; // path handed to Qt -> the input's bytes
    std::vector<std::pair<QString, QString>> m_shown; // path handed to Qt -> name shown
    std::vector<int> m_fds;
    int m_outDir = -1;
    QByteArray m_outTemp, m_outBase;
    std::optional<mode_t> m_outMode;
};

} // namespace velt::batch
