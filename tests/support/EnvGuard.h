#pragma once
// Sets an environment variable for a test and puts back what was there before.
#include <QByteArray>
#include <QtGlobal>

#include <optional>

class EnvGuard {
public:
    explicit EnvGuard(const char *name) : m_Name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_Old = qgetenv(name);
    }
    ~EnvGuard() {
        if (m_Old)
            qputenv(m_Name, *m_Old);
        else
            qunsetenv(m_Name);
    }
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;
    void Set(const QByteArray &value) const { qputenv(m_Name, value); }
    void Unset() const { qunsetenv(m_Name); }

private:
    const char *m_Name;
    std::optional<QByteArray> m_Old;
};
