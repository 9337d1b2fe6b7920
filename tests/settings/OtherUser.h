// A second user of the lab machine, for the tests of what users share. Only root can act as
// another user: elsewhere these helpers report that they could not, and the tests skip.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvalen::test {

constexpr uid_t Nobody = 65534;

// Runs `script` with sh as the user nobody; false when it fails or cannot run so.
inline bool RunAsNobody(const QString &script)
{
    if (::geteuid() != 0)
        return false;
    QProcess sh;
    sh.start(QStringLiteral("setpriv"),
             {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
              QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"),
              script});
    return sh.waitForFinished() && sh.exitStatus() == QProcess::NormalExit && sh.exitCode() == 0;
}

// Runs `work` in a child process that is the user nobody, and hands back the text it returned;
// nullopt when the child could not become nobody or did not end normally.
inline std::optional<QString> AsNobody(const std::function<QString()> &work)
{
    if (::geteuid() != 0)
        return std::nullopt;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        ::close(pipe[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
            ::setresuid(Nobody, Nobody, Nobody) != 0)
            ::_exit(2);
        const QByteArray text = work().toUtf8();
        for (qsizetype done = 0; done < text.size();) {
            const ssize_t n = ::write(pipe[1], text.constData() + done, size_t(text.size() - done));
            if (n <= 0)
                ::_exit(3);
            done += n;
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return QString::fromUtf8(text);
}

} // namespace korvalen::test
