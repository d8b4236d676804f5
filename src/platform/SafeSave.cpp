/*
 * Writes a file through a temporary copy that replaces the target only on commit, or straight into
 * the target when it exists but is neither a regular file nor a folder. The constructor picks the
 * mode and opens the device, write pushes bytes until all are taken, and commit flushes and
 * finishes. Once fail or commit has run, m_done keeps the destructor from cancelling a second
 * time.
 */
#include "platform/SafeSave.h"

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/Error.h"

namespace velt {

namespace {

// The system's words for the last failure; Qt's own text is a fallback, since after a
// short write it can only say "Unknown error".
QString reasonOf(const QIODevice& file, int err)
{
    // errno is cleared before each call, so a nonzero value here comes from that call and not an
    // earlier one.
    if (err != 0)
        return qt_error_string(err);
    const QString text = file.errorString();
    return text.isEmpty() ? QStringLiteral("Write error") : text;
}

} // namespace

SafeSave::SafeSave(const QString& path) : m_path(path)
{
    const QFileInfo info(path);
    m_direct = info.exists() && !info.isFile() && !info.isDir();
    if (m_direct) {
        auto file = std::make_unique<QFile>(path);
        errno = 0;
        // Unbuffered sends each write straight to the device, so a failure shows up in write
        // rather than later.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw Error(reasonOf(*file, errno));
        m_file = std::move(file);
        return;
    }
    auto file = std::make_unique<QSaveFile>(path);
    errno = 0;
    if (!file->open(QIODevice::WriteOnly))
        throw Error(reasonOf(*file, errno));
    m_file = std::move(file);
}

SafeSave::~SafeSave()
{
    if (!m_done && !m_direct)
        static_cast<QSaveFile*>(m_file.get())->cancelWriting();
}

void SafeSave::fail(const QString& reason)
{
    if (!m_direct)
        static_cast<QSaveFile*>(m_file.get())->cancelWriting();
    m_done = true;
    throw Error(reason);
}

void SafeSave::write(QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = m_file->write(bytes.data() + done, bytes.size() - done);
        // fail never returns, so a failed write never adds to done.
        if (n <= 0)
            fail(reasonOf(*m_file, errno));
        done += n;
    }
}

void SafeSave::commit()
{
    errno = 0;
    if (m_direct) {
        auto* file = static_cast<QFile*>(m_file.get());
        if (!file->flush())
            fail(reasonOf(*file, errno));
        file->close();
        m_done = true;
        return;
    }
    auto* file = static_cast<QSaveFile*>(m_file.get());
    // Buffered bytes reach the disk here: a full disk shows up now, not after the rename.
    if (!file->flush())
        fail(reasonOf(*file, errno));
    errno = 0;
    // A failed commit leaves no temporary file to cancel, so m_done is set before the throw to
    // keep the destructor quiet.
    if (!file->commit()) {
        m_done = true;
        throw Error(reasonOf(*file, errno));
    }
    m_done = true;
}

void saveFileSafely(const QString& path, QByteArrayView bytes)
{
    SafeSave save(path);
    save.write(bytes);
    save.commit();
}

} // namespace velt
