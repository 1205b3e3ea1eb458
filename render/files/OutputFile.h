#pragma once
// An output file, opened by the name given as the kernel opens it: the program never works out a path
// of its own (no link is read by hand), so the kernel's rules for links, fs.protected_symlinks among
// them, hold as they do for a shell's >.
// - A name that is not there, or a regular file, is written as a file of no name beside it (a hidden
//   temporary one where the file system has none), synced, and renamed onto the name once complete:
//   it appears whole or not at all, a failed or interrupted run leaves it as it was, and a file
//   replaced keeps its permissions.
// - A symbolic link is written through, as cp and a shell's > write: the file it leads to is emptied
//   and rewritten in place, or made where the link dangles, and the link stays a link. That write is
//   not atomic: the file is emptied only once the bytes are ready, but a run that fails in the middle
//   leaves it part written.
// - A FIFO or a character device (/dev/null, a terminal), by its name or through a link, is written as
//   a stream, in order, with no temporary file and no rename; it is never replaced.
// - A folder, a block device or a socket is refused, and so is a FIFO or a terminal for an animation,
//   which has to go back to its head at the end.
// "-" is standard output, a stream. Every failure says the system's reason: "cube.png: No space left
// on device".

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Problem.h"

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { Drop(); }

    // Claims NAME before anything is written, without changing what is there; `seekable` for one that
    // WriteAt will go back in.
    Problem Open(const QString& name, bool seekable = false);
    Problem Write(const char* bytes, std::size_t size);
    // Bytes written before, rewritten at `offset` (opened `seekable`).
    Problem WriteAt(std::int64_t offset, const char* bytes, std::size_t size);
    std::int64_t Size() const { return Written; }
    // The file takes its name, or the stream is closed.
    Problem Commit();
    // What was written goes; a stream's bytes are gone already. The name stays as it was.
    void Drop();

private:
    enum class Way : std::uint8_t { Closed, Replace, Through, Stream };

    Problem Failure(int error) const;
    Problem OpenThrough(bool seekable);
    Problem OpenStream(bool seekable, bool fifo);
    Problem OpenReplacement(bool exists, unsigned mode);
    Problem Materialize(std::string& named);

    std::string Name;   // the bytes given, for the system and for the messages
    std::string Shown;  // what the messages call it
    Way How = Way::Closed;
    int Descriptor = -1;
    bool Own = false;       // the descriptor is closed here; standard output's is not
    bool Unnamed = false;   // Replace: no name yet
    std::string Temporary;  // Replace: the hidden name it has until it takes its own
    bool Emptied = false;   // Through: the file it leads to was emptied for the new bytes
    std::int64_t Written = 0;
};

// Whether NAME can be written, found out before anything is drawn, without writing it; a FIFO is not
// opened, for its reader would see it end.
Problem CheckOutputFile(const QString& name);
