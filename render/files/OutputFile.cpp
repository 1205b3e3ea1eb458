#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#include "Interrupts.h"
#include "NameBytes.h"

namespace {

// The GNU strerror_r gives its text, the POSIX one fills the buffer: either way the text, and on any
// thread, which strerror is not.
[[maybe_unused]] const char* ReasonText(const char* text, const char*) { return text; }
[[maybe_unused]] const char* ReasonText(int, const char* buffer) { return buffer; }

std::string SystemReason(int error) {
    char buffer[256] = {};
    return ReasonText(strerror_r(error, buffer, sizeof buffer), buffer);
}

// The folder the name is in, by its text alone.
std::string FolderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

std::string RandomSuffix() {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;  // once a file: the system's own randomness, on any thread
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    std::string suffix = ".";
    for (int i = 0; i < 6; ++i) suffix += Letters[pick(random)];
    return suffix;
}

// Two pictures written to one FIFO (a batch may name it twice) go one after the other, not mixed.
std::mutex StreamLock;

}  // namespace

Problem OutputFile::Failure(int error) const { return Problem(Shown + ": " + SystemReason(error)); }

Problem OutputFile::Open(const QString& name, bool seekable) {
    Drop();
    Written = 0;
    Emptied = false;
    if (name == QLatin1String("-")) {
        Name = "-";
        Shown = "standard output";
        How = Way::Stream;
        Descriptor = STDOUT_FILENO;
        Own = false;
        return {};
    }
    Name = Shown = FileNameBytes(name);
    if (Name.find('\0') != std::string::npos) return Problem("a file name cannot hold a NUL byte");
    struct stat status = {};
    if (lstat(Name.c_str(), &status) != 0) {
        if (errno == ENOENT) return OpenReplacement(false, 0);
        return Failure(errno);
    }
    if (S_ISLNK(status.st_mode)) return OpenThrough(seekable);
    if (S_ISREG(status.st_mode)) return OpenReplacement(true, status.st_mode);
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) return OpenStream(seekable, S_ISFIFO(status.st_mode));
    if (S_ISDIR(status.st_mode)) return Failure(EISDIR);
    return Problem(Shown + ": not a regular file, a FIFO or a character device");
}

Problem OutputFile::OpenReplacement(bool exists, unsigned mode) {
    // A file the user may not write is not replaced behind its back, as cp would not write it.
    if (exists && faccessat(AT_FDCWD, Name.c_str(), W_OK, AT_EACCESS) != 0) return Failure(errno);
    const std::string folder = FolderOf(Name);
    // With no name until complete, not even a killed run leaves a stray file.
    Descriptor = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    Unnamed = Descriptor >= 0;
    if (!Unnamed && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        do {
            Temporary = Name + RandomSuffix();
            Descriptor = open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        } while (Descriptor < 0 && errno == EEXIST);
        if (Descriptor < 0) Temporary.clear();
    }
    if (Descriptor < 0) return Failure(errno);
    Own = true;
    How = Way::Replace;
    if (exists && fchmod(Descriptor, static_cast<mode_t>(mode & 0777)) != 0) {
        const int error = errno;
        Drop();
        return Failure(error);
    }
    return {};
}

Problem OutputFile::OpenThrough(bool seekable) {
    struct stat status = {};
    // Not opened: the reader would see a stream that ends before it begins.
    if (seekable && stat(Name.c_str(), &status) == 0 && S_ISFIFO(status.st_mode))
        return Problem(Shown + ": an animation goes back to its head at the end: not to a FIFO or a terminal");
    do Descriptor = open(Name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    while (Descriptor < 0 && errno == EINTR && !Interrupted());
    if (Descriptor < 0) {
        // A dangling link: the file it names is made with the first bytes, not before.
        if (errno == ENOENT) {
            How = Way::Through;
            return {};
        }
        return Failure(errno);
    }
    Own = true;
    if (fstat(Descriptor, &status) != 0) {
        const int error = errno;
        Drop();
        return Failure(error);
    }
    if (S_ISREG(status.st_mode)) {
        How = Way::Through;
        return {};
    }
    if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) {
        How = Way::Stream;
        if (seekable && lseek(Descriptor, 0, SEEK_CUR) < 0) {
            Drop();
            return Problem(Shown + ": an animation goes back to its head at the end: not to a FIFO or a terminal");
        }
        return {};
    }
    Drop();
    return Problem(Shown + ": not a regular file, a FIFO or a character device");
}

