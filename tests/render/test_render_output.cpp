// ormelin-render's outputs opened as the kernel opens the name given: a link written through by the
// kernel's rules, a FIFO or a device written as a stream and never replaced, names kept byte for byte,
// and a write that failed reported with the system's reason. The renderer runs as a child process,
// started here with raw bytes for its arguments, which a QStringList could not carry.
#include <gtest/gtest.h>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <linux/securebits.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ProjectProgram.h"

extern char** environ;

namespace {

using Strings = std::vector<std::string>;

struct Child {
    std::string Input;                 // its standard input
    const char* Locale = "C.UTF-8";    // LC_ALL
    std::string Output;                // a file its standard output goes to, else it is kept
    rlim_t FileLimit = RLIM_INFINITY;  // the bytes a file it writes may hold
    bool WithoutPrivileges = false;    // root that permissions hold for: no capability after exec
};

struct Ran {
    int Exit = -1;  // -1 when it crashed or did not finish
    std::string Out, Err;
};

std::string Contents(int descriptor) {
    std::string bytes;
    char buffer[65536];
    lseek(descriptor, 0, SEEK_SET);
    for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

std::string Contents(const std::string& file) {
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return "(missing)";
    std::string bytes = Contents(descriptor);
    close(descriptor);
    return bytes;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

Ran Renderer(const Strings& arguments, const Child& child = {}, int seconds = 60) {
    Strings command;
    for (const QString& part : QString::fromUtf8(ORMELIN_EMULATOR).split(' ', Qt::SkipEmptyParts))
        command.push_back(part.toStdString());
    // execve takes a path, not a name to look for: a cross build's emulator is found on PATH here.
    if (!command.empty() && command[0].find('/') == std::string::npos)
        command[0] = QStandardPaths::findExecutable(QString::fromStdString(command[0])).toStdString();
    command.push_back(RendererPath().toStdString());
    command.insert(command.end(), arguments.begin(), arguments.end());
    Strings environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "QT_QPA_PLATFORM" && name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "LC_ALL")
            environment.push_back(entry);
    }
    environment.push_back(std::string("LC_ALL=") + child.Locale);
    std::vector<char*> argv, envp;
    for (std::string& part : command) argv.push_back(part.data());
    for (std::string& entry : environment) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const int in = memfd_create("input", MFD_CLOEXEC), err = memfd_create("error", MFD_CLOEXEC);
    const int out =
        child.Output.empty() ? memfd_create("output", MFD_CLOEXEC) : open(child.Output.c_str(), O_WRONLY | O_CLOEXEC);
    Ran run;
    if (in < 0 || out < 0 || err < 0 ||
        write(in, child.Input.data(), child.Input.size()) != static_cast<ssize_t>(child.Input.size())) {
        ADD_FAILURE() << "no descriptors for the child: " << std::strerror(errno);
        return run;
    }
    lseek(in, 0, SEEK_SET);
    const pid_t pid = fork();
    if (pid == 0) {  // only calls that are safe between fork and exec
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        if (child.FileLimit != RLIM_INFINITY) {
            const rlimit limit = {child.FileLimit, child.FileLimit};
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead of ending the process
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        if (child.WithoutPrivileges && prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    for (int waited = 0; pid > 0 && waited < seconds * 100 && !ended; ++waited) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) usleep(10000);
    }
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "ormelin-render did not finish in " << seconds << " s";
    } else if (pid > 0 && WIFEXITED(status)) {
        run.Exit = WEXITSTATUS(status);
    }
    if (child.Output.empty()) run.Out = Contents(out);
    run.Err = Contents(err);
    for (int descriptor : {in, out, err}) close(descriptor);
    return run;
}

// A picture, a sweep's frame and an animation: each output goes the same way.
struct Output {
    const char* What;
    Strings Arguments;
    std::string Ending;
};
const Output Outputs[] = {
    {"a picture", {"--horizontal", "45"}, ".png"},
    {"a sweep's frame", {"--sweep", "horizontal", "45", "45", "1"}, ".ppm"},
    {"an animation", {"--sweep", "horizontal", "45", "47", "1"}, ".webp"},
};

class RenderOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Root = Dir.path().toStdString();
    }
    std::string In(const std::string& name) const { return Root + "/" + name; }
    // The folder's names, as bytes, in order.
    std::string Names() const {
        Strings names;
        if (DIR* folder = opendir(Root.c_str())) {
            while (const dirent* entry = readdir(folder))
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    names.emplace_back(entry->d_name);
            closedir(folder);
        }
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
        return joined;
    }
    void Empty() const {
        Strings names;
        if (DIR* folder = opendir(Root.c_str())) {
            while (const dirent* entry = readdir(folder)) names.emplace_back(entry->d_name);
            closedir(folder);
        }
        for (const std::string& name : names) unlink(In(name).c_str());
    }
    // What the output writes into a new file of its own: what every other target must get.
    std::string Plain(const Output& output) {
        const std::string file = In("plain" + output.Ending);
        Strings arguments = output.Arguments;
        arguments.insert(arguments.end(), {"-o", file});
        const Ran run = Renderer(arguments);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        std::string bytes = Contents(file);
        unlink(file.c_str());
        return bytes;
    }
    Ran RenderTo(const Output& output, const std::string& file, const Child& child = {}) {
        Strings arguments = output.Arguments;
        arguments.insert(arguments.end(), {"-o", file});
        return Renderer(arguments, child);
    }

    QTemporaryDir Dir;
    std::string Root;
};

