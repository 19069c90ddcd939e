#pragma once

#include <QString>

// What the client knows of the operating system, read once when the object is made. On Linux:
// the distribution's name, the kernel release and its version numbers; there is no Windows
// version code, so OS is 0.
class clsHPX_OperatingSystem
{
public:
    // The running system.
    clsHPX_OperatingSystem();
    // From an os-release file and a kernel release text.
    clsHPX_OperatingSystem(const QString &osReleaseFile, const QString &kernelRelease);

    qint32 OS() const { return 0; }
    QString Name() const { return m_name; }
    QString Description() const { return (m_name + QLatin1Char(' ') + m_suite).trimmed(); }
    QString Suite() const { return m_suite; }
    // Major, ".", minor with two digits, ".", patch level with four digits: 6.01.0018.
    QString Build() const { return m_build; }

private:
    QString m_name;
    QString m_suite;
    QString m_build;
};