Problem OutputFile::OpenStream(bool seekable, bool fifo) {
    if (seekable && fifo)
        return Problem(Shown + ": an animation goes back to its head at the end: not to a FIFO or a terminal");
    // A FIFO opens once it has a reader, as a shell's > waits for one.
    do Descriptor = open(Name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    while (Descriptor < 0 && errno == EINTR && !Interrupted());
    if (Descriptor < 0) return Failure(errno);
    Own = true;
    How = Way::Stream;
    if (seekable && lseek(Descriptor, 0, SEEK_CUR) < 0) {
        Drop();
        return Problem(Shown + ": an animation goes back to its head at the end: not to a FIFO or a terminal");
    }
    return {};
}

Problem OutputFile::Write(const char* bytes, std::size_t size) {
    if (How == Way::Closed) return Problem(Shown + ": not open");
    if (How == Way::Through && !Emptied) {
        // Emptied only now that the bytes are ready, so a run that draws nothing leaves the file as it was.
        if (Descriptor < 0) {
            do Descriptor = open(Name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
            while (Descriptor < 0 && errno == EINTR && !Interrupted());
            if (Descriptor < 0) return Failure(errno);
            Own = true;
        } else if (ftruncate(Descriptor, 0) != 0) {
            return Failure(errno);
        }
        Emptied = true;
    }
    std::unique_lock<std::mutex> stream(StreamLock, std::defer_lock);
    if (How == Way::Stream) stream.lock();
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote = write(Descriptor, bytes + done, size - done);
        if (wrote < 0) {
            if (errno == EINTR && !Interrupted()) continue;
            return Failure(errno);
        }
        done += static_cast<std::size_t>(wrote);
    }
    Written += static_cast<std::int64_t>(size);
    return {};
}

Problem OutputFile::WriteAt(std::int64_t offset, const char* bytes, std::size_t size) {
    if (How == Way::Closed) return Problem(Shown + ": not open");
    for (std::size_t done = 0; done < size;) {
        const ssize_t wrote =
            pwrite(Descriptor, bytes + done, size - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (wrote < 0) {
            if (errno == EINTR && !Interrupted()) continue;
            return Failure(errno);
        }
        done += static_cast<std::size_t>(wrote);
    }
    return {};
}

Problem OutputFile::Materialize(std::string& named) {
    const std::string descriptor = "/proc/self/fd/" + std::to_string(Descriptor);
    for (;;) {
        named = Name + RandomSuffix();
        // By the descriptor itself where the process may (root), else by its name under /proc.
        if (linkat(Descriptor, "", AT_FDCWD, named.c_str(), AT_EMPTY_PATH) == 0) return {};
        if (errno != EEXIST && linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return {};
        if (errno != EEXIST) {
            named.clear();
            return Failure(errno);
        }
    }
}

Problem OutputFile::Commit() {
    const Way how = How;
    if (how == Way::Closed) return Problem(Shown + ": not open");
    if (how == Way::Through && Descriptor < 0) {
        // Nothing written through a dangling link: an empty file, as a shell's > makes.
        if (Problem problem = Write(nullptr, 0)) return problem;
    }
    if ((how == Way::Replace || how == Way::Through) && fdatasync(Descriptor) != 0) {
        const int error = errno;
        Drop();
        return Failure(error);
    }
    if (how == Way::Replace && Unnamed) {
        if (Problem problem = Materialize(Temporary)) {
            Drop();
            return problem;
        }
    }
    const int descriptor = Descriptor;
    const bool own = Own;
    Descriptor = -1;
    Own = false;
    if (own && close(descriptor) != 0) {
        const int error = errno;
        Drop();
        return Failure(error);
    }
    if (how == Way::Replace && rename(Temporary.c_str(), Name.c_str()) != 0) {
        const int error = errno;
        Drop();
        return Failure(error);
    }
    Temporary.clear();
    How = Way::Closed;
    return {};
}

void OutputFile::Drop() {
    if (Own && Descriptor >= 0) close(Descriptor);
    Descriptor = -1;
    Own = false;
    if (!Temporary.empty()) unlink(Temporary.c_str());
    Temporary.clear();
    Unnamed = false;
    How = Way::Closed;
}

Problem CheckOutputFile(const QString& name) {
    struct stat status = {};
    if (name != QLatin1String("-") && stat(FileNameBytes(name).c_str(), &status) == 0 && S_ISFIFO(status.st_mode))
        return {};
    OutputFile file;
    return file.Open(name);
}
