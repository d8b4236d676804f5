#pragma once

// Writing a file so that a failure never leaves a half-written or missing file: the bytes go
// to a temporary file in the target's folder, which is flushed and renamed over the target
// only once complete. Failures throw velt::Error with the system's reason; the old file
// stays as it was. A target that exists and is not a regular file (a device, a FIFO) is
// written directly, since renaming over it would replace the device node. Errors carry the
// reason only; callers say which file.

#include <memory>

#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace velt {

class SafeSave {
public:
    explicit SafeSave(const QString& path); // opens the temporary file; throws
    ~SafeSave();                            // discards the temporary file unless committed
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;

    void write(QByteArrayView bytes); // all of it, or throws with the reason
    void commit();                    // flush and rename over the target; throws
    const QString& path() const { return m_path; }

private:
    [[noreturn]] void fail(const QString& reason);

    QString m_path;
    std::unique_ptr<QIODevice> m_file;
    bool m_direct = false;
    bool m_done = false;
};

// The whole file at once.
void saveFileSafely(const QString& path, QByteArrayView bytes);

} // namespace velt