bool IsLinkTo(const std::string& link, const std::string& target) {
    char bytes[4096];
    const ssize_t size = readlink(link.c_str(), bytes, sizeof bytes);
    return size >= 0 && std::string(bytes, static_cast<std::size_t>(size)) == target;
}

ino_t Inode(const std::string& file) {
    struct stat status = {};
    return stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// As cp and a shell's > write: the kernel follows the link, the file it leads to gets the bytes in
// place (the same file, whatever its own name), or is made where the link dangles, and the link stays.
TEST_F(RenderOutputTest, LinkIsWrittenThroughAndStaysALink) {
    for (const Output& output : Outputs) {
        SCOPED_TRACE(output.What);
        const std::string plain = Plain(output);
        ASSERT_NE(plain, "(missing)");
        const std::string victim = In("victim.conf"), link = In("link" + output.Ending);
        ASSERT_EQ(symlink("victim.conf", link.c_str()), 0);
        {
            const int file = open(victim.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_EQ(write(file, "an earlier text", 15), 15);
            close(file);
        }
        const ino_t before = Inode(victim);
        const Ran through = RenderTo(output, link);
        EXPECT_EQ(through.Exit, 0) << through.Err;
        EXPECT_TRUE(Contents(victim) == plain) << "not the picture";
        EXPECT_EQ(Inode(victim), before) << "the file the link leads to was replaced, not written";
        EXPECT_TRUE(IsLinkTo(link, "victim.conf"));

        const std::string dangling = In("dangling" + output.Ending);
        ASSERT_EQ(symlink("made", dangling.c_str()), 0);
        const Ran made = RenderTo(output, dangling);
        EXPECT_EQ(made.Exit, 0) << made.Err;
        EXPECT_TRUE(Contents(In("made")) == plain) << "not the picture";
        EXPECT_TRUE(IsLinkTo(dangling, "made"));
        EXPECT_EQ(Names(), "dangling" + output.Ending + " link" + output.Ending + " made victim.conf");
        for (const std::string& name : {victim, link, dangling, In("made")}) unlink(name.c_str());
    }
}

// fs.protected_symlinks on for as long as a test needs it, as Debian sets it by default, and back
// to what it was after: a container may come with it off.
class ProtectedSymlinks {
public:
    ProtectedSymlinks() : Before(Contents("/proc/sys/fs/protected_symlinks")) {
        if (Before != "1\n") Write("1\n");
    }
    ~ProtectedSymlinks() {
        if (Before != "1\n" && !Before.empty()) Write(Before);
    }
    ProtectedSymlinks(const ProtectedSymlinks&) = delete;
    ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;

    bool On() const { return Contents("/proc/sys/fs/protected_symlinks") == "1\n"; }

private:
    static void Write(const std::string& value) {
        const int file = open("/proc/sys/fs/protected_symlinks", O_WRONLY | O_CLOEXEC);
        if (file < 0) return;
        [[maybe_unused]] const ssize_t written = write(file, value.data(), value.size());
        close(file);
    }

    std::string Before;
};

// Another user's link in a sticky folder (/tmp) that anyone may write in: with fs.protected_symlinks
// the kernel will not follow it, and says so.
TEST_F(RenderOutputTest, AnotherUsersLinkInAStickyFolderIsRefusedByTheKernel) {
    if (geteuid() != 0) GTEST_SKIP() << "a link owned by another user is made as root";
    const ProtectedSymlinks protection;
    if (!protection.On()) GTEST_SKIP() << "fs.protected_symlinks cannot be set here: the kernel follows such a link";
    const std::string sticky = In("sticky"), victim = In("victim.conf");
    ASSERT_EQ(mkdir(sticky.c_str(), 0700), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    {
        const int file = open(victim.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_EQ(write(file, "precious", 8), 8);
        close(file);
    }
    for (const Output& output : Outputs) {
        SCOPED_TRACE(output.What);
        const std::string link = sticky + "/cube" + output.Ending;
        ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
        const Ran run = RenderTo(output, link);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Err, "ormelin-render: " + link + ": Permission denied\n");
        EXPECT_EQ(Contents(victim), "precious");
        EXPECT_TRUE(IsLinkTo(link, victim));
    }
}

// A FIFO's reader gets the bytes in order, the same as a file gets; the FIFO stays a FIFO.
TEST_F(RenderOutputTest, FifoIsWrittenAsAStreamAndStaysAFifo) {
    for (const Output& output : {Outputs[0], Outputs[1]}) {
        SCOPED_TRACE(output.What);
        // As PPM, 750 kB, many times what a pipe holds: the reader has to keep reading.
        const Output ppm = {output.What, output.Arguments, ".ppm"};
        const std::string plain = Plain(ppm), fifo = In("pipe.ppm");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // A writer of the test's own, so that the reader sees no end before the renderer's, even if the
        // renderer never opens the FIFO.
        const int keep = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        ASSERT_GE(keep, 0);
        ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
        std::string received;
        std::thread reading([&] { received = Contents(reader); });
        const Ran run = RenderTo(ppm, fifo);
        close(keep);
        reading.join();
        close(reader);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(received.size(), plain.size());
        EXPECT_TRUE(received == plain) << "not the picture's bytes in order";
        struct stat status = {};
        EXPECT_TRUE(lstat(fifo.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) << "replaced";
        EXPECT_EQ(Names(), "pipe.ppm");
        unlink(fifo.c_str());
    }
}

// Which node the test stands in for a device: the device itself where it may make one, else a link to
// /dev's.
bool MakeDevice(const std::string& name, const char* device, dev_t number) {
    return mknod(name.c_str(), S_IFCHR | 0666, number) == 0 || symlink(device, name.c_str()) == 0;
}

// A character device is written as a stream, never replaced: /dev/null takes anything, and /dev/full's
// refusal reaches the user as the system says it. An animation goes back to its head, which a FIFO
// cannot.
TEST_F(RenderOutputTest, DeviceIsWrittenAsAStreamAndAFailedWriteSaysWhy) {
    const std::string full = "No space left on device";
    struct Case {
        const Output& Of;
        const char* Device;  // "full", "null" or "fifo"
        int Exit;
        std::string Reason;  // after the file's name
    };
    const Case cases[] = {
        {Outputs[0], "full", 2, full},
        {Outputs[1], "full", 2, full},
        {Outputs[2], "full", 2, full},
        {Outputs[0], "null", 0, ""},
        {Outputs[1], "null", 0, ""},
        {Outputs[2], "null", 0, ""},
        {Outputs[2], "fifo", 2, "an animation goes back to its head at the end: not to a FIFO or a terminal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Of.What) + " to " + c.Device);
        const std::string node = In(c.Device + c.Of.Ending);
        const bool fifo = std::strcmp(c.Device, "fifo") == 0;
        if (fifo) ASSERT_EQ(mkfifo(node.c_str(), 0644), 0);
        else if (std::strcmp(c.Device, "full") == 0) ASSERT_TRUE(MakeDevice(node, "/dev/full", makedev(1, 7)));
        else ASSERT_TRUE(MakeDevice(node, "/dev/null", makedev(1, 3)));
        struct stat before = {}, after = {};
        ASSERT_EQ(lstat(node.c_str(), &before), 0);
        const Ran run = RenderTo(c.Of, node);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        if (c.Reason.empty()) EXPECT_EQ(Count(run.Err, "ormelin-render: "), 0u) << run.Err;
        else EXPECT_EQ(Count(run.Err, "ormelin-render: " + node + ": " + c.Reason + "\n"), 1u) << run.Err;
        ASSERT_EQ(lstat(node.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "replaced";
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        unlink(node.c_str());
    }
    Child toFull;
    toFull.Output = "/dev/full";
    const Ran standard = Renderer({"-o", "-"}, toFull);
    EXPECT_EQ(standard.Exit, 2);
    EXPECT_EQ(Count(standard.Err, "ormelin-render: standard output: " + full + "\n"), 1u) << standard.Err;
    EXPECT_EQ(Names(), "");
}

// A folder the user may not write in says so, before anything is drawn. Where the tests run as root,
// who may write anywhere, the renderer runs as root without its capabilities, so that the folder's
// permissions hold for it.
TEST_F(RenderOutputTest, UnwritableFolderSaysPermissionDenied) {
    const std::string folder = In("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
    Child child;
    child.WithoutPrivileges = geteuid() == 0;
    for (const Output& output : Outputs) {
        SCOPED_TRACE(output.What);
        const std::string file = folder + "/cube" + output.Ending;
        const Ran run = RenderTo(output, file, child);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Err, "ormelin-render: " + file + ": Permission denied\n");
    }
    EXPECT_EQ(Names(), "locked");
}

// File names are bytes: those that are not UTF-8 name the file as they are, in any locale, and a
// message names it with the same bytes; a batch line's name with a NUL byte, which the system would
// cut short, is a bad line.
TEST_F(RenderOutputTest, NamesAreTheBytesGiven) {
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        Child child;
        child.Locale = locale;
        struct Case {
            Strings Arguments;
            std::string Input, Names, Err;
            int Exit = 0;
        };
        const std::string missing = In("missing-\xff/cube.png");
        const Case cases[] = {
            {{"-o", In("bad-\xff\xfe.png")}, "", "bad-\xff\xfe.png", ""},
            {{"--sweep", "horizontal", "45", "46", "1", "-o", In("bad-\xff-%d.ppm")},
             "",
             "bad-\xff-0.ppm bad-\xff-1.ppm",
             ""},
            {{"--sweep", "horizontal", "45", "46", "1", "-o", In("bad-\xe9\x80.webp")}, "", "bad-\xe9\x80.webp", ""},
            {{"--batch", "-"}, "45\t20\t128\tred\t" + In("line-\xc3\x28.png") + "\n", "line-\xc3\x28.png", ""},
            {{"-o", missing}, "", "", "ormelin-render: " + missing + ": No such file or directory\n", 2},
            {{"--batch", "-"},
             "45\t20\t128\tred\t" + In("notes") + std::string(1, '\0') + ".png\n45\t20\t128\tred\t" + In("next.png") +
                 "\n",
             "next.png",
             "ormelin-render: line 1: a file name cannot hold a NUL byte\n",
             2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Names);
            child.Input = c.Input;
            const Ran run = Renderer(c.Arguments, child);
            EXPECT_EQ(run.Exit, c.Exit) << run.Err;
            EXPECT_EQ(Names(), c.Names);
            if (!c.Err.empty()) {
                EXPECT_NE(run.Err.find(c.Err), std::string::npos) << run.Err;
            }
            Empty();
        }
    }
}

// Once the animation cannot be written (here a file size limit, as a full disk would), the sweep
// stops drawing: the reason once, and nothing of the file left.
TEST_F(RenderOutputTest, SweepStopsOnceItsAnimationCannotBeWritten) {
    Child limited;
    limited.FileLimit = 256 << 10;  // the first few dozen frames
    const std::string file = In("turn.webp");
    const Ran run = Renderer({"--sweep", "horizontal", "1", "1500", "1", "-o", file}, limited);
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(Count(run.Err, "ormelin-render: "), 1u) << run.Err;
    EXPECT_EQ(Count(run.Err, "ormelin-render: " + file + ": File too large\n"), 1u) << run.Err;
    EXPECT_LT(Count(run.Err, "frame "), 750u) << "drawn on after the file failed";
    EXPECT_EQ(Names(), "");
}

}  // namespace
