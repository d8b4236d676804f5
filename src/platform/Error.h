#pragma once

// The one exception the program throws: a failure that ends the running command and whose
// message is shown to the user as it stands ("File is empty", the system's reason, ...).

#include <new>
#include <stdexcept>

#include <QString>

namespace velt {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Runs a command; what it throws becomes the message to show the user (empty: it succeeded).
template <typename F> QString failureOf(F&& f)
{
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Not enough memory to finish this command.");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
    return {};
}

} // namespace velt
