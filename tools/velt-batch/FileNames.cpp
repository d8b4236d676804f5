/*
 * Lets the run open files whose names, as the system passed them, are bytes that do not survive
 * conversion to QString. decode gives such a name a readable text and keeps its bytes. forReading,
 * forWriting and companionOf open those bytes themselves and hand back a /proc/self/fd path that
 * Qt can open, and they record it so that shown() puts the typed name back into messages. An
 * output named this way is first written to a temporary file in the target's folder, which
 * finishOutput renames over the target. The descriptors stay open until destruction, so the
 * returned paths stay valid for the whole run.
 */
#include "FileNames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArrayView>
#include <QCoreApplication>
#include <QFile>
#include <QSet>

#include "platform/CodePage.h"

namespace velt::batch {

QString readableName(const QByteArray& bytes)
{
    QString out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto b = uchar(bytes[i]);
        // Length of the UTF-8 sequence from its lead byte; a continuation or invalid lead byte
        // gives 0. A lone 0xE9 with too few or bad followers is escaped as \xE9 and the scan moves
        // on one byte.
        const int n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n > 0 && i + n <= bytes.size() && isValidUtf8(QByteArrayView(bytes).sliced(i, n))) {
            out += QString::fromUtf8(bytes.constData() + i, n);
            i += n;
        } else {
            out += QStringLiteral("\\x") + QString::number(b, 16).toUpper().rightJustified(2, u'0');
            ++i;
        }
    }
    return out;
}

FileNames::~FileNames()
{
    for (int fd : m_fds)
        ::close(fd);
}

QStringList FileNames::decode(const QList<QByteArray>& raw)
{
    QStringList texts;
    QSet<QString> plain;
    for (const QByteArray& bytes : raw) {
        QString text = QFile::decodeName(bytes);
        // Only a name whose bytes round-trip unchanged is plain; any other name gets the escaped
        // text and its bytes are kept under it.
        if (QFile::encodeName(text) == bytes) {
            plain.insert(text);
        } else {
            text = readableName(bytes);
            m_bytes.insert(text, bytes);
        }
        texts << text;
    }
    // The same text also typed as it reads: taken as typed.
    for (const QString& text : plain)
        m_bytes.remove(text);
    return texts;
}

bool FileNames::forReading(QString& path, QString& problem)
{
    const auto it = m_bytes.constFind(path);
    if (it == m_bytes.constEnd())
        return true;
    // O_PATH only pins the file. Opening /proc/self/fd/N later reopens it through this descriptor,
    // so Qt never needs the raw bytes.
    const int fd = ::open(it->constData(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        problem = path + QStringLiteral(": ") + qt_error_string(errno);
        return false;
    }
    const QString name = path;
    path = adopt(fd, name);
    // Keyed by the returned /proc path, because companionOf is later called with that path and
    // needs the raw bytes to build the companion's name.
    m_inputs.insert(path, *it);
    return true;
}

bool FileNames::forWriting(QString& path, QString& problem)
{
    const auto it = m_bytes.constFind(path);
    if (it == m_bytes.constEnd())
        return true;
    const QByteArray raw = *it;
    const QString name = path;
    const auto fail = [&](int err) {
        problem = name + QStringLiteral(": ") + qt_error_string(err);
        return false;
    };
    struct stat st {};
    const bool exists = ::stat(raw.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return fail(EISDIR);
    if (exists && !S_ISREG(st.st_mode)) { // a device or a FIFO: written directly
        const int fd = ::open(raw.constData(), O_PATH | O_CLOEXEC);
        if (fd < 0)
            return fail(errno);
        path = adopt(fd, name);
        return true;
    }
    const qsizetype slash = raw.lastIndexOf('/');
    // For example, "out.csv" gives ".", "/out.csv" gives "/" and "a/out.csv" gives "a".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : raw.left(slash);
    const int dir = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return fail(errno);
    static std::atomic<int> serial{0};
    m_outDir = dir;
    m_outBase = raw.mid(slash + 1);
    // Unique per process and per call, for example ".velt-batch-4242-1.part".
    m_outTemp = QByteArray(".velt-batch-") + QByteArray::number(QCoreApplication::applicationPid()) + '-'
                + QByteArray::number(++serial) + ".part";
    // The permission bits of an existing target are kept so that the file replacing it gets them
    // too.
    m_outMode = exists ? std::optional<mode_t>(st.st_mode & 07777) : std::nullopt;
    const QString folderPath = adopt(dir, slash < 0 ? QStringLiteral(".") : readableName(folder));
    path = folderPath + u'/' + QString::fromLatin1(m_outTemp);
    remember(path, name);
    return true;
}

std::optional<QString> FileNames::companionOf(const QString& path)
{
    const auto it = m_inputs.constFind(path);
    if (it == m_inputs.constEnd())
        return std::nullopt;
    const qsizetype slash = it->lastIndexOf('/');
    const qsizetype dot = it->lastIndexOf('.');
    // "dir/kit.txt" gives "dir/kit.cds". A dot right after the slash, as in "dir/.hidden", is no
    // extension, so that name gives "dir/.hidden.cds".
    const QByteArray raw = (dot > slash + 1 ? it->left(dot) : *it) + ".cds";
    const int fd = ::open(raw.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    return adopt(fd, readableName(raw));
}

std::optional<QString> FileNames::finishOutput()
{
    if (m_outDir < 0)
        return std::nullopt;
    if (m_outMode)
        ::fchmodat(m_outDir, m_outTemp.constData(), *m_outMode, 0);
    // On failure, errno is saved before unlinkat can change it, and the temporary file is removed.
    if (::renameat(m_outDir, m_outTemp.constData(), m_outDir, m_outBase.constData()) != 0) {
        const int err = errno;
        ::unlinkat(m_outDir, m_outTemp.constData(), 0);
        return qt_error_string(err);
    }
    return std::nullopt;
}

QString FileNames::shown(QString text) const
{
    // m_shown is kept longest path first by remember.
    for (const auto& [path, name] : m_shown)
        text.replace(path, name);
    return text;
}

QString FileNames::adopt(int fd, const QString& name)
{
    m_fds.push_back(fd);
    const QString path = QStringLiteral("/proc/self/fd/") + QString::number(fd);
    remember(path, name);
    return path;
}

void FileNames::remember(const QString& path, const QString& name)
{
    m_shown.emplace_back(path, name);
    // Longest first, so that /proc/self/fd/1 is not replaced inside /proc/self/fd/12.
    std::stable_sort(m_shown.begin(), m_shown.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

} // namespace velt::batch
