/*
 * Runs a program through posix_spawn and collects its standard output and error into a
 * ProcessResult. Each stream has a Channel, a pipe or pseudo-terminal, whose write end the child
 * receives through spawn file actions. The parent closes its own write ends right after spawning,
 * drains both channels until each closes, and only then waits for the exit status.
 * environmentWithoutLocale builds a variable list for options.environment.
 */
#include "Process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace quarrow::testing {
namespace {

// Where one of the program's output streams goes: a pipe, or a pseudo-terminal, whose
// master end is read here as a pipe's read end is.
class Channel {
public:
    // O_CLOEXEC keeps the parent's ends out of the child; the dup2 file actions give the child new
    // descriptors that do not inherit the flag.
    explicit Channel(bool terminal) {
        if (terminal) {
            openTerminal();
        } else if (::pipe2(fds_.data(), O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
    }
    // Because both ends close here, a throw anywhere in runProcess still releases every
    // descriptor.
    ~Channel() {
        closeRead();
        closeWrite();
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    int readEnd() const { return fds_[0]; }
    int writeEnd() const { return fds_[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

private:
    // The terminal passes bytes as they are written (raw mode: no LF to CR LF), so that what
    // the program writes arrives as it wrote it.
    void openTerminal() {
        fds_[0] = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fds_[0] < 0 || ::grantpt(fds_[0]) != 0 || ::unlockpt(fds_[0]) != 0) {
            throw std::runtime_error("cannot open a pseudo-terminal");
        }
        const char* name = ::ptsname(fds_[0]);
        // O_NOCTTY keeps the terminal from becoming the parent's controlling terminal.
        fds_[1] = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
        termios mode{};
        if (fds_[1] < 0 || ::tcgetattr(fds_[1], &mode) != 0) {
            throw std::runtime_error("cannot open a pseudo-terminal's other end");
        }
        ::cfmakeraw(&mode);
        if (::tcsetattr(fds_[1], TCSANOW, &mode) != 0) {
            throw std::runtime_error("cannot set a pseudo-terminal's mode");
        }
    }
    // Resetting to -1 makes a second close, such as the destructor's after closeWrite, do nothing.
    void closeEnd(std::size_t end) {
        if (fds_[end] >= 0) {
            ::close(fds_[end]);
            fds_[end] = -1;
        }
    }
    std::array<int, 2> fds_{-1, -1};
};

// Reads both channels until each is closed, so neither side can block the other. A
// terminal's master end reads as closed (EIO) once the program's ends are all closed.
void drain(Channel& out, Channel& err, ProcessResult& result, const ProcessOptions& options) {
    std::array<pollfd, 2> fds{pollfd{out.readEnd(), POLLIN, 0}, pollfd{err.readEnd(), POLLIN, 0}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    std::array<char, 65536> buffer{};
    // poll ignores entries whose fd is negative, so a closed channel drops out of the loop.
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("poll failed");
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // revents also reports hang-ups and errors; the read below then returns 0 or fails,
            // and the channel is closed.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[i]->append(buffer.data(), static_cast<std::size_t>(got));
                // Called after every chunk with the partial result, so a test can watch output as
                // it arrives.
                if (options.onOutput) {
                    options.onOutput(result);
                }
            } else if (got == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

// argv[0] is used as a path with no PATH search, and arguments must not be empty.
ProcessResult runProcess(const std::vector<std::string>& arguments, const ProcessOptions& options) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (options.environment) {
        for (const std::string& variable : *options.environment) {
            envp.push_back(const_cast<char*>(variable.c_str()));
        }
        envp.push_back(nullptr);
    }

    Channel out(options.stdoutTerminal);
    Channel err(options.stderrTerminal);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.stdoutFile) {
        // Opened without O_CREAT, so the file must already exist; out's pipe then goes unused and
        // reads end of file once the parent closes its write end.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.stdoutFile->c_str(), O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, out.writeEnd(), STDOUT_FILENO);
    }
    // With oneSharedPipe, err's write end is never given to the child, so err reads end of file as
    // soon as the parent closes it.
    posix_spawn_file_actions_adddup2(&actions, options.oneSharedPipe ? out.writeEnd() : err.writeEnd(),
                                     STDERR_FILENO);
    // Without a file, stdin is /dev/null, so the child never waits for input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, options.stdinFile.value_or("/dev/null").c_str(),
                                     O_RDONLY, 0);
    if (options.workingDirectory) {
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory->c_str());
    }
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), options.environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + arguments.front());
    }
    // Must come before drain: an open write end in the parent would keep each channel open and
    // drain would never finish.
    out.closeWrite();
    err.closeWrite();

    ProcessResult result;
    drain(out, err, result, options);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal reports -1.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> environmentWithoutLocale() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view text(*variable);
        // A variable without '=' counts as a name in full, since find returns npos.
        const std::string_view name = text.substr(0, text.find('='));
        if (!name.starts_with("LC_") && name != "LANG" && name != "LANGUAGE") {
            variables.emplace_back(text);
        }
    }
    return variables;
}

}  // namespace quarrow::testing
